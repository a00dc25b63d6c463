/*
 * Checks a MeshLayer through its values rather than through pixels: saved text, animation
 * channels, bounds, the points that bones and curves have moved, shape contours, the physics body
 * and texture files. Tests of saving write a layer to text, load that into another layer and
 * compare the two texts. Tests of motion key a value, move the document to a frame with
 * SetCurFrame and then read the points' fPos, so the frame has to be set after the keys. Layers
 * that need bones, paths or a frame rate live in a VectorScene, while the others stand alone.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "base/util/scope_guard.h"
#include "engine/layer/bone/bone_layer.h"
#include "engine/layer/vector/shape_contours.h"
#include "engine/mesh/shape_builder.h"
#include "engine/physics/physics_world.h"
#include "engine/skeleton/skeleton.h"
#include "engine/style/selected_style.h"
#include "gfx/image/qk_color_ops.h"
#include "tests/engine/support/damage.h"
#include "tests/engine/support/mesh_fixtures.h"
#include "tests/engine/support/vector_scene.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr rgb_color kRed = QK_ColorOps::Red;

// The tolerance holds for x and y separately, not for the distance between the points.
void ExpectNear(QK_Vector2 actual, QK_Vector2 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// With `visibleOnly`, hidden points drop out of the count: eight points with one hidden give 7.
int CountOfRow(VexoLayer& layer, int row, bool visibleOnly = false) {
    VexoLayerChannel info;
    layer.GetChannelInfo(row, &info, visibleOnly);
    return info.subChannelCount;
}

TEST(VectorLayer, ReadsBackWhatItWrites) {
    MeshLayer layer;
    AddDisc(layer, {}, 1, kRed);
    layer.fNoisyLines = true;
    layer.fExtraLines = 3;
    layer.f3DMode = VECTOR3D_LATHE;
    layer.f3DOptions.fShadingDensity = 7;
    const std::string text = SavedText(layer);
    // A round trip alone would also pass if writing and reading changed together, so a piece of
    // the text itself is pinned down.
    EXPECT_NE(text.find("\t3d_mode 2\n\t3d_options \n\t[\n\t\t3d_shading_mode 1\n"), text.npos);

    MeshLayer copy;
    // The box and the texture are leftovers that loading has to replace; if either survived, the
    // second text would differ from the first.
    AddBox(copy, {}, 1, kRed);
    copy.SetFillTexture("/old.png");
    TextStream stream(text);
    ASSERT_TRUE(copy.Load(&stream)) << stream.ErrorMessage();
    EXPECT_EQ(SavedText(copy), text);

    TextStream misspelt("{\nnoisy_shape true\n}");
    EXPECT_FALSE(copy.Load(&misspelt));
    EXPECT_STREQ(misspelt.ErrorMessage(), "Unknown keyword: noisy_shape at line 2");
}

TEST(VectorLayer, DamagedBlocksFailOrDrawWithoutHarm) {
    VectorScene scene(48, 48);
    MeshLayer& layer = scene.AddLayer();
    AddDisc(layer, {}, 0.5f, kRed);
    AddLine(layer, {{-1, 0}, {0, 0.5f}, {1, 0}}, 0.05f);
    const std::string text = SavedText(layer);
    // Damage starts at the layer's own values. The cut leaves out the block's opening brace, which
    // is put back in front of each damaged text.
    const size_t own = text.find("### mesh layer values");

    // A fixed seed gives the same damage on each run, so a failing round can be repeated.
    std::mt19937 random(1);
    int read = 0;
    for (int round = 0; round < 300; ++round) {
        TextStream stream("{\n" + Damaged(text.substr(own), random));
        // Refusing a damaged text is a good outcome. One that loads must also survive a change of
        // frame, a render and a draw. The layer is reused, so a round starts from whatever the one
        // before left in it.
        if (!layer.Load(&stream))
            continue;
        ++read;
        scene.fDoc.SetCurFrame(1);
        scene.Render();
        scene.Draw(layer, kDrawBelowCurrent);
    }
    // Without this the test would pass even if no damaged text ever loaded and nothing was drawn.
    EXPECT_GT(read, 20);
}

TEST(VectorLayer, AnOldFileGetsOldWidthsAndTheLayerKeepsItsOwn) {
    MeshLayer layer;
    AddDisc(layer, {}, 1, kRed, 0.25f);
    layer.fMesh.GetPoint(0)->fWidth.SetValue(0, 2);
    const std::string before = SavedText(layer);

    // Writing for an old version must leave the layer itself as it was, which the next line
    // checks.
    TextStream stream(SavedText(layer, Medium::Disk, gVersion9File), Medium::Disk, gVersion9File);
    EXPECT_EQ(SavedText(layer), before);
    MeshLayer old;
    ASSERT_TRUE(old.Load(&stream)) << stream.ErrorMessage();
    // The point's width of 2 on a line width of 0.25 comes back from the old file as their
    // product, 0.5.
    EXPECT_FLOAT_EQ(old.fMesh.GetPoint(0)->fWidth.GetValue(0), 0.5f);
}

TEST(VectorLayer, ChannelRowsFollowHidingAndSelection) {
    MeshLayer layer;
    M_Mesh& mesh = layer.fMesh;
    AddBox(layer, {}, 1, kRed);
    M_Shape& second = AddBox(layer, {2, 0}, 1, kRed);
    second.fMyStyle.SetSoftEdge(0.1f);
    mesh.SelectNone();
    mesh.GetPoint(0)->fHidden = true;
    mesh.GetCurve(1)->SelectCurvePoints();

    // The number of channels of the effect row depends on the effect, so it is asked for instead
    // of written into the table.
    const int effects = second.fMyStyle.fFillEffect->CountChannels();
    const int counts[] = {1, 1, 8, 8, 2, 6, effects, 2, 2, 8, 4, 8, 8, 4, 4, 0, 0, 0, 0, 0, 4, 2, 4, 4, 1};
    // The index is the row. It has already moved on when a failure is printed, hence `row - 1`.
    for (int row = 0; const int count : counts)
        EXPECT_EQ(CountOfRow(layer, row++), count) << row - 1;
    EXPECT_EQ(layer.NumChannels(), VexoLayer().NumChannels() + 22);
    EXPECT_EQ(CountOfRow(layer, 2, true), 7);
    // Among visible channels the numbering skips the hidden point 0, so index 0 is point 1.
    EXPECT_EQ(layer.Channel(9, 0, nullptr, true), &mesh.GetPoint(1)->fWidth);
    EXPECT_EQ(layer.Channel(5, 4, nullptr), &second.fEffectRotation);
    EXPECT_EQ(layer.Channel(14, 1, nullptr), mesh.GetCurve(1)->GetCurvature(1));
    EXPECT_EQ(layer.Channel(21, 1, nullptr), &mesh.GetCurve(1)->fEndPercent);
    // Row 13 has four channels, 0 to 3; an index past the last gives null.
    EXPECT_EQ(layer.Channel(13, 4, nullptr), nullptr);
    EXPECT_EQ(layer.Channel(24, 0, nullptr), &layer.fTranslation);

    M_Style style;
    // Rows 15 to 19 were empty while no shape and no style was selected. The selected style fills
    // them, until a selected shape takes its place below. `style` is declared first so that it
    // outlives the global pointer to it.
    const ScopedValue selected(gSelectedStyle, &style);
    EXPECT_EQ(CountOfRow(layer, 15), 1);
    EXPECT_EQ(layer.Channel(19, 5, nullptr), &style.fLineCol);
    second.fSelected = true;
    EXPECT_EQ(CountOfRow(layer, 15), 1);
    EXPECT_EQ(layer.Channel(15, 0, nullptr), &second.fMyStyle.fFillCol);
}

TEST(VectorLayer, AHugeMeshIsNotCountedButStillKeyed) {
    MeshLayer layer;
    std::vector<QK_Vector2> points(2501);
    for (float x = 0; QK_Vector2 & point : points)
        point.x = x++;
    M_Curve& curve = AddCurveThrough(layer.fMesh, points);
    layer.fMesh.GetPoint(0)->fHidden = true;
    // The hidden point is still counted here, where a small mesh would leave it out, and row 3
    // gives no channels at all. Keys on the points must count all the same: the one at frame 30
    // sets the duration.
    EXPECT_EQ(CountOfRow(layer, 2, true), 2501);
    EXPECT_EQ(CountOfRow(layer, 3), 0);
    curve.SetCurvature(2000, 0.1f, 30);
    EXPECT_EQ(layer.AnimDuration(), 30);
}

TEST(VectorLayer, KnowsWhetherItIsStillArt) {
    MeshLayer layer;
    AddBox(layer, {}, 1, kRed);
    layer.fScale.SetValue(0, {2, 1, 1});
    layer.fTranslation.SetValue(5, {1, 0, 0});
    EXPECT_TRUE(layer.OptimizedForSWF());
    layer.fScale.SetValue(5, {2, 2, 1});
    EXPECT_FALSE(layer.OptimizedForSWF());
    // With this key gone, the next refusal can come only from the curve's animated end.
    layer.fScale.DeleteKey(5);
    layer.fMesh.GetCurve(0)->fEndPercent.SetValue(5, 0.5f);
    EXPECT_FALSE(layer.OptimizedForSWF());
}

TEST(VectorLayer, BoundsHoldTheKeyedPointsAndTheirStrokes) {
    MeshLayer layer;
    EXPECT_TRUE(layer.Bounds(0).IsUnset());
    AddLine(layer, {{0, 0}, {1, 1}}, 0.1f);
    layer.fMesh.GetPoint(1)->fAnimPos.SetValue(10, {3, 1});
    layer.fMesh.GetPoint(1)->fWidth.SetValue(10, 2);
    // A stroke reaches its width to either side: 1 + 0.1 at frame 0. At frame 10 the point's width
    // of 2 doubles that, giving 3 + 0.2 and 1 + 0.2.
    ExpectNear(layer.Bounds(0).fMax.XY(), {1.1f, 1.1f});
    ExpectNear(layer.Bounds(10).fMax.XY(), {3.2f, 1.2f});
}

TEST(VectorLayer, BonesMovePointsByTheirBindingButNotAtRest) {
    VectorScene scene;
    BoneLayer& rig = scene.AddLayer<BoneLayer>();
    M_Bone& bone = *rig.Skeleton()->AddBone(0);
    bone.fAnimAngle.SetValue(0, 0);
    bone.fAnimAngle.SetValue(1, kPiF / 2);
    auto& layer = static_cast<MeshLayer&>(*rig.AddLayer(std::make_unique<MeshLayer>(), true));
    layer.fTranslation.SetValue(0, {1, 0, 0});
    AddLine(layer, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0.01f);
    // In turn: bound to bone 0, bound smoothly, bound to no bone, and bound to a bone that does
    // not exist. The last two must stay where they are.
    const int bindings[] = {0, M_Point::kSmoothBinding, M_Point::kNoBone, 7};
    for (int id = 0; id < 4; ++id)
        layer.fMesh.GetPoint(id)->fParent = bindings[id];

    scene.fDoc.SetCurFrame(1);
    // The bone turns about the rig's origin, not the layer's. Point 0 lies at (1, 0) in the rig, a
    // quarter turn takes it to (0, 1), and less the layer's shift of 1 that is (-1, 1).
    const QK_Vector2 moved[] = {{-1, 1}, {-1, 2}, {2, 0}, {3, 0}};
    for (int id = 0; id < 4; ++id)
        ExpectNear(layer.fMesh.GetPoint(id)->fPos, moved[id]);
    scene.fDoc.SetCurFrame(0);
    ExpectNear(layer.fMesh.GetPoint(1)->fPos, {1, 0});

    // Once the layer as a whole hangs on the bone, its points are no longer bent one by one.
    layer.SetLayerParentBone(0);
    scene.fDoc.SetCurFrame(1);
    ExpectNear(layer.fMesh.GetPoint(1)->fPos, {1, 0});
}

TEST(VectorLayer, BendsAlongACurveWhateverCameBefore) {
    VectorScene scene;
    MeshLayer& path = scene.AddLayer();
    M_Curve& curve = AddCurveThrough(path.fMesh, {{0, 0}, {0, 4}});
    MeshLayer& layer = scene.AddLayer();
    AddBox(layer, {5, 5}, 1, kRed);
    layer.SetFollowingCurve(&path, &curve, 1, true);
    layer.fMesh.GetPoint(0)->fAnimPos.SetValue(1, {5, 5});
    layer.fMesh.GetPoint(0)->fAnimPos.SetValue(2, {-20, 5});

    // Frame 2 moves a corner far away and so changes the box's extent. Back at frame 1 the result
    // must depend on that frame alone.
    for (const int frame : {1, 2, 1})
        scene.fDoc.SetCurFrame(frame);
    EXPECT_TRUE(layer.IsBendingWithCurve());
    // The box, one unit wide, ends at the path's end: its left side lies at y 3 and its right side
    // at y 4. Its height is centred on the path, so the lower corner lands 0.5 to the right.
    ExpectNear(layer.fMesh.GetPoint(0)->fPos, {0.5f, 3}, 0.02f);
    ExpectNear(layer.fMesh.GetPoint(2)->fPos, {-0.5f, 4}, 0.02f);

    layer.fMesh.Empty();
    AddLine(layer, {{0, 0}, {0, 1}}, 0.01f);  // No width at all.
    scene.fDoc.SetCurFrame(3);
    ExpectNear(layer.fMesh.GetPoint(0)->fPos, {0.5f, 4}, 0.02f);

    path.fMesh.Empty();
    ExpectNear(layer.BendPointWithCurve({7, 8}), {7, 8});
}

TEST(VectorLayer, ChainsEdgesIntoContours) {
    MeshLayer layer;
    M_Mesh& mesh = layer.fMesh;
    AddCurveThrough(mesh, {{0, 0}, {1, 1}, {2, 0}});
    AddCurveThrough(mesh, {{0, 0}, {1, -1}, {2, 0}});
    M_Shape& shape = *mesh.AddShape(std::make_unique<M_Shape>(0));
    // The edges, each a curve and a segment, are out of order on purpose. The chain goes out along
    // curve 0 and back along curve 1, which makes one contour with two reversed edges.
    shape.AddEdges(std::vector<ShapeEdge>{{0, 0}, {1, 1}, {0, 1}, {1, 0}});
    for (const auto& point : mesh.Points())
        point->fDeadEnd = false;

    const auto edges = CreateShapeEdgeList(shape, {});
    EXPECT_EQ(std::ranges::count(edges, true, &ShapeEdgeRecord::startsContour), 1);
    EXPECT_EQ(std::ranges::count(edges, true, &ShapeEdgeRecord::reversed), 2);
    EXPECT_TRUE(layer.IsShapeClosed(&shape));
    // The curves meet only by position, as their ends are separate points; a shift of 0.01 opens
    // the contour.
    mesh.GetPoint(0)->fPos.x = 0.01f;
    EXPECT_FALSE(layer.IsShapeClosed(&shape));

    mesh.Empty();
    AddSquare(mesh);
    mesh.SelectAll();
    EXPECT_EQ(layer.CreateShape({}), 0);
}

TEST(VectorLayer, ItsBodyHasItsShapeAndCarriesOnItsMotion) {
    VectorScene scene;
    MeshLayer& layer = scene.AddLayer();
    M_Shape& frame = AddBox(layer, {0, 0}, 4, kRed);
    AddSquare(layer.fMesh, {0.5f, 1}, 2);
    frame.AddEdges(std::vector<ShapeEdge>{{1, 0}, {1, 1}, {1, 2}, {1, 3}});
    layer.fTranslation.SetValue(10, {1, 0, 0});
    // Linear motion makes the speed the same at each frame, 0.1 units, which the expected velocity
    // relies on.
    layer.fTranslation.SetKeyInterp(0, INTERP_LINEAR, -1, -1);

    const std::unique_ptr<PhysicsWorld> world = PhysicsWorld::Make({0, 0});
    ASSERT_TRUE(world);
    int category = 1;
    int group = 1;
    layer.BuildPhysicsBodies(6, world.get(), category, group);
    ASSERT_TRUE(layer.fPhysicsBody);
    // Built for frame 6, the body starts where the layer was at frame 5: the box's middle, 2, plus
    // half of the shift of 1. The factor 5 turns layer units into those of the physics world.
    ExpectNear(layer.fPhysicsBody->Position(), QK_Vector2(2.5f, 2) * 5);
    // The hole, a quarter of the area and half a unit off centre, shifts the mass the other way.
    ExpectNear(layer.fPhysicsBody->CenterOfMass(), QK_Vector2(2.5f + 0.5f / 3, 2) * 5, 0.02f);
    ExpectNear(layer.fPhysicsBody->Velocity(), {0.1f * 5 * scene.fDoc.Fps(), 0}, 0.01f);
    // The world is destroyed before the scene, so the layer has to give up its body while the
    // world still exists.
    layer.ClearPhysicsBodies();
}

TEST(VectorLayer, GathersItsTextures) {
    const TempDir folder;
    MeshLayer layer;
    layer.SetFillTexture(folder.Write("art/paper.png", "paper").c_str());
    layer.SetLineTexture(folder.Path("art/gone.png").c_str());
    EXPECT_FALSE(layer.IsMissingMedia());
    EXPECT_TRUE(layer.ReferencesMediaOutsideDir(folder.Path("project").c_str()));

    // One file that cannot be copied makes the whole call answer false, yet the other is still
    // copied and its path made relative. The missing one keeps its full path.
    EXPECT_FALSE(layer.GatherMediaFiles(folder.Path().c_str(), nullptr));
    EXPECT_STREQ(layer.FillTexture(), "Images/paper.png");
    EXPECT_EQ(ReadWholeFile(folder.Path("Images/paper.png")), "paper");
    EXPECT_EQ(layer.LineTexture(), folder.Path("art/gone.png"));
}

}  // namespace
