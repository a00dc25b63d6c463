/*
 * Builds the vector shape that masks a panel: the mask layer goes into the group first, and its
 * mesh is then filled with a rectangle whose curves one filled, outlined shape covers.
 */
#include "engine/story/panel_shape.h"

#include "base/text/app_strings.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/story/story_settings.h"
#include "engine/vexo_globals.h"

M_Mesh& AddPanelShapeLayer(GroupLayer& group) {
    auto layer = std::make_unique<MeshLayer>();
    MeshLayer& shape = *layer;
    shape.SetName(AppString("/PlixUtils/PanelShape=Panel Shape"));
    shape.SetScaleCompensation(VexoGlobals::ScaleCompensation);
    // The group owns the layer from here on. `shape` was taken beforehand because `layer` is null
    // after the move.
    group.AddLayer(std::move(layer), true);
    group.SetGroupMask(GROUP_MASK_HIDE_ALL);
    shape.SetMaskingMode(MM_ADD_MASK);
    shape.fExcludeLinesFromMask = true;
    return *shape.VectorMesh();
}

float MeanPanelScale(const VexoLayer& panel) {
    const QK_Vector3 scale = panel.fScale.GetValue(0);
    // Mirroring does not count: a scale of (-2, 1) gives 1.5. A panel scaled to almost nothing
    // counts as 1, so that the result can be divided by.
    const float mean = (std::abs(scale.x) + std::abs(scale.y)) / 2;
    return mean < kEpsilon ? 1 : mean;
}

std::unique_ptr<M_Shape> NewPanelShape() {
    auto shape = std::make_unique<M_Shape>(0);
    shape->fHasFill = true;
    shape->fHasOutline = true;
    return shape;
}

void AddShapeOverAllCurves(M_Mesh& mesh, std::unique_ptr<M_Shape> shape) {
    std::vector<ShapeEdge> edges;
    for (int curve = 0; curve < mesh.GetNumCurves(); ++curve) {
        for (int segment = 0; segment < mesh.GetCurve(curve)->GetNumSegments(); ++segment)
            edges.push_back({curve, segment});
    }
    mesh.SelectAll();
    shape->fMesh = &mesh;
    shape->AddEdges(edges);
    mesh.AddShape(std::move(shape));
}

void BuildPanelRectangle(M_Mesh& mesh, float width, float height) {
    const float right = width / 2;
    const float top = height / 2;
    mesh.AddLonePoint({-right, top}, 0);
    for (const QK_Vector2 corner : {QK_Vector2(right, top), {right, -top}, {-right, -top}, {-right, top}})
        mesh.AppendPoint(corner, 0);
    // The loop ends on the first corner again, which makes five points. Welding the last to point
    // 0 closes the outline, leaving four corners.
    mesh.WeldPoints(mesh.GetNumPoints() - 1, 0, 0);
    for (const auto& point : mesh.Points())
        point->SetCurvature(kPanelCornerCurvature, 0);
    AddShapeOverAllCurves(mesh, NewPanelShape());
}
