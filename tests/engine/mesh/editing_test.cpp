/*
 * Edits one small mesh through its points, edges, curves, welds and shapes, and compares what is
 * left with lists of x positions and with strings of shape edges written as curve.segment. The
 * tests share a fixture that owns the mesh and checks its invariants once more after the test
 * body. Most tests build a curve, lay a shape over it, edit, and then look at how IDs, edges and
 * groups were renumbered. The last test makes thousands of random edits, checks the mesh after
 * each, and now and then sends it through its text form.
 */
#include <functional>
#include <random>

#include "base/util/scope_guard.h"
#include "engine/mesh/shape_builder.h"
#include "engine/vexo_globals.h"
#include "tests/base/support/captured_reports.h"
#include "tests/engine/mesh/mesh_matchers.h"
#include "tests/support/found.h"

using testing::ElementsAre;

namespace {

// The mesh is a member, so a test starts with an empty one. Points get their IDs in the order they
// are added, which is why the tests can name them by plain numbers: after curves of three and four
// points, the second curve holds points 3 to 6.
class MeshEditing : public testing::Test {
protected:
    // Runs after the test body, so a test need not check the invariants of its final mesh itself.
    // It sees that last state alone: a loop that empties the mesh between its cases has to check
    // before it does so.
    void TearDown() override { EXPECT_EQ(BrokenInvariant(fMesh), ""); }

    /// A zigzag with its points at these x.
    M_Curve& AddCurve(const std::vector<float>& xs, bool closed = false) {
        std::vector<QK_Vector2> points;
        // The size is taken before the point goes in, so y runs 0, 1, 0, 1: {0, 10, 20} becomes
        // (0, 0), (10, 1), (20, 0).
        for (const float x : xs)
            points.emplace_back(x, points.size() % 2);
        return AddCurveThrough(fMesh, points, closed);
    }

    // One list per curve, in mesh order, with the points in the order they have along the curve. A
    // test therefore notices a reversed or rotated curve as well as a missing point.
    std::vector<std::vector<float>> AllXs() const {
        std::vector<std::vector<float>> all;
        for (const auto& curve : fMesh.Curves())
            all.push_back(Xs(*curve));
        return all;
    }

    M_Mesh fMesh;
};

TEST_F(MeshEditing, PointsAreDrawnOutOfEndsAndMiddles) {
    QK_Vector2 position(5, 5);
    // With no point to draw from (-1), the call makes a whole new curve of two points. The second
    // is the selected one, and its first position key lies at the frame passed in, 12.
    fMesh.AddPoint(position, -1, 12);
    EXPECT_FALSE(fMesh.GetPoint(0)->fSelected);
    EXPECT_TRUE(fMesh.GetPoint(1)->fSelected);
    EXPECT_EQ(fMesh.GetPoint(1)->fAnimPos.GetKeyWhen(0), 12);
    EXPECT_EQ(fMesh.GetCurve(0)->GetCurvature(1)->value, SMOOTH);
    fMesh.Empty();

    const M_Shape& shape = AddShapeOver(fMesh, AddCurve({0, 10, 20}));
    // Point 2 is the last of its curve, so 15 goes after it; point 0 is the first, so 1 goes
    // before it; point 1 is in the middle, so 7 splits the segment between 0 and 10. The shape had
    // 0.0 and 0.1: the new point in front shifts them to 0.1 and 0.2, the split adds 0.3, and the
    // two new end segments stay out of the shape.
    for (auto [x, from] : {std::pair{15.0f, 2}, {1.0f, 0}, {7.0f, 1}}) {
        position.Set(x, 0);
        fMesh.AddPoint(position, from, 0);
    }
    EXPECT_THAT(Xs(*fMesh.GetCurve(0)), ElementsAre(1, 0, 7, 10, 20, 15));
    EXPECT_EQ(EdgeList(shape), "0.1 0.2 0.3");
}

TEST_F(MeshEditing, InsertedPointsTakeAfterTheirNeighbours) {
    const M_Shape& shape = AddShapeOver(fMesh, AddSquare(fMesh, {}, 4));
    fMesh.GetPoint(1)->fWidth.SetValue(0, 3);
    fMesh.GetPoint(0)->fParent = 6;
    fMesh.SelectAll();
    fMesh.AddGroup("all");
    // The new point is a quarter of the way from point 0 to point 1, so its width is 0.75 * 1 +
    // 0.25 * 3 = 1.5. The parent comes from point 0, and it joins the group that holds both of its
    // neighbours.
    fMesh.AddPoint({1, 0}, 0, 0, 0);
    EXPECT_FLOAT_EQ(fMesh.GetPoint(4)->fWidth.value, 1.5f);
    EXPECT_EQ(fMesh.GetPoint(4)->fParent, 6);
    EXPECT_TRUE(fMesh.GetGroup(0)->ContainsPointID(4));
    // Segment -1 is the closing one, from the last point to the first. The new point becomes the
    // first of the curve, so the old segments move up by one and the split one turns into 0.5 and
    // 0.0.
    fMesh.AddPoint({0, 2}, 0, -1, 0);
    EXPECT_EQ(EdgeList(shape), "0.1 0.2 0.3 0.4 0.5 0.0");

    // A segment without length gives no ratio to blend by; the width must still come out as 1 and
    // not as a division by zero.
    AddCurveThrough(fMesh, {{9, 9}, {9, 9}});
    fMesh.AddPoint({9, 9}, 1, 0, 0);
    EXPECT_EQ(Last(fMesh.Points())->fWidth.value, 1);
}

TEST_F(MeshEditing, BadArgumentsAreReportedAndChangeNothing) {
    AddShapeOver(fMesh, AddSquare(fMesh));
    const std::string before = MeshText(fMesh);
    CapturedReports reports(SetScriptErrorHandler);
    QK_Vector2 position;
    // The square has points 0 to 3, segments 0 to 3 and is curve 0, so each argument here is just
    // outside its range. Segment -1 would be accepted, hence the -2. The reports are compared in
    // the order of these calls.
    fMesh.AddPoint(position, 4, 0);
    fMesh.AddPoint(position, 0, -2, 0);
    fMesh.AddPoint(position, 1, 0, 0);
    fMesh.DeleteEdge(0, 4, 0);
    EXPECT_FALSE(fMesh.WeldPoints(1, 1, 0));
    EXPECT_EQ(fMesh.GetShape(0)->GetPoint(0), -1);
    EXPECT_THAT(reports.Lines(),
                ElementsAre("M_Mesh:AddPoint - out of range", "M_Curve:AddPoint - out of range",
                            "M_Mesh:Curve - out of range", "M_Mesh:DeleteEdge - out of range",
                            "M_Mesh:WeldPoints - can't weld a point to itself", "M_Shape::GetPoint - out of range"));
    // The text of the whole mesh is compared, so a call that had changed something before it
    // refused would show up here.
    EXPECT_EQ(MeshText(fMesh), before);
}

TEST_F(MeshEditing, DeletingPointsRenumbersEverything) {
    AddShapeOver(fMesh, AddCurve({0, 1, 2}));
    const M_Shape& fill = AddShapeOver(fMesh, AddCurve({3, 4, 5, 6}, true));
    fMesh.DeselectPoints();
    fMesh.GetPoint(6)->fSelected = true;
    fMesh.AddGroup("six");
    // Removes x = 1 from the first curve. Deleting point 0 then leaves x = 2 alone there, and a
    // curve of one point goes altogether, so the fill's points become 0 to 3 and the next
    // DeletePoint(1) hits x = 4. The fill's curve is now curve 0, and the group still holds the
    // point at x = 6.
    fMesh.DeletePoint(1);
    fMesh.DeletePoint(0);
    fMesh.DeletePoint(1);
    EXPECT_THAT(AllXs(), ElementsAre(ElementsAre(3, 5, 6)));
    EXPECT_EQ(EdgeList(fill), "0.0 0.1 0.2");
    EXPECT_EQ(fMesh.GetGroup(0)->GetPoint(0)->fPos.x, 6);

    AddCurve({7, 8});
    // Point 3, at x = 7, is replaced by point 0, which then belongs to the triangle and to the new
    // line at once. Deleting such a shared point takes the shape with it.
    fMesh.WeldPoints(3, 0, 0);
    fMesh.DeletePoint(0);
    EXPECT_EQ(fMesh.GetNumShapes(), 0) << "a fill does not survive the loss of a junction";
}

TEST_F(MeshEditing, DeletingAnEdgeOpensShortensOrSplits) {
    const struct {
        bool closed;
        int segment;
        std::vector<std::vector<float>> curves;
    } cases[] = {
        {true, 4, {{0, 1, 2, 3, 4}}}, {true, 1, {{2, 3, 4, 0, 1}}},    {false, 0, {{1, 2, 3, 4}}},
        {false, 3, {{0, 1, 2, 3}}},   {false, 1, {{0, 1}, {2, 3, 4}}},
    };
    // A closed curve is only opened, and starts after the gap: without segment 1 it runs 2, 3, 4,
    // 0, 1. An open curve loses an end point that would be left alone, or splits in two when both
    // sides keep a segment.
    for (const auto& [closed, segment, curves] : cases) {
        fMesh.Empty();
        AddShapeOver(fMesh, AddCurve({0, 1, 2, 3, 4}, closed));
        fMesh.GetPoint(2)->SetCurvature(0.5f, 0);
        // Point 2 survives in all five cases, but its ID and place may change: when x = 0 goes, it
        // becomes point 1. The pointer follows it, so its curvature of 0.5 can be looked up
        // wherever it ended.
        const M_Point* marked = fMesh.GetPoint(2);
        fMesh.DeleteEdge(0, segment, 0);
        EXPECT_EQ(AllXs(), curves);
        EXPECT_FALSE(fMesh.GetCurve(0)->fClosed);
        EXPECT_EQ(fMesh.GetNumShapes(), 0);
        int position = 0;
        M_Curve* curve = marked->GetCurve(0, &position);
        EXPECT_EQ(curve->GetCurvature(position, 0), 0.5f);
        // Checked here because the next round empties the mesh, and TearDown would see just the
        // last case.
        EXPECT_EQ(BrokenInvariant(fMesh), "");
    }
}

TEST_F(MeshEditing, WeldingEndsJoinsCurvesWithTheirShapes) {
    const struct {
        int gone;
        int kept;
        std::vector<float> joined;
        const char* firstEdges;
        const char* secondEdges;
    } cases[] = {
        {3, 2, {0, 1, 2, 4, 5}, "0.0 0.1", "0.2 0.3"},
        {5, 2, {0, 1, 2, 4, 3}, "0.0 0.1", "0.3 0.2"},
        {3, 0, {2, 1, 0, 4, 5}, "0.1 0.0", "0.2 0.3"},
        {2, 3, {5, 4, 3, 1, 0}, "0.3 0.2", "0.1 0.0"},
    };
    // The curve of the kept point comes first, turned so that it ends there, and the other curve
    // follows, leading away from it. Welding 5 into 2 reverses the second curve: 3-4 becomes
    // segment 3 and 4-5 segment 2, so its shape reads "0.3 0.2". The edges keep their order within
    // the shape; their segment numbers alone change.
    for (const auto& [gone, kept, joined, firstEdges, secondEdges] : cases) {
        fMesh.Empty();
        const M_Shape& first = AddShapeOver(fMesh, AddCurve({0, 1, 2}));
        const M_Shape& second = AddShapeOver(fMesh, AddCurve({3, 4, 5}));
        EXPECT_TRUE(fMesh.WeldPoints(gone, kept, 0));
        EXPECT_THAT(AllXs(), ElementsAre(joined));
        EXPECT_EQ(EdgeList(first), firstEdges);
        EXPECT_EQ(EdgeList(second), secondEdges);
    }
}

TEST_F(MeshEditing, WeldingClosesACurveOrMakesACorner) {
    const M_Shape& shape = AddShapeOver(fMesh, AddCurve({0, 1, 2, 3, 4, 5}));
    fMesh.GetCurve(0)->SetSegmentOn(0, false);
    // Point 0 goes and point 5 stays, so the curve now runs 1, 2, 3, 4, 5 and closes. The old
    // segment 0 becomes the closing segment 4 and takes along its off switch and its place in the
    // shape; the others move down by one.
    EXPECT_TRUE(fMesh.WeldPoints(0, 5, 0));
    const M_Curve& curve = *fMesh.GetCurve(0);
    EXPECT_TRUE(curve.fClosed);
    EXPECT_EQ(EdgeList(shape), "0.4 0.0 0.1 0.2 0.3");
    EXPECT_FALSE(curve.IsSegmentOn(4));
    EXPECT_TRUE(fMesh.ArePointsAdjacent(0, 4));

    // The points at x = 3 and 4 are neighbours, so the segment between them vanishes along with
    // its edge in the shape. The kept point becomes a corner.
    EXPECT_TRUE(fMesh.WeldPoints(2, 3, 0));
    EXPECT_THAT(Xs(curve), ElementsAre(1, 2, 4, 5));
    EXPECT_EQ(curve.GetCurvature(2, 0), PEAKED);
    EXPECT_EQ(EdgeList(shape), "0.3 0.0 0.1 0.2");

    AddCurve({8, 9});
    // These are the two ends of a curve with one segment; closing it would leave a loop of a
    // single point, so the weld is refused.
    EXPECT_FALSE(fMesh.WeldPoints(4, 5, 0));
}

// Builders simplify with clean-up off, and the points then go all at once; the result is the same.
TEST_F(MeshEditing, SimplifyingDropsStraightRunsAndFlattensWhatReplacesThem) {
    for (const bool cleanup : {true, false}) {
        fMesh.Empty();
        fMesh.EnableCleanup(cleanup);
        M_Curve& curve = AddCurveThrough(fMesh, {{0, 5}, {1, 0}, {2, 0}, {3, 0.02f}, {4, 0}, {5, 0}, {6, 5}, {7, 0}});
        fMesh.DeselectPoints();
        // Nothing is selected, so nothing may go: simplifying is limited to selected points.
        fMesh.SimplifyCurve(0, 0.2f);
        EXPECT_EQ(curve.GetNumPoints(), 8);

        fMesh.SelectAll();
        // The points at x = 2 and 3 go, and segment 1 now spans from 1 to 4. Its start is
        // flattened, though not to a full corner, so that the longer segment strays from the line
        // by no more than the 0.02 of the bump it replaces.
        fMesh.SimplifyCurve(0, 0.2f);
        EXPECT_THAT(Xs(curve), ElementsAre(0, 1, 4, 5, 6, 7)) << cleanup;
        EXPECT_LT(curve.GetCurvature(1, 0), 0.1f) << cleanup;
        EXPECT_GT(curve.GetCurvature(1, 0), PEAKED) << cleanup;
        EXPECT_LE(std::fabs(curve.PointOnSegment(1, 0.3f, true).y), 0.02f) << cleanup;
        EXPECT_EQ(BrokenInvariant(fMesh), "") << cleanup;
    }
}

TEST_F(MeshEditing, DeadEndsAreWhatNoLoopCanHold) {
    AddSquare(fMesh);
    AddCurve({5, 6, 7});
    // Hangs the line on the square at point 0. The points are renumbered, so the tail is 4 and 5,
    // the last two flags in the string.
    fMesh.WeldPoints(4, 0, 0);
    const auto deadEnds = [&](bool unselectedAreDead) {
        fMesh.EvaluateDeadEnds(unselectedAreDead);
        std::string flags;
        for (const auto& point : fMesh.Points())
            flags += point->fDeadEnd ? 'x' : '-';
        return flags;
    };
    EXPECT_EQ(deadEnds(false), "----xx");
    fMesh.DeselectPoints();
    fMesh.GetPoint(5)->fSelected = true;
    // The selection spreads from the tail over the junction to the square, so counting unselected
    // points as dead changes nothing yet. Taking out point 2 then breaks the only loop, and all
    // six points are dead.
    fMesh.SelectConnected();
    EXPECT_EQ(deadEnds(true), "----xx");
    fMesh.GetPoint(2)->fSelected = false;
    EXPECT_EQ(deadEnds(true), "xxxxxx");
}

TEST_F(MeshEditing, APointFollowsItsNeighbours) {
    AddCurveThrough(fMesh, {{0, 0}, {1, 0}, {4, 0}});
    fMesh.GetPoint(0)->fAnimPos.SetValue(10, {0, 4});
    fMesh.GetPoint(0)->fAnimPos.SetKeyInterp(10, INTERP_STEP, 0, 0);
    fMesh.GetPoint(2)->fAnimPos.SetValue(20, {4, 8});
    // Point 1 lies a quarter of the way from point 0 to point 2 and gets a key wherever either has
    // one: at 0, 10 and 20. The step at 10 is copied from point 0. At 20 the neighbours stand at y
    // = 4 and 8, which gives 0.75 * 4 + 0.25 * 8 = 5.
    fMesh.MakePointConsistentWithNeighbors(1, 0);
    const AnimVec2& path = fMesh.GetPoint(1)->fAnimPos;
    EXPECT_EQ(path.CountKeys(), 3);
    EXPECT_EQ(path.GetKeyInterpMode(10), INTERP_STEP);
    EXPECT_THAT(path.GetValue(20), IsAt(1, 0.75f * 4 + 0.25f * 8));
}

TEST_F(MeshEditing, DragsStartFromTheSavedPositions) {
    AddSquare(fMesh);
    fMesh.GetPoint(3)->fHidden = true;
    // Point 3 at (0, 1) is nearest but hidden, so point 2 at (1, 1) is found.
    EXPECT_EQ(fMesh.ClosestPoint({0.3f, 0.9f}), 2);
    EXPECT_EQ(fMesh.ClosestPoint({0.3f, 0.9f}, 0, 1), 1);
    EXPECT_THAT(fMesh.SelectedCenter(), IsAt(0.5f, 0.5f));
    // Both moves below start from the positions saved here, so the transform replaces the
    // translation and does not add to it. For point 3: (0, 1) less the centre (1, 0) is (-1, 1),
    // scaled (-2, 3), turned a quarter (-3, -2), and with the centre and the offset of 10 added
    // back (8, -2). Point 0 is not among the moved points.
    fMesh.PrepMovePoints();
    fMesh.TranslatePoints({5, 5});
    fMesh.TransformPoints({10, 0}, 2, 3, kPiF / 2, {1, 0});
    EXPECT_THAT(fMesh.GetPoint(0)->fPos, IsAt(0, 0));
    EXPECT_THAT(fMesh.GetPoint(3)->fPos, IsAt(8, -2));
}

TEST_F(MeshEditing, ShapesChangePlaces) {
    const M_Curve& square = AddSquare(fMesh);
    ScopedValue naming(VexoGlobals::AutoNaming, true);
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { fMesh.PlaceShapeAbove(0, 2); }, "2314"},  {[&] { fMesh.PlaceShapeAbove(3, 1); }, "1243"},
        {[&] { fMesh.PlaceShapeAbove(1, 1); }, "1324"},  {[&] { fMesh.PlaceShapeAbove(3, 3); }, "1234"},
        {[&] { fMesh.PlaceShapeBehind(0, 2); }, "2134"}, {[&] { fMesh.PlaceShapeBehind(3, 1); }, "1423"},
        {[&] { fMesh.LowerShape(2, true); }, "3124"},    {[&] { fMesh.RaiseShape(1, true); }, "1342"},
    };
    // The digits are the shapes' numbers from back to front. Placing shape 1 above shape 3 gives
    // 2314. A shape placed above itself moves up one step, unless it is already in front.
    for (const auto& [move, expected] : cases) {
        // Numbering starts again at 1 once no shape is left, so each case begins from 1234.
        while (fMesh.GetNumShapes() > 0)
            fMesh.DeleteShape(0);
        for (int i = 0; i < 4; ++i)
            AddShapeOver(fMesh, square);
        move();
        std::string order;
        for (const auto& shape : fMesh.Shapes())
            order += shape->Name() + 1;
        EXPECT_EQ(order, expected);
    }
}

TEST_F(MeshEditing, TheStyleOfNewShapesOutlivesItsShape) {
    M_Shape& model = AddShapeOver(fMesh, AddSquare(fMesh));
    model.fMyStyle.fLineWidth = 0.5f;
    model.f3DThickness.SetValue(0, 2);
    // The setting is a pointer to a shape that the next line deletes, yet the shape built further
    // down still gets the line width 0.5 and the thickness 2.
    ScopedValue setting(VexoGlobals::NewShapeProperties, &model);
    fMesh.DeleteShape(0);

    fMesh.SelectAll();
    ShapeRequest request;
    request.frame = 20;
    ASSERT_EQ(BuildShapeFromSelection(fMesh, request), 0);
    const M_Shape& shape = *fMesh.GetShape(0);
    EXPECT_EQ(shape.fMyStyle.fLineWidth, 0.5f);
    EXPECT_EQ(shape.f3DThickness.value, 2);
    // The fill is transparent up to the frame before the one requested, so a shape built at frame
    // 20 does not appear earlier in the animation.
    EXPECT_EQ(shape.fMyStyle.fFillCol.GetValue(19).a, 0);
    EXPECT_EQ(shape.fMyStyle.fFillCol.GetValue(20).a, 1);
}

TEST_F(MeshEditing, ShapesAreBuiltOnceAndBehindTheirOutlines) {
    AddCurve({0, 1, 2, 3, 4});
    fMesh.SelectAll();
    ShapeRequest request;
    EXPECT_EQ(BuildShapeFromSelection(fMesh, request), -1) << "dead ends cannot be filled";
    fMesh.GetCurve(0)->fClosed = true;
    request.filled = false;
    EXPECT_EQ(BuildShapeFromSelection(fMesh, request), 0);
    // The fill goes in at 0, below the outline, which moves up to 1. Asking once more returns the
    // same index, and the count stays at 2.
    request.filled = request.fillBehindOutlines = true;
    EXPECT_EQ(BuildShapeFromSelection(fMesh, request), 0);
    EXPECT_FALSE(fMesh.GetShape(0)->fHasOutline);
    EXPECT_EQ(BuildShapeFromSelection(fMesh, request), 0);
    EXPECT_EQ(fMesh.GetNumShapes(), 2);
}

// Makes one random edit. Most arguments are drawn from the ranges the mesh has at that moment,
// with the special value -1 mixed in, so the edits reach deep into the code and are not turned
// away at the door.
void EditAtRandom(M_Mesh& mesh, std::mt19937& random) {
    // A count of 0 gives 0, since a remainder by zero is undefined.
    const auto below = [&](int count) { return count > 0 ? static_cast<int>(random() % count) : 0; };
    QK_Vector2 position(below(12), below(3));
    const int frame = below(4) == 0 ? below(20) : 0;
    // The code below fetches a curve, so a mesh without one gets one first. Under 40 points a new
    // curve is also added in one of five edits; above that the mesh grows more slowly.
    if (mesh.GetNumCurves() == 0 || (mesh.GetNumPoints() < 40 && below(5) == 0)) {
        AddCurveThrough(mesh, {position, position + QK_Vector2(1, 0), position + QK_Vector2(2, 0)}, below(3) == 0);
        return;
    }
    const int pointID = below(mesh.GetNumPoints());
    const int curveID = below(mesh.GetNumCurves());
    M_Curve& curve = *mesh.GetCurve(curveID);
    const int segment = below(curve.GetNumPoints());
    switch (below(16)) {
        case 0: mesh.AddPoint(position, below(mesh.GetNumPoints() + 1) - 1, frame); break;
        case 1: mesh.AddPoint(position, curveID, segment - below(2), frame); break;
        case 2: mesh.AppendPoint(position, frame); break;
        case 3:
        case 4: mesh.WeldPoints(pointID, below(mesh.GetNumPoints()), frame); break;
        case 5: mesh.WeldPoints(curve.GetPointID(segment), curve.GetPointID(segment + 1), frame); break;
        case 6: mesh.WeldPoints(curve.GetPointID(0), curve.GetPointID(-1), frame); break;
        case 7: mesh.DeletePoint(pointID); break;
        case 8: mesh.DeleteEdge(curveID, segment, frame); break;
        case 9: mesh.DeleteCurve(below(3) == 0 ? curveID : -1); break;
        case 10: mesh.SimplifyCurve(curveID, below(4)); break;
        case 11: mesh.MakePointConsistentWithNeighbors(pointID, frame); break;
        case 12: AddShapeOver(mesh, curve).fFillAllowed = below(2); break;
        case 13: BuildShapeFromSelection(mesh, {}); break;
        case 14: mesh.AddGroup(std::to_string(below(3)).c_str()); break;
        default: mesh.EnableCleanup(below(4) != 0); break;
    }
}

TEST_F(MeshEditing, RandomEditsKeepTheInvariants) {
    // Random edits may well be refused, so reports are swallowed while the loop runs. The earlier
    // handler is put back at the end because it is shared with other tests.
    const ReportHandler previous = SetScriptErrorHandler([](const char*) {});
    std::mt19937 random(5);
    // The fixed seed makes a failing step number repeatable, and the loop stops at the first
    // failure, before further edits bury its cause.
    for (int step = 1; step <= 12000 && !HasFailure(); ++step) {
        EditAtRandom(fMesh, random);
        fMesh.CleanupStrays();
        EXPECT_EQ(BrokenInvariant(fMesh), "") << "step " << step;
        if (step % 500 != 0)
            continue;
        fMesh.EnableCleanup(true);
        // Every 500 steps, so 24 times in all, the mesh is replaced by what its own text loads as.
        // The next edits go on from there, which also tests that a loaded mesh can be edited.
        TextStream stream(MeshText(fMesh));
        fMesh.Empty();
        EXPECT_TRUE(fMesh.Load(&stream, false, nullptr)) << stream.ErrorMessage();
    }
    SetScriptErrorHandler(previous);
}

}  // namespace
