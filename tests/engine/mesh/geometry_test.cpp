/*
 * Checks the geometry worked out from a mesh: Bézier handles, curve lengths, the order of a
 * shape's edges, bounds and colours, and the links from curves to profile curves in other layers.
 * The expected numbers follow by hand from small squares and lines. Several tests change a point
 * or a flag directly and then look at which results follow at once and which hold on to older
 * values.
 */
#include <algorithm>

#include "engine/mesh/layer_directory.h"
#include "tests/engine/mesh/mesh_matchers.h"

using testing::ElementsAre;

namespace {

TEST(CurveGeometry, HandlesFollowTheInterpretation) {
    M_Mesh mesh;
    const M_Curve& curve = AddCurveThrough(mesh, {{0, 0}, {1, 0}, {1, 3}, {5, 3}});
    // Into the point is 1 long and out of it 3, so the two directions weigh 2.2 and 1.8.
    const QK_Vector2 out = QK_Vector2(2.2f, 1.8f).Norm() * 0.9f;
    // A direction weighs 0.4 of its own length plus 0.6 of the other's. At (1, 3) the lengths are
    // 3 and 4, so the way out along x weighs 0.4 * 4 + 0.6 * 3 = 3.4 and the way in along y 0.4 *
    // 3 + 0.6 * 4 = 3.6. Both are negative as this handle points back. The 0.9 is 0.3 of the
    // segment's length.
    const QK_Vector2 in = QK_Vector2(-3.4f, -3.6f).Norm() * 0.9f;
    EXPECT_THAT(curve.ControlPoints(1, true),
                ElementsAre(IsAt(1, 0), IsAt(1 + out.x, out.y), IsAt(1 + in.x, 3 + in.y), IsAt(1, 3)));

    // A loose end has next to no handle, unless it is stretched towards the other.
    EXPECT_NEAR(curve.ControlPoints(0, true)[1].x, 0.0001f, 1e-7f);
    const BezierControls stretched = curve.ControlPoints(0, false);
    EXPECT_THAT(stretched[1], IsAt(stretched[2].x / 4, stretched[2].y / 4));

    // The older reading takes the line from the previous point to the next, here (0, 0) to (1, 3),
    // whatever the two lengths are. A loose end gets a full handle, 0.3 of its segment. The switch
    // acts on curves that already exist.
    mesh.SetCurveInterpretation(CURVE_INTERP_LEGACY);
    const QK_Vector2 legacy = QK_Vector2(1, 3).Norm() * 0.9f;
    EXPECT_THAT(curve.ControlPoints(1, true)[1], IsAt(1 + legacy.x, legacy.y));
    EXPECT_THAT(curve.ControlPoints(0, true)[1], IsAt(0.3f, 0));
}

TEST(CurveGeometry, SegmentsBetweenCornersAreStraightUnlessRaw) {
    M_Mesh mesh;
    const M_Curve& square = AddSquare(mesh, {}, 3);
    // Between two corners the handles lie at the thirds, so the segment is an evenly paced
    // straight line. Asked for raw, they stay next to their points, 0.003 away for a side of 3.
    EXPECT_THAT(square.ControlPoints(3, false), ElementsAre(IsAt(0, 3), IsAt(0, 2), IsAt(0, 1), IsAt(0, 0)));
    EXPECT_NEAR(square.ControlPoints(0, true)[1].Mag(), 0.003f, 1e-6f);
    // A line of two points gets its handles at the thirds even when raw.
    EXPECT_THAT(AddCurveThrough(mesh, {{0, 0}, {3, 0}}).ControlPoints(0, true)[2], IsAt(2, 0));

    square.GetPoint(1)->fAnimPos.SetValue(10, {9, 0});
    // The current position is set to a place that no key holds, to show that the untransformed
    // handles are read from the animation: (9, 0) at frame 10 and (3, 0) at frame 0.
    square.GetPoint(1)->fPos.Set(50, 50);
    EXPECT_THAT(square.ControlPointsUntransformed(0, 10, false)[3], IsAt(9, 0));
    EXPECT_THAT(square.ControlPointsUntransformed(0, 0, false)[3], IsAt(3, 0));
}

TEST(CurveGeometry, LengthsAreKeptUntilPurged) {
    M_Mesh mesh;
    M_Curve& square = AddSquare(mesh);
    EXPECT_NEAR(square.CurveLength(), 4, 1e-4);
    // The outline is 4 long, so 0.375 lies 1.5 along it: one side and half of the next. At 1 a
    // closed curve is back at its start.
    EXPECT_THAT(square.GetPercentLocation(0.375f), IsAt(1, 0.5f));
    EXPECT_THAT(square.GetPercentLocation(1), IsAt(0, 0));
    EXPECT_GT(square.GetPercentTangent(0.375f).Norm().y, 0.999f);
    float start = 0;
    float end = 0;
    square.GetSegmentRange(2, &start, &end);
    EXPECT_THAT(QK_Vector2(start, end), IsAt(0.5f, 0.75f));

    // Opening the curve takes effect without a purge: the closing side no longer counts.
    square.fClosed = false;
    EXPECT_NEAR(square.CurveLength(), 3, 1e-4);
    for (const auto& point : mesh.Points())
        point->SetPos({}, 0);
    // The points now coincide, but the stored length is still 1. Whoever moves points has to purge
    // before asking for lengths again.
    EXPECT_NEAR(square.SegmentLength(1), 1, 1e-4);
    mesh.PurgeCurveLengths();
    square.GetSegmentRange(2, &start, &end);
    // With a total length of 0 the range is 0 to 0, not the result of a division by zero.
    EXPECT_EQ(QK_Vector2(start, end), QK_Vector2());
}

TEST(ShapeGeometry, EdgesAreChainedByPosition) {
    M_Mesh mesh;
    AddSquare(mesh);
    AddSquare(mesh, {5, 0});
    const struct {
        std::vector<ShapeEdge> edges;
        const char* sorted;
        bool wellFormed;
    } cases[] = {
        {{{0, 0}, {0, 2}, {0, 1}}, "0.0 0.1 0.2", true},
        {{{0, 3}, {0, 1}, {0, 0}}, "0.3 0.0 0.1", false},
        {{{0, 0}, {1, 1}, {1, 0}, {0, 1}, {1, 2}}, "0.0 0.1 1.0 1.1 1.2", false},
        {{{0, 0}, {0, 2}, {0, 1, ShapeEdge::kDeadEnd}}, "0.0 0.2 0.1", false},
        {{{0, 0}, {7, 0}, {0, -1}, {0, 1}}, "0.0 0.1 0.-1 7.0", false},
    };
    // Edges may be added in any order and are put so that each starts where the last one ended: 3,
    // 1, 0 becomes 3, 0, 1, since segment 3 ends at the start of 0. A dead end goes behind the
    // others even where it would fit between them, and edges that name no real segment are kept,
    // at the very end.
    for (const auto& [edges, sorted, wellFormed] : cases) {
        M_Shape& shape = *mesh.AddShape(std::make_unique<M_Shape>(0));
        shape.AddEdges(edges);
        EXPECT_EQ(EdgeList(shape), sorted);
        EXPECT_EQ(shape.IsWellFormed(), wellFormed) << sorted;
    }
}

// The loops of a text's lines begin at the same x: their edges are found by where they start in both axes, not by a
// search of every edge that starts at that x.
TEST(ShapeGeometry, LoopsAboveEachOtherAreChainedLoopByLoop) {
    M_Mesh mesh;
    std::vector<ShapeEdge> edges;
    std::string expected;
    for (int square = 0; square < 200; ++square) {
        // The squares stand 2 apart and are 1 high, so no two loops touch and their edges cannot
        // be chained into each other.
        AddSquare(mesh, {0, 2.0f * float(square)});
        for (const int segment : {0, 2, 1, 3})
            edges.push_back({square, segment});
        for (int segment = 0; segment < 4; ++segment)
            expected += (expected.empty() ? "" : " ") + std::to_string(square) + "." + std::to_string(segment);
    }
    M_Shape& shape = *mesh.AddShape(std::make_unique<M_Shape>(0));
    shape.AddEdges(edges);
    EXPECT_EQ(EdgeList(shape), expected);
}

TEST(ShapeGeometry, BoundsHandlesAndConcavity) {
    M_Mesh mesh;
    M_Shape& shape = AddShapeOver(mesh, AddSquare(mesh, {1, 1}, 2));
    // The offset moves the first handle from the centre (2, 2) to (3, 2).
    shape.fEffectOffset.SetValue(0, {1, 0});
    shape.fEffectRotation.SetValue(0, kPiF / 2);
    EXPECT_THAT(shape.EffectHandle1(), IsAt(3, 2));
    EXPECT_THAT(shape.EffectHandle2(), IsAt(2, 2));
    EXPECT_FALSE(shape.IsConcave());

    // Pushes one corner in across the line between its neighbours, which makes the outline
    // concave, and pulls another out to x = 7. Bounds and concavity follow these current
    // positions. The centre does not: it stays at (2, 2), while the middle of the new bounds would
    // be (4, 2).
    mesh.GetPoint(2)->fPos.Set(1.5f, 1.5f);
    mesh.GetPoint(1)->fPos.Set(7, 1);
    QK_Vector2 min;
    QK_Vector2 max;
    shape.ShapeBounds(&min, &max);
    EXPECT_THAT(max, IsAt(7, 3));
    EXPECT_THAT(shape.ShapeCenter(), IsAt(2, 2));
    EXPECT_TRUE(shape.IsConcave());
}

TEST(ShapeGeometry, PointColoursBlendOverTheInheritedOne) {
    M_Mesh mesh;
    M_Shape& shape = AddShapeOver(mesh, AddSquare(mesh));
    M_Style inherited;
    inherited.fFillCol.SetValue(0, rgb_color{0, 0, 255, 255});
    shape.fInheritedStyle2 = &inherited;
    EXPECT_FALSE(shape.HasPointColors());
    EXPECT_EQ(shape.ColorAtPoint({0.3f, 0.3f}), (rgb_color{0, 0, 255, 255}));

    mesh.GetPoint(0)->fColored = true;
    mesh.GetPoint(0)->fColor.SetValue(0, rgb_color{255, 0, 0, 55});
    EXPECT_TRUE(shape.HasPointColors());
    EXPECT_EQ(shape.ColorAtPoint({0, 0}), (rgb_color{255, 0, 0, 55}));
    // Point 1 has no colour of its own and counts with the inherited blue. Halfway, red is about
    // 255 / 2 and alpha (55 + 255) / 2 = 155.
    const rgb_color halfway = shape.ColorAtPoint({0.5f, 0});
    EXPECT_NEAR(halfway.r, 128, 1);
    EXPECT_NEAR(halfway.a, 155, 1);

    // With no strength at any point there is nothing to weigh, and the inherited colour has to
    // come back unchanged.
    for (const auto& point : mesh.Points())
        point->fColorStrength.SetValue(0, 0);
    EXPECT_EQ(shape.ColorAtPoint({-1, -1}), (rgb_color{0, 0, 255, 255}));
}

/// A document whose layers are nothing but meshes.
class FakeLayers : public LayerDirectory {
public:
    // The layer pointer is just the mesh's address under another type. It may be compared and cast
    // back by MeshOf, but never used as a layer.
    static VexoLayer* LayerOf(M_Mesh& mesh) { return reinterpret_cast<VexoLayer*>(&mesh); }

    bool IsUndoingOrRedoing() const override { return false; }
    bool IsLayerValid(const VexoLayer* layer) const override { return LayerAbsoluteID(layer) >= 0; }
    // An ID is the place in the list, so inserting a layer in front renumbers those behind it. A
    // layer that is not listed gives -1 and counts as invalid.
    int LayerAbsoluteID(const VexoLayer* layer) const override {
        const auto found = std::ranges::find(fLayers, layer);
        return found == fLayers.end() ? -1 : static_cast<int>(found - fLayers.begin());
    }
    VexoLayer* LayerByAbsoluteID(int id) const override { return id < std::ssize(fLayers) ? fLayers[id] : nullptr; }
    // The UUIDs tell nothing apart here: every layer has the same one, and a search by UUID hands
    // back the group it was given.
    VexoLayer* LayerByUUID(const char*, VexoLayer* group) const override { return group; }
    QK_String UUIDOf(VexoLayer*) const override { return "uuid"; }
    M_Mesh* MeshOf(VexoLayer* layer) const override { return reinterpret_cast<M_Mesh*>(layer); }

    std::vector<VexoLayer*> fLayers;
};

TEST(CurveProfile, LinksSurviveRenumberingSavingAndCopying) {
    M_Mesh mesh;
    M_Mesh other;
    M_Curve& curve = AddSquare(mesh);
    AddSquare(other);
    M_Curve& profile = AddCurveThrough(other, {{0, 0}, {1, 1}});
    FakeLayers layers;
    layers.fLayers = {FakeLayers::LayerOf(other)};
    curve.SetProfileCurve(layers.fLayers[0], &profile, &layers);
    // The profile moves from curve 1 to curve 0 of its mesh, and the link must still lead to it.
    other.DeleteCurve(0);
    EXPECT_EQ(curve.GetProfileCurve(&layers), &profile);

    const auto profileOfCopy = [&] {
        TextStream stream;
        // The directory has to be on the stream before saving, as the links lead to other layers.
        // The pointer returned at the end belongs to the other layer's mesh, so it stays valid
        // after the copy is gone.
        stream.SetContext<LayerDirectory>(&layers);
        mesh.Save(&stream, nullptr);
        stream.Rewind();
        M_Mesh copy;
        EXPECT_TRUE(copy.Load(&stream, false, nullptr));
        copy.CacheProfileCurves(&layers);
        return copy.GetCurve(0)->fCachedProfileCurve;
    };
    // Shifts the profile's layer from ID 0 to 1 before the mesh is saved and loaded.
    layers.fLayers.insert(layers.fLayers.begin(), FakeLayers::LayerOf(mesh));
    EXPECT_EQ(profileOfCopy(), &profile);

    // The link does not pass to the layer that takes the place of a deleted one.
    M_Mesh successor;
    M_Curve& twin = AddCurveThrough(successor, {{0, 0}, {1, 1}});
    layers.fLayers[1] = FakeLayers::LayerOf(successor);
    EXPECT_EQ(curve.GetProfileCurve(&layers), nullptr);
    EXPECT_EQ(profileOfCopy(), nullptr);
    // Linking to the new layer takes this explicit call; after it the curve there is found.
    curve.UpdateProfileCurve(layers.fLayers[1], layers);
    EXPECT_EQ(curve.GetProfileCurve(&layers), &twin);

    M_Curve& own = AddCurveThrough(mesh, {{0, 0}, {1, 1}});
    AddCurveThrough(mesh, {{0, 0}, {2, 2}});
    // A null layer means the curve's own mesh. When the profile is deleted, the curve behind it
    // moves to its number, 1, and the link must become empty and not pass to that one.
    curve.SetProfileCurve(nullptr, &own, &layers);
    EXPECT_EQ(curve.GetProfileCurve(&layers), &own);
    mesh.DeleteCurve(1);
    EXPECT_EQ(curve.GetProfileCurve(&layers), nullptr);
}

}  // namespace
