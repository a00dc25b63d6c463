#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/mesh_deletion.h"
#include "script/vexo/vexo_families.h"

namespace {

void BindPoint(LuaModule& vexo) {
    LuaClass<M_Point>(vexo, "M_Point")
        .Method({"CountCurves", "GetNumCurves"}, &M_Point::GetNumCurves)
        .Method({"Curve", "GetCurve"}, kGivingPart<&M_Point::GetCurve>)
        .Method("IsPointOnCurve", &M_Point::IsPointOnCurve, {-1})
        .Method("SetPos", &M_Point::SetPos)
        .Method("SetCurvature", &M_Point::SetCurvature)
        .Method("IsEndpoint", &M_Point::IsEndpoint)
        .Method("GetEndpointEdge", &M_Point::GetEndpointEdge)
        .Field("fSelected", &M_Point::fSelected)
        .Field("fPrevSelected", &M_Point::fPrevSelected)
        .Field("fHidden", &M_Point::fHidden)
        .Field("fPos", &M_Point::fPos)
        .Field("fTempPos", &M_Point::fTempPos)
        .Field("fAnimPos", &M_Point::fAnimPos)
        .Field("fWidth", &M_Point::fWidth)
        .Field("fTempWidth", &M_Point::fTempWidth)
        .Field("fParent", &M_Point::fParent)
        .Field("fColored", &M_Point::fColored)
        .Field("fColor", &M_Point::fColor)
        .Field("fColorStrength", &M_Point::fColorStrength);
}

void SetProfileCurve(M_Curve& self, LuaNullable<VexoLayer> layer, LuaNullable<M_Curve> curve) {
    self.SetProfileCurve(layer, curve, layer ? layer.value->Doc() : nullptr);
}

void BindCurve(LuaModule& vexo) {
    using IntoFourVectors = void(int, QK_Vector2*, QK_Vector2*, QK_Vector2*, QK_Vector2*, bool) const;
    LuaClass<M_Curve>(vexo, "M_Curve")
        .Method({"CountPoints", "GetNumPoints"}, &M_Curve::GetNumPoints)
        .Method({"Point", "GetPoint"}, kGivingPart<&M_Curve::GetPoint>)
        .Method({"Curvature", "GetCurvature"}, Pick<AnimVal*(int)>(&M_Curve::GetCurvature))
        .Method({"CountSegments", "GetNumSegments"}, &M_Curve::GetNumSegments)
        .Method("IsSegmentSelected", &M_Curve::IsSegmentSelected)
        .Method("IsPointOnSegment", &M_Curve::IsPointOnSegment)
        .Method("GetControlPoints", Pick<IntoFourVectors>(&M_Curve::GetControlPoints), {false})
        .Method("IsSegmentOn", &M_Curve::IsSegmentOn)
        .Method("SetSegmentOn", &M_Curve::SetSegmentOn)
        .Method("GetCurvature", Pick<float(int, int) const>(&M_Curve::GetCurvature))
        .Method("SetCurvature", &M_Curve::SetCurvature)
        .Method("PointOnSegment", &M_Curve::PointOnSegment, {false})
        .Method("ClosestPointOnSegment", &M_Curve::ClosestPointOnSegment, {false})
        .Method("IsSelected", &M_Curve::IsSelected)
        .Method("IsPartiallySelected", &M_Curve::IsPartiallySelected)
        .Method("SelectCurvePoints", &M_Curve::SelectCurvePoints)
        .Method("DeselectCurvePoints", &M_Curve::DeselectCurvePoints)
        .Method("CurveLength", &M_Curve::CurveLength)
        .Method("SegmentLength", &M_Curve::SegmentLength)
        .Method("GetPercentLocation", [](M_Curve& self, float fraction) { return self.GetPercentLocation(fraction); })
        .Method("GetPercentTangent", [](M_Curve& self, float fraction) { return self.GetPercentTangent(fraction); })
        .Method("GetSegmentRange", &M_Curve::GetSegmentRange)
        .Method("SetProfileCurve", SetProfileCurve)
        .Field("fClosed", &M_Curve::fClosed)
        .Field("fStartPercent", &M_Curve::fStartPercent)
        .Field("fEndPercent", &M_Curve::fEndPercent)
        .Field("fProfileRepeat", &M_Curve::fProfileRepeat);
}

void BindPointGroup(LuaModule& vexo) {
    LuaClass<M_PointGroup>(vexo, "M_PointGroup")
        .Method({"Name", "GroupName"}, &M_PointGroup::GroupName)
        .Method({"CountPoints", "GetNumPoints"}, &M_PointGroup::GetNumPoints)
        .Method({"Point", "GetPoint"}, kGivingPart<&M_PointGroup::GetPoint>)
        .Method("ContainsPointID", &M_PointGroup::ContainsPointID)
        .Method("AddPointID", &M_PointGroup::AddPointID)
        .Field("fName", &M_PointGroup::fName);
}

void BindMeshQueries(LuaClass<M_Mesh>& mesh) {
    mesh.Method("CurveInterpretation", &M_Mesh::CurveInterpretation)
        .Method({"CountPoints", "GetNumPoints"}, &M_Mesh::GetNumPoints)
        .Method({"CountVisiblePoints", "GetNumVisiblePoints"}, &M_Mesh::GetNumVisiblePoints)
        .Method({"CountCurves", "GetNumCurves"}, &M_Mesh::GetNumCurves)
        .Method({"CountShapes", "GetNumShapes"}, &M_Mesh::GetNumShapes)
        .Method({"CountGroups", "GetNumGroups"}, &M_Mesh::GetNumGroups)
        .Method({"Point", "GetPoint"}, kGivingPart<&M_Mesh::GetPoint>)
        .Method({"VisiblePoint", "GetVisiblePoint"}, kGivingPart<&M_Mesh::GetVisiblePoint>)
        .Method({"Curve", "GetCurve"}, kGivingPart<&M_Mesh::GetCurve>)
        .Method({"Shape", "GetShape"}, kGivingPart<Pick<M_Shape*(int) const>(&M_Mesh::GetShape)>)
        .Method({"ShapeByName", "GetShape"}, kGivingPart<Pick<M_Shape*(const char*) const>(&M_Mesh::GetShape)>)
        .Method({"Group", "GetGroup"}, kGivingPart<&M_Mesh::GetGroup>)
        .Method({"PointID", "GetPointID"}, kAcceptingNil<&M_Mesh::GetPointID>)
        .Method({"CurveID", "GetCurveID"}, kAcceptingNil<&M_Mesh::GetCurveID>)
        .Method({"ShapeID", "GetShapeID"}, kAcceptingNil<&M_Mesh::GetShapeID>)
        .Method({"GroupID", "GetGroupID"}, kAcceptingNil<&M_Mesh::GetGroupID>)
        .Method("IsCurveValid", kAcceptingNil<&M_Mesh::IsCurveValid>)
        .Method("ArePointsAdjacent", &M_Mesh::ArePointsAdjacent)
        .Method("ClosestPoint", &M_Mesh::ClosestPoint, {-1, -1})
        .Method("SelectedCenter", &M_Mesh::SelectedCenter)
        .Method("SelectedBounds", &M_Mesh::SelectedBounds);
}

void BindMeshEdits(LuaClass<M_Mesh>& mesh) {
    mesh.Method({"Clear", "Empty"}, &M_Mesh::Empty)
        .Method("SetCurveInterpretation", &M_Mesh::SetCurveInterpretation)
        .Method("AddPoint", Pick<void(const QK_Vector2&, int, int, int)>(&M_Mesh::AddPoint))
        .Method("AddPoint", Pick<void(QK_Vector2&, int, int)>(&M_Mesh::AddPoint))
        .Method("AddLonePoint", &M_Mesh::AddLonePoint)
        .Method("AppendPoint", &M_Mesh::AppendPoint)
        .Method("DeletePoint", &M_Mesh::DeletePoint)
        .Method("WeldPoints", &M_Mesh::WeldPoints)
        .Method("MakePointConsistentWithNeighbors", &M_Mesh::MakePointConsistentWithNeighbors)
        .Method("SimplifyCurve", &M_Mesh::SimplifyCurve)
        .Method("PrepMovePoints", &M_Mesh::PrepMovePoints)
        .Method("TranslatePoints", &M_Mesh::TranslatePoints)
        .Method("ScalePoints", &M_Mesh::ScalePoints)
        .Method("RotatePoints", &M_Mesh::RotatePoints)
        .Method("TransformPoints", &M_Mesh::TransformPoints)
        .Method("SelectNone", &M_Mesh::SelectNone)
        .Method("DeselectPoints", &M_Mesh::DeselectPoints)
        .Method("SelectAll", &M_Mesh::SelectAll)
        .Method("SelectInverse", &M_Mesh::SelectInverse)
        .Method("SelectConnected", &M_Mesh::SelectConnected)
        .Method("DeleteEdge", &M_Mesh::DeleteEdge)
        .Method("DeleteShape", &M_Mesh::DeleteShape)
        .Method("DeleteSelectedPoints", [](M_Mesh& self) { return DeleteSelectedPoints(self); })
        .Method("DeleteSelectedShapes", [](M_Mesh& self) { return DeleteSelectedShapes(self); })
        .Method("LowerShape", &M_Mesh::LowerShape)
        .Method("RaiseShape", &M_Mesh::RaiseShape)
        .Method("PlaceShapeAbove", &M_Mesh::PlaceShapeAbove)
        .Method("PlaceShapeBehind", &M_Mesh::PlaceShapeBehind)
        .Method("AddGroup", &M_Mesh::AddGroup)
        .Method("SelectGroup", Pick<void(const char*)>(&M_Mesh::SelectGroup))
        .Method("DeleteGroup", Pick<void(const char*)>(&M_Mesh::DeleteGroup));
}

}  // namespace

void BindMesh(LuaModule& vexo) {
    BindPoint(vexo);
    BindCurve(vexo);
    BindPointGroup(vexo);
    LuaClass<M_Mesh> mesh(vexo, "M_Mesh");
    BindMeshQueries(mesh);
    BindMeshEdits(mesh);
}
