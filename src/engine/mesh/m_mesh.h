#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <vector>

#include "base/util/slab_store.h"
#include "engine/mesh/m_curve.h"
#include "engine/mesh/m_point.h"
#include "engine/mesh/m_point_group.h"
#include "engine/mesh/m_shape.h"

class KeywordTable;

/// The drawing of a vector layer: points, curves through them, shapes over the curves and named groups of points.
///
/// An object's ID is its index, so removing one renumbers those after it; its address stays the same while it lives.
/// Every operation leaves each position of each curve matched by a membership of the point there. With clean-up on,
/// each curve also has two points or more, each point a curve, each shape edges that exist (two or more when filled)
/// and each group points that exist.
class M_Mesh {
public:
    template <class Item>
    using List = std::vector<std::unique_ptr<Item>>;
    /// Points are many and small: they are made next to each other, in the mesh's own store.
    using PointList = std::vector<SlabStore<M_Point>::Owned>;

    M_Mesh();
    ~M_Mesh();
    M_Mesh(const M_Mesh&) = delete;
    M_Mesh& operator=(const M_Mesh&) = delete;

    void Empty();
    int CurveInterpretation() const { return fCurveInterpretation; }
    void SetCurveInterpretation(int interpretation) { fCurveInterpretation = interpretation; }

    const PointList& Points() const { return fPoints; }
    const List<M_Curve>& Curves() const { return fCurves; }
    const List<M_Shape>& Shapes() const { return fShapes; }  ///< From the back to the front.
    const List<M_PointGroup>& Groups() const { return fGroups; }
    int GetNumPoints() const { return static_cast<int>(fPoints.size()); }
    int GetNumCurves() const { return static_cast<int>(fCurves.size()); }
    int GetNumShapes() const { return static_cast<int>(fShapes.size()); }
    int GetNumGroups() const { return static_cast<int>(fGroups.size()); }
    M_Point* GetPoint(int pointID) const;
    M_Curve* GetCurve(int curveID) const;
    M_Shape* GetShape(int shapeID) const;
    M_Shape* GetShape(const char* name) const;
    M_PointGroup* GetGroup(int groupID) const;
    int GetNumVisiblePoints() const;
    /// Walks the list: to visit all visible points, loop over `Points` instead.
    M_Point* GetVisiblePoint(int index) const;

    // These search by address, never touch the object, and give -1 when it is not in this mesh.
    int GetPointID(const M_Point* point) const;
    int GetCurveID(const M_Curve* curve) const;
    int GetShapeID(const M_Shape* shape) const;
    int GetGroupID(const M_PointGroup* group) const;
    int IsCurveValid(const M_Curve* curve) const { return GetCurveID(curve); }

    // Building. New points are selected.
    M_Curve* AddCurve();
    /// Puts the shape in front of all others.
    M_Shape* AddShape(std::unique_ptr<M_Shape> shape);
    /// Draws a point out of the point `connectTo`; for -1, starts a curve with both its points at `position`.
    /// When `connectTo` is on no curve, a curve starts there, and `position` is moved onto it.
    void AddPoint(QK_Vector2& position, int connectTo, int frame);
    /// Inserts a point into a curve, after position `after`.
    void AddPoint(const QK_Vector2& position, int curveID, int after, int frame);
    /// Remembers where the next `AppendPoint` starts a new curve.
    void AddLonePoint(const QK_Vector2& position, int frame);
    /// Continues the last curve, or starts one from the lone point.
    void AppendPoint(const QK_Vector2& position, int frame);

    // Changing the structure.
    void DeletePoint(int pointID);
    /// Deletes the points at these positions of the curve (ascending, valid), as `DeletePoint` would one after the
    /// other. Points that lie on this curve alone, of a curve that no shape uses, go in one pass while clean-up is off.
    void DeleteCurvePoints(int curveID, const std::vector<int>& ascendingPositions);
    void DeleteCurve(int curveID);
    void DeleteShape(int shapeID);
    /// Opens, shortens or splits the curve. Shapes on it are deleted.
    void DeleteEdge(int curveID, int segment, int frame);
    /// Merges the first point into the second, joining or closing curves when both are loose ends.
    bool WeldPoints(int goneID, int keptID, int frame);
    /// Removes selected smooth points where the curve turns by less than `angle` radians.
    void SimplifyCurve(int curveID, float angle);
    /// The same, but a point goes only while the curve that replaces it and the others of its run passes each within
    /// the distance that `reach` gives for it.
    void SimplifyCurveWithin(int curveID, float angle, const std::function<float(const M_Point&)>& reach);
    bool ArePointsAdjacent(int pointID, int otherID) const;
    /// Keys the point so that it follows the animation of its two neighbours, as it lies between them at `frame`.
    void MakePointConsistentWithNeighbors(int pointID, int frame);

    // Upkeep.
    /// Builders switch clean-up off while they work; switching it on cleans up at once.
    void EnableCleanup(bool enable);
    bool IsCleanupEnabled() const { return fCleanup; }
    void CleanupStrays();
    void RelinkCurvesAndPoints();
    /// Sets each point's `fDeadEnd`, of the points from `firstPoint` to before `endPoint`, which share no curve with
    /// any other point.
    void EvaluateDeadEnds(bool unselectedAreDead, int firstPoint = 0, int endPoint = INT_MAX);
    void PurgeCurveLengths();
    void CacheProfileCurves(const LayerDirectory* layers);
    /// Appends a number to each shape name that is already in use further back.
    void IncrementShapeNames();
    /// Writes the memberships and the curves to standard output, for debugging.
    void PrintStructure() const;

    // Selection.
    void SelectNone();  ///< Points and shapes.
    void DeselectPoints();
    void SelectAll();
    void SelectInverse();
    void SelectConnected();
    /// Deselects the hidden points.
    void EvaluateHiddenPoints();
    QK_Vector2 SelectedCenter() const;
    void SelectedBounds(QK_Vector2* min, QK_Vector2* max) const;
    /// The nearest visible point other than `skipID`, among those up to `lastID` (-1: all); -1 when there is none.
    int ClosestPoint(const QK_Vector2& position, int skipID = -1, int lastID = -1) const;

    // Dragging: each sets `fPos` of the selected points from where they were at `PrepMovePoints`, and keys nothing.
    void PrepMovePoints();
    void TranslatePoints(const QK_Vector2& offset);
    void ScalePoints(float scaleX, float scaleY, const QK_Vector2& center);
    void RotatePoints(float angle, const QK_Vector2& center);
    /// Scales, then rotates, about `origin`, then moves by `offset`.
    void TransformPoints(const QK_Vector2& offset, float scaleX, float scaleY, float angle, const QK_Vector2& origin);

    // Stacking.
    void LowerShape(int shapeID, bool toBack);
    void RaiseShape(int shapeID, bool toFront);
    void PlaceShapeAbove(int shapeID, int otherID);
    void PlaceShapeBehind(int shapeID, int otherID);

    // Groups.
    /// Stores the selected points under `name`, in place of any group of that name.
    void AddGroup(const char* name);
    void SelectGroup(int groupID);
    void SelectGroup(const char* name);
    void DeleteGroup(int groupID);
    void DeleteGroup(const char* name);

    /// Appends the block to what the mesh holds. On failure the stream has the error and the mesh is as it was.
    bool Load(QK_IoStream* stream, bool skipCleanup, const char* docPath);
    /// Cleans up first. For links to profile curves in other layers, give the stream a `LayerDirectory` as context.
    void Save(QK_IoStream* stream, const char* docPath);
    bool Load(VexoDocReader&) { return true; }
    void Save(VexoDocWriter& writer) const;

private:
    struct BlockState;

    KeywordTable Keywords(BlockState& state);
    bool LoadPoint(QK_IoStream* stream, BlockState& state);
    bool LoadCurve(QK_IoStream* stream, BlockState& state);
    bool LoadShape(QK_IoStream* stream, BlockState& state);
    bool LoadGroup(QK_IoStream* stream, BlockState& state);

    // The steps of the edits. None of them checks its arguments or cleans up.
    M_Point& NewPoint(QK_Vector2 position, int frame);
    void StartCurve(int firstPointID, QK_Vector2 position, int frame);
    void InsertLastPoint(CurveMembership place, int frame);
    void RemoveFromCurve(CurveMembership place);
    void RemoveNode(CurveMembership place);  ///< Leaves the shapes alone.
    void RemovePoint(int pointID);
    void RemovePoints(const std::vector<int>& ascendingIDs);
    void RemoveCurves(const std::vector<int>& ascendingIDs);
    void RemoveShapesIf(const std::function<bool(const M_Shape&)>& shouldGo);
    void OpenCurve(int curveID, int segment);
    void SplitCurve(int curveID, int segment, int frame);
    void HandOverMemberships(int fromID, int toID);
    void JoinCurves(CurveMembership goneEnd, CurveMembership keptEnd, int frame);
    void AppendCurve(int joinedID, int sourceID, bool backward, int frame);
    void CloseCurve(CurveMembership goneEnd, int goneID, int keptID);
    void RemoveRepeatedPoints(int curveID);
    void DropPointCaches();
    void LinkPointsTo(int curveID);
    void MoveShape(int from, int to);
    int FindGroup(const QK_String& name) const;

    friend class M_Curve;  // For the store of its nodes' curvatures.

    // Before the points and curves, which give their objects back to them.
    SlabStore<M_Point> fPointStore;
    SlabStore<AnimVal> fCurvatureStore;  ///< The curves' nodes'.
    PointList fPoints;
    List<M_Curve> fCurves;
    List<M_Shape> fShapes;
    List<M_PointGroup> fGroups;
    int fCurveInterpretation;
    bool fCleanup = true;
    bool fLonePointPending = false;
    QK_Vector2 fLonePoint;
};
