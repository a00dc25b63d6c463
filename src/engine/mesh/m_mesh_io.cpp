// The text block of a mesh.

#include <algorithm>
#include <utility>

#include "base/io/qk_io_stream.h"
#include "engine/io/keyword_table.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/mesh_format.h"

namespace {

// The item joins the list before it is loaded, so an item that fails to load is already in the
// mesh and has to be cut off by `M_Mesh::Load`. The result refers to the item, not to its slot in
// the list.
template <class List, class Owned>
auto& Adopt(M_Mesh* mesh, List& list, Owned item) {
    item->fMesh = mesh;
    return *list.emplace_back(std::move(item));
}

}  // namespace

/// What one reading or writing of the block needs to remember.
struct M_Mesh::BlockState {
    BlockState(const M_Mesh& mesh, const char* path)
        : docPath(path),
          pointBase(mesh.GetNumPoints()),
          curveBase(mesh.GetNumCurves()),
          shapeBase(mesh.GetNumShapes()),
          groupBase(mesh.GetNumGroups()) {}

    // Only the pointer is kept, so the string has to outlive the state.
    const char* docPath;
    // What the mesh held at the start. IDs in the text count from there.
    int pointBase;
    int curveBase;
    int shapeBase;
    int groupBase;
    // Set before the first shape of a disk file, so that the dead ends are worked out once per
    // block and not once per shape.
    bool deadEndsKnown = false;
};

bool M_Mesh::LoadPoint(QK_IoStream* stream, BlockState& state) {
    M_Point& point = Adopt(this, fPoints, fPointStore.Make(0));
    const bool loaded = point.Load(stream, state.curveBase);
    point.fMemberships.clear();  // The curves say the same, and are checked.
    return loaded;
}

bool M_Mesh::LoadCurve(QK_IoStream* stream, BlockState& state) {
    M_Curve& curve = *AddCurve();
    // Checked against the points present now, so the points have to be read before the curves that
    // use them. With 10 points held at the start and 3 read, IDs 0 to 12 pass.
    const auto namesPoint = [&](const M_Curve::Node& node) {
        return node.pointID >= 0 && node.pointID < GetNumPoints();
    };
    if (!curve.Load(stream, state.pointBase) || !std::ranges::all_of(curve.fNodes, namesPoint))
        return false;
    // A profile elsewhere keeps the ID it was read with, since `curveBase` counts the curves of
    // this mesh only.
    if (curve.HasProfileInOwnMesh())
        curve.fProfileCurveID = RebasedID(curve.fProfileCurveID, state.curveBase);
    // The new curve is the last one. Linking waits for the check of the nodes, and makes up for
    // the memberships that `LoadPoint` cleared.
    LinkPointsTo(GetNumCurves() - 1);
    return true;
}

bool M_Mesh::LoadShape(QK_IoStream* stream, BlockState& state) {
    // Edges from a file may lack their dead-end flags; those of a copy stay as they were.
    if (stream->IsDiskFile() && !std::exchange(state.deadEndsKnown, true))
        EvaluateDeadEnds(false);
    return Adopt(this, fShapes, std::make_unique<M_Shape>(0)).Load(stream, state.curveBase, state.docPath);
}

bool M_Mesh::LoadGroup(QK_IoStream* stream, BlockState& state) {
    return Adopt(this, fGroups, std::make_unique<M_PointGroup>()).Load(stream, state.pointBase);
}

// One table serves both reading and writing. Its callbacks hold `state` by reference, so the state
// has to outlive the table; the list counts are those at the time of this call.
KeywordTable M_Mesh::Keywords(BlockState& state) {
    KeywordTable table;
    table.Add("curve_interpretation", fCurveInterpretation);
    table.AddList(
        "points", GetNumPoints(), [&](QK_IoStream* stream) { return LoadPoint(stream, state); },
        [&](QK_IoStream* stream, int id) { fPoints[id]->Save(stream); });
    table.AddList(
        "curves", GetNumCurves(), [&](QK_IoStream* stream) { return LoadCurve(stream, state); },
        [&](QK_IoStream* stream, int id) { fCurves[id]->Save(stream); });
    table.AddList(
        "shapes", GetNumShapes(), [&](QK_IoStream* stream) { return LoadShape(stream, state); },
        [&](QK_IoStream* stream, int id) { fShapes[id]->Save(stream, state.docPath); });
    table.AddList(
        "groups", GetNumGroups(), [&](QK_IoStream* stream) { return LoadGroup(stream, state); },
        [&](QK_IoStream* stream, int id) { fGroups[id]->Save(stream); });
    return table;
}

bool M_Mesh::Load(QK_IoStream* stream, bool skipCleanup, const char* docPath) {
    // Kept for the failure path, because the legacy default below overwrites the value before
    // anything is read.
    const int interpretation = fCurveInterpretation;
    if (stream->IsDiskFile())
        fCurveInterpretation = CURVE_INTERP_LEGACY;  // Files from before the keyword existed.
    BlockState state(*this, docPath);
    if (!Keywords(state).ReadBlock(stream, kSquareBrackets)) {
        // What was read refers only to itself, so it can simply be cut off.
        fCurveInterpretation = interpretation;
        // Back to the counts at the start, with groups, shapes and curves going before the points
        // they refer to.
        fGroups.resize(state.groupBase);
        fShapes.resize(state.shapeBase);
        fCurves.resize(state.curveBase);
        fPoints.resize(state.pointBase);
        return false;
    }
    if (!skipCleanup) {
        for (const auto& shape : fShapes)
            shape->CleanupStrays();
        // Dead ends depend on which neighbours a point has, so they are evaluated after the strays
        // are gone.
        CleanupStrays();
        EvaluateDeadEnds(false);
    }
    IncrementShapeNames();
    RelinkCurvesAndPoints();
    return true;
}

void M_Mesh::Save(QK_IoStream* stream, const char* docPath) {
    // Saving changes the mesh. The strays go before the table is built, so that its counts match
    // what is written.
    for (const auto& shape : fShapes)
        shape->CleanupStrays();
    CleanupStrays();
    BlockState state(*this, docPath);
    Keywords(state).WriteBlock(stream, kSquareBrackets);
}
