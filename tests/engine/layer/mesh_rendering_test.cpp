/*
 * Draws mesh layers into a picture and checks the colours at chosen places, the number of inked
 * pixels or the largest difference between two pictures. The VectorArt fixture is both the test
 * and the scene, so its tests call Render for the final export, Draw for the edit view and At for
 * the result directly. A new drawing replaces the picture, so one that is needed later has to be
 * copied first. OpenGL tests create a GLContext before they draw, and read its pixels back into
 * the same picture. Brushes, quality flags and the OpenGL failure flag are global, and the fixture
 * puts them back so that tests do not affect each other.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/util/scope_guard.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/bone/bone_layer.h"
#include "engine/layer/vector/shape_buffer.h"
#include "engine/skeleton/skeleton.h"
#include "engine/story/plix_utils.h"
#include "engine/style/effects/ss_crayon.h"
#include "engine/style/effects/ss_gradient2.h"
#include "engine/style/m_brush.h"
#include "gfx/image/coverage_plane.h"
#include "gfx/image/pixel_loops.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"
#include "media/image/qk_image_io.h"
#include "tests/engine/support/mesh_fixtures.h"
#include "tests/engine/support/vector_scene.h"
#include "tests/gfx/support/gl_context.h"
#include "tests/gfx/support/test_images.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr rgb_color kRed = QK_ColorOps::Red;
constexpr rgb_color kBlue = QK_ColorOps::Blue;
constexpr rgb_color kBlack = QK_ColorOps::Black;
constexpr rgb_color kWhite = QK_ColorOps::White;

// The bases are built before the members, so `fLayer` can be taken from the scene's document. It
// is a reference to a layer which the document owns: a test that removes the layer has to keep or
// hand on what RemoveLayer returns.
class VectorArt : public testing::Test, public VectorScene {
protected:
    VectorArt() { QK_ImageIo::InitImageLoader(); }
    // The brush list outlives the test. Brushes left in it would be found by the next test,
    // although their pictures lay in this test's folder.
    ~VectorArt() override { VexoGlobals::BrushList.clear(); }

    /// Draws the layer through OpenGL, and says whether it asked for the view to draw in software instead.
    bool AsksForSoftware(XGraphics& g) {
        g.SetOpenGLMode(true);
        // The flag is cleared first, so that the answer comes from this draw alone, and reset when
        // it is read, so that later checks start from false.
        VexoGlobals::OpenGLDrawingFailed = false;
        Draw(g, fLayer, kDrawShapesOnly);
        return std::exchange(VexoGlobals::OpenGLDrawingFailed, false);
    }

    std::string WritePicture(const char* name, const QK_BaseImage& image) {
        // A failed save marks the test as failed but does not stop it; the path is returned either
        // way.
        EXPECT_EQ(QK_ImageIo::SaveImage(QK_Path(fFolder.Path(name)), &image, QK_ImageIo::Format_PNG, 100), kResultOk);
        return fFolder.Path(name);
    }

    /// A grainy dot: dark on white, or in its own colour on nothing.
    void InstallBrush(const char* name, rgb_color ink, rgb_color ground) {
        QK_BaseImage image = SolidImage(32, 32, ground);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // Grain in blocks of four pixels: along a row of blocks one in five keeps the
                // ground. The block at (16, 16) gives 4 * 7 + 4 * 3 = 40, a multiple of 5, and
                // stays bare; the one at (20, 16) gives 47 and is inked.
                if (std::hypot(x - 15.5, y - 15.5) < 14 && (x / 4 * 7 + y / 4 * 3) % 5 != 0)
                    image.Row32(y)[x] = Pixel32::FromWord(PackPixel32(ink));
            }
        }
        // The brush is loaded from its file, whose name is the one that tests put into fBrushName.
        VexoGlobals::BrushList.emplace_back(std::make_unique<M_Brush>())->Load(WritePicture(name, image).c_str());
    }

    const QK_BaseImage& Show(bool rendered) { return rendered ? Render() : Draw(fLayer, kDrawShapesOnly); }

    // Turns on the quality flags except the one that greys what is not selected, since nothing is
    // selected in most places where colours are compared; the old flags return with the end of the
    // test.
    const ScopedValue<int> fQuality{VexoGlobals::QualityFlags, ~LDQ_GRAY_UNSELECTED};
    TempDir fFolder;
    MeshLayer& fLayer = AddLayer();
};

/// What the edit view and the final render have in common.
class VectorArtEitherWay : public VectorArt, public testing::WithParamInterface<bool> {
protected:
    // Hides the base's Show(bool), so these tests cannot pick one way by mistake.
    const QK_BaseImage& Show() { return VectorArt::Show(GetParam()); }
};
// Bool() yields false and true, so each TEST_P runs once through Draw and once through Render.
INSTANTIATE_TEST_SUITE_P(Rendered, VectorArtEitherWay, testing::Bool());

TEST_P(VectorArtEitherWay, FillsThenStrokesInTheInheritedColors) {
    M_Style first;
    M_Style second;
    first.fFillCol.SetValue(0, kRed);
    second.fFillCol.SetValue(0, rgb_color{0, 0, 255, 128});
    M_Shape& shape = AddDisc(fLayer, {}, 0.5f, QK_ColorOps::Green, 0.05f);
    // While the shape defines its own fill colour, neither inherited style may show.
    shape.fMyStyle.fDefineFillCol = shape.fMyStyle.fDefineLineWidth = true;
    shape.fInheritedStyle = &first;
    shape.fInheritedStyle2 = &second;
    Show();
    EXPECT_EQ(At(0, 0), QK_ColorOps::Green);

    // Now the inherited colours apply, and the second style wins over the first: blue at opacity
    // 128 over white paper leaves 127 in red and green, with no trace of the first style's red.
    shape.fMyStyle.fDefineFillCol = false;
    fLayer.fTranslation.SetValue(0, {0.25f, 0, 0});
    Show();
    EXPECT_EQ(At(0.25f, 0), (rgb_color{127, 127, 255, 255}));
    // The disc now ends at x 0.75 and its stroke reaches 0.05 further, to 0.8; the two places lie
    // just within and just beyond that.
    EXPECT_EQ(At(0.785f, 0), kBlack);
    EXPECT_EQ(At(0.815f, 0), kWhite);

    fLayer.SetFillAndStrokeDisplay(kShowStrokesOnly);
    Show();
    EXPECT_EQ(At(0.25f, 0), kWhite);
    // Beyond the disc's edge at 0.75 there was only stroke, so with fills alone the paper shows.
    fLayer.SetFillAndStrokeDisplay(kShowFillsOnly);
    Show();
    EXPECT_EQ(At(0.785f, 0), kWhite);
}

TEST_P(VectorArtEitherWay, StrokesTaperScaleAndEndWhereTheCurveSays) {
    M_Shape& line = AddLine(fLayer, {{-0.8f, 0}, {0, 0}, {0.8f, 0}}, 0.1f);
    M_Curve& curve = *fLayer.fMesh.GetCurve(0);
    Show();
    // The line ends at 0.8 and the round cap adds its half width of 0.1, up to 0.9. Without caps
    // the same place is bare.
    EXPECT_EQ(At(0.87f, 0), kBlack) << "round cap";
    line.fMyStyle.fLineCaps = M_Style::kNoCaps;
    curve.GetPoint(0)->fWidth.SetValue(0, 0.2f);
    Show();
    EXPECT_EQ(At(0.87f, 0), kWhite);
    // The first point's width is now 0.1 * 0.2 = 0.02 to either side, so 0.06 is off the line
    // there. Past the middle point the full 0.1 still covers 0.08.
    EXPECT_EQ(At(-0.78f, 0.06f), kWhite);
    EXPECT_EQ(At(0.5f, 0.08f), kBlack);

    // At half size, x 0.25 is the former 0.5. The width shrinks along with the layer to 0.05,
    // which misses 0.08; with compensation off it stays 0.1 and covers it.
    fLayer.fScale.SetValue(0, {0.5f, 0.5f, 1});
    Show();
    EXPECT_EQ(At(0.25f, 0.08f), kWhite);
    fLayer.SetScaleCompensation(false);
    Show();
    EXPECT_EQ(At(0.25f, 0.08f), kBlack);

    fLayer.fScale.SetValue(0, {1, 1, 1});
    line.fMyStyle.fLineCaps = M_Style::kRoundCaps;
    // Three quarters along the line of length 1.6 from -0.8 is x 0.4.
    curve.fStartPercent.SetValue(0, 0.75f);
    Show();
    EXPECT_EQ(At(0.1f, 0), kWhite);
    EXPECT_EQ(At(0.43f, 0), kBlack) << "the cap moves with the start";
    // Start and end now coincide, and an empty stretch must not leave even its two round caps.
    curve.fEndPercent.SetValue(0, 0.75f);
    Show();
    EXPECT_EQ(CountInked(), 0);
}

TEST_P(VectorArtEitherWay, BrushesTakeTheLineColorUnlessTheyHaveTheirOwn) {
    // The brush has blue ink on a transparent ground, so any red has to come from the line colour.
    InstallBrush("Own.png", kBlue, {});
    M_Shape& line = AddLine(fLayer, {{-0.8f, 0}, {0.8f, 0}}, 0.1f);
    line.fMyStyle.fBrushName = "Own.png";
    line.fMyStyle.fLineCol.SetValue(0, kRed);
    Show();
    // Grain leaves the paper showing in part, so the channels are compared with a margin instead
    // of testing an exact colour.
    EXPECT_GT(At(0, 0).r, At(0, 0).b + 100);
    line.fMyStyle.fBrushTint = false;
    Show();
    EXPECT_GT(At(0, 0).b, At(0, 0).r + 100);
}

TEST_P(VectorArtEitherWay, PointColorsBlendAcrossTheFill) {
    AddBox(fLayer, {-0.5f, -0.5f}, 1, QK_ColorOps::Green);
    for (const auto& point : fLayer.fMesh.Points()) {
        point->fColored = true;
        // The points' colours have to replace the green fill: the left side turns red and the
        // right side blue.
        point->fColor.SetValue(0, point->fPos.x < 0 ? kRed : kBlue);
    }
    Show();
    EXPECT_GT(At(-0.45f, 0).r, At(0.45f, 0).r + 100);
    // The box ends at 0.5, and the blend must not spill over its edge.
    EXPECT_EQ(At(0.6f, 0), kWhite);
}

TEST_P(VectorArtEitherWay, SurvivesWildNoiseSettings) {
    AddDisc(fLayer, {}, 0.5f, kRed);
    QK_BaseImage smooth;
    // Copied, because the next Show draws into the same picture.
    smooth.CopyFrom(Show());
    fLayer.fNoisyShapes = fLayer.fNoisyLines = fLayer.fAnimatedNoise = fLayer.fExtraSketchy = true;
    // An interval of zero must still give noise, which the comparison with the smooth disc shows.
    fLayer.fNoiseInterval = 0;
    EXPECT_GT(MaxDifference(Show(), smooth), 100);
    fLayer.fNoiseScale = 0;
    // Zero scale and the largest possible number of extra lines have no expected look; the test
    // passes if this Show comes back.
    fLayer.fExtraLines = INT_MAX;
    Show();
}

TEST_F(VectorArt, PaintingCoverageEqualsItsThreeSteps) {
    const rgb_color color{200, 90, 40, 150};
    const QK_BaseImage coverage = RandomImage(61, 40);
    // The same seed gives both targets the same pixels, so any difference comes from the painting.
    const QK_BaseImage fused = RandomImage(50, 50, 2);
    const QK_BaseImage stepwise = RandomImage(50, 50, 2);
    // At (-3, 15) the 61 by 40 coverage hangs over the left, right and lower edges of the 50 by 50
    // target, so clipping is compared too. This call has to come first, as the steps below change
    // `coverage` itself.
    BlitCoverage(coverage, color, fused, -3, 15);
    QK_ImageOps::ConvertRedToAlpha(coverage, color);
    QK_ImageOps::RescaleAlpha(coverage, 0, 255, color.a);
    QK_ImageOps::BlitAlpha(coverage, stepwise, -3, 15, true);
    EXPECT_EQ(MaxDifference(fused, stepwise), 0);
}

TEST_F(VectorArt, AShapesPlaneLaysItsCoverageAsItsBufferWould) {
    const rgb_color color{200, 90, 40, 150};
    QK_BaseImage plane(61, 40, 8);
    const QK_BaseImage noise = RandomImage(61, 40, 3);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 61; ++x)
            plane.RowPtr(y)[x] = noise.Row32(y)[x].g;
    }
    QK_BaseImage buffer(61, 40);
    // Merged into a fresh buffer, the plane's values take the form that BlitCoverage reads.
    // Painting from the buffer and from the plane must then agree to the last bit, also where the
    // target clips them.
    MergeCoveragePlane(plane, buffer, 0, 0);
    const QK_BaseImage fromBuffer = RandomImage(50, 50, 2);
    const QK_BaseImage fromPlane = RandomImage(50, 50, 2);
    BlitCoverage(buffer, color, fromBuffer, -3, 15);
    BlitCoveragePlane(plane, color, fromPlane, -3, 15);
    EXPECT_EQ(MaxDifference(fromBuffer, fromPlane), 0);
}

TEST_F(VectorArt, NeighboringFillsShowNoSeam) {
    M_Mesh& mesh = fLayer.fMesh;
    AddCurveThrough(mesh, {{-0.1f, 0.7f}, {-0.7f, 0}, {0.1f, -0.7f}, {0.7f, 0}}, true);
    AddCurveThrough(mesh, {{-0.1f, 0.7f}, {0.1f, -0.7f}});
    // The dividing line's ends, points 4 and 5, are joined to the outline's points 0 and 2. The
    // higher index goes first, so that index 4 still names the same point for the second weld.
    mesh.WeldPoints(5, 2, 0);
    mesh.WeldPoints(4, 0, 0);
    for (const int segment : {0, 2}) {
        M_Shape& half = *mesh.AddShape(std::make_unique<M_Shape>(0));
        // Each half takes two segments of the outline and shares the dividing line, curve 1, with
        // the other.
        half.fMyStyle.fFillCol.SetValue(0, kBlack);
        half.AddEdges(std::vector<ShapeEdge>{{0, segment}, {0, segment + 1}, {1, 0}});
    }
    mesh.EvaluateDeadEnds(false);
    Render();
    // At this height the dividing line runs through x -0.02, inside the sweep. Were each half to
    // cover a pixel there by half and be laid over the paper in turn, a quarter of the white would
    // remain as a seam.
    for (float x = -0.2f; x < 0.2f; x += 0.01f)
        EXPECT_EQ(At(x, 0.13f), kBlack) << x;
}

TEST_F(VectorArt, TexturesAndEffectsStayWithTheirShapeAndRepeat) {
    AddBox(fLayer, {-0.8f, -0.3f}, 0.5f, kRed).fMyStyle.SetShadow(kPiF, 0.05f, 0, kBlack);
    AddBox(fLayer, {0.2f, -0.3f}, 0.5f, kBlue);
    Render();
    // The shadow falls to the right of the first box, past its edge at -0.3. The same distance
    // beyond the second box's edge at 0.7 the paper must stay bare, as that shape has no shadow.
    EXPECT_EQ(At(-0.25f, 0), kBlack);
    EXPECT_EQ(At(0.75f, 0), kWhite);

    fLayer.SetFillTexture(WritePicture("paper.png", SolidImage(8, 8, {128, 0, 0, 255})).c_str());
    Render();
    // The texture's red of 128 acts as the fill's opacity: half of the blue over white gives 127
    // in red and green, and no red is painted.
    EXPECT_EQ(At(0.5f, 0), (rgb_color{127, 127, 255, 255}));
    fLayer.SetFillTexture(WritePicture("grain.png", RandomImage(16, 16)).c_str());
    QK_BaseImage first;
    first.CopyFrom(Render());
    // A random texture has to land in the same place on each render, or still frames would
    // flicker.
    EXPECT_EQ(MaxDifference(Render(), first), 0);

    // This option turns off the shadow and the texture together, leaving the plain fill.
    fOptions.fShapeEffects = false;
    Render();
    EXPECT_EQ(At(-0.25f, 0), kWhite);
    EXPECT_EQ(At(0.5f, 0), kBlue);
}

TEST_F(VectorArt, OpaqueShapesLookTheSameWhenDrawnDirectly) {
    AddDisc(fLayer, {}, 0.5f, kRed, 0.03f);
    // With a half transparent disc over an opaque one, the comparison covers both kinds of fill
    // where they overlap.
    AddDisc(fLayer, {0.3f, 0}, 0.5f, {0, 0, 255, 128}, 0.03f);
    QK_BaseImage buffered;
    buffered.CopyFrom(Render());

    fOptions.fAuxGraphics = new XGraphics;  // The job deletes it.
    // The direct route draws into the same picture with the same smoothing and curve tolerance as
    // the buffered one, so only rounding may differ: at most 4 levels.
    fOptions.fAuxGraphics->AttachToImage(fPicture);
    fOptions.fAuxGraphics->SetSmoothing(true);
    fOptions.fAuxGraphics->EnableExternalRaster(true);
    fOptions.fAuxGraphics->SetBezierTolerance(fOptions.BezierTolerance());
    EXPECT_LE(MaxDifference(Render(), buffered), 4);
}

TEST_F(VectorArt, EditModesShowTheirOwnParts) {
    M_Shape& shape = AddBox(fLayer, {-0.5f, -0.5f}, 1, kRed);
    fDoc.SetSelLayer(&fLayer);
    Draw(fLayer, kDrawNothing);
    EXPECT_EQ(CountInked(), 0);
    Draw(fLayer, kDrawCurrent);
    EXPECT_EQ(At(0.3f, 0.3f), kRed);

    Draw(fLayer, kDrawOverlay);
    EXPECT_EQ(At(0.3f, 0.3f), kWhite);
    // The overlay leaves the fill out. During playback it shows fewer marks than while editing,
    // but more than 300 pixels must remain.
    const int withMarkers = CountInked();
    Draw(fLayer, kDrawOverlay, VexoDrawStatus::kPlaying);
    EXPECT_GT(CountInked(), 300);
    EXPECT_LT(CountInked(), withMarkers);

    shape.fMyStyle.fFillEffect = std::make_unique<SS_Gradient2>();
    Draw(fLayer, kDrawCurrent);
    EXPECT_NE(At(0.3f, 0.3f), kRed);
    // While something is dragged, the effect gives way to the plain fill colour.
    Draw(fLayer, kDrawCurrent, VexoDrawStatus::kDragging);
    EXPECT_EQ(At(0.3f, 0.3f), kRed);

    // Selecting a hidden shape must not bring it back.
    shape.fHidden = shape.fSelected = true;
    Draw(fLayer, kDrawCurrent);
    EXPECT_EQ(CountInked(), 0);
}

// OpenGL fills a concave shape by cutting it into triangles, at a cost that grows with the crossings of its edges, as
// their square for a scribble: one of half a million points held the view for minutes at its first redraw. A shape of
// many edges is left to software, which fills it in one pass.
TEST_F(VectorArt, AConcaveShapeOfManyEdgesIsLeftToSoftware) {
    std::vector<QK_Vector2> star;
    for (int corner = 0; corner < 1200; ++corner) {
        // The radius alternates between corners, which makes a concave star of 600 points and 1200
        // edges.
        const float radius = corner % 2 ? 0.4f : 0.8f;
        const float angle = 2 * kPiF * corner / 1200;
        star.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    M_Shape& shape = AddShapeOver(fLayer.fMesh, AddCurveThrough(fLayer.fMesh, star, true));
    shape.fMyStyle.fFillCol.SetValue(0, kRed);
    const GLContext context(200, 200);
    XGraphics g;
    EXPECT_TRUE(AsksForSoftware(g));
    context.ReadPixels(fPicture);
    // The shape was not merely reported but also left undrawn by OpenGL; the software drawing
    // below then fills it.
    EXPECT_EQ(At(0, 0), kWhite);
    Draw(fLayer, kDrawShapesOnly);
    EXPECT_EQ(At(0, 0), kRed);
}

TEST_F(VectorArt, OnlyAPanelShapeStaysWithOpenGL) {
    InstallBrush("Grain.png", kBlack, kWhite);
    const GLContext context(200, 200);
    XGraphics g;
    // An ordinary mesh layer asks for software even while it has no shapes. The call also leaves
    // `g` in OpenGL mode for the panel below.
    EXPECT_TRUE(AsksForSoftware(g));

    // The layer is kept alive here because `fLayer` still refers to it.
    const std::unique_ptr<VexoLayer> plain = fDoc.RemoveLayer(&fLayer);
    fDoc.AddLayer(VexoLayer::CreateLayer(LT_SWITCH));
    auto& mask = static_cast<MeshLayer&>(*PlixUtils::PanelMaskLayer(PlixUtils::GetPanel(PlixUtils::AddPage(&fDoc), 0)));
    mask.fMesh.Empty();
    M_Shape& shape = AddDisc(mask, {}, 0.7f, kRed, 0.1f);
    // The disc's rightmost point is pulled in past the centre, which cuts a notch into the right
    // side and makes the shape concave.
    mask.fMesh.GetPoint(0)->SetPos({-0.2f, 0}, 0);
    shape.fMyStyle.fLineCol.SetValue(0, kBlue);
    shape.fMyStyle.fBrushName = "Grain.png";
    Draw(g, mask, kDrawShapesOnly);
    context.ReadPixels(fPicture);
    // AsksForSoftware left the flag false, so it could only have been raised by the panel's draw.
    EXPECT_FALSE(VexoGlobals::OpenGLDrawingFailed);
    EXPECT_EQ(At(-0.45f, 0), kRed);
    EXPECT_EQ(At(0.35f, 0), kWhite) << "the notch of a concave shape";
    EXPECT_GT(At(-0.7f, 0).b, At(-0.7f, 0).r + 100);
}

TEST_F(VectorArt, ShapesTheMaskWithoutItsLines) {
    AddDisc(fLayer, {}, 0.5f, kRed, 0.05f);
    fLayer.SetMaskingMode(MM_ADD_MASK);
    fLayer.fExcludeLinesFromMask = true;
    auto& group = AddLayer<GroupLayer>();
    group.SetGroupMask(GROUP_MASK_HIDE_ALL);
    // Ownership moves from the document to the group, so `fLayer` stays valid. The disc is added
    // first and serves as the mask for the box, which covers x from 0 to 2.
    group.AddLayer(fDoc.RemoveLayer(&fLayer), true);
    AddBox(static_cast<MeshLayer&>(*group.AddLayer(std::make_unique<MeshLayer>(), true)), {0, -1}, 2, kBlue);

    for (const bool rendered : {false, true}) {
        rendered ? Render() : Draw(group, kDrawShapesOnly);
        // Left of the box the mask shows its own red fill, and right of x 0 the box shows within
        // the mask. The stroke begins at 0.45 and is not part of the mask, so at 0.48 the line
        // stays black instead of being covered in blue. Beyond the disc the box is hidden.
        EXPECT_EQ(At(-0.2f, 0), kRed);
        EXPECT_EQ(At(0.2f, 0), kBlue);
        EXPECT_EQ(At(0.48f, 0), kBlack);
        EXPECT_EQ(At(0.7f, 0), kWhite);
    }
}

TEST_F(VectorArt, TryingOutBonesLeavesThePointsAtRest) {
    auto& rig = AddLayer<BoneLayer>();
    rig.AddLayer(fDoc.RemoveLayer(&fLayer), true);
    M_Bone& bone = *rig.Skeleton()->AddBone(0);
    bone.fAnimAngle.SetValue(0, 0);
    AddBox(fLayer, {0.2f, 0.2f}, 0.4f, kRed);
    fDoc.Refresh();

    fDoc.fCurrentToolName = "QK_ManipulateBones";
    // The angle is set directly, without a key, and the matrix is updated by hand. The half turn
    // is therefore known to the bone but not yet to the layer's points.
    bone.fAngle = kPiF;
    rig.Skeleton()->UpdateBoneMatrix();
    XGraphics g;
    g.AttachToImage(fPicture);
    g.SetViewMode(VIEW_MODE_VECTOR);
    g.BeginDraw();
    VexoLayerDrawMode mode{kDrawShapesOnly};
    fLayer.DrawMe(&fDoc, &g, nullptr, &mode, &rig, nullptr, nullptr);
    // The half turn shows the box, from 0.2 to 0.6, at the opposite side of the origin, while the
    // mesh keeps its point at (0.2, 0.2). Bending the stored points would add the turn again at
    // the next draw.
    EXPECT_EQ(At(-0.4f, -0.4f), kRed);
    EXPECT_EQ(fLayer.fMesh.GetPoint(0)->fPos, QK_Vector2(0.2f, 0.2f));
}

// A render style's crayon strokes, when not kept steady, are seeded by the place of the shape's layer in the document.
// After two layers change places, each draws as it would had the document been made in the new order, not with the
// strokes of its old place.
TEST_F(VectorArt, RandomStrokesFollowTheLayersNewPlaceInTheDocument) {
    InstallBrush(SS_Crayon::kBrushName, kBlack, kWhite);
    // Red and blue keep their places in the picture whatever the order; only their order in the
    // document changes. The returned pair is always red first.
    const auto addLayers = [](VectorScene& scene, bool redFirst) {
        VexoRenderStyle& style = *scene.fDoc.GlobalRenderStyle();
        style.fFillStyle = RS_FILL_CRAYON;
        // Steady strokes would not depend on the layer's place, and the test would show nothing.
        style.fMinimizeRandomness = false;
        MeshLayer& first = scene.AddLayer();
        MeshLayer& second = scene.AddLayer();
        MeshLayer& red = redFirst ? first : second;
        MeshLayer& blue = redFirst ? second : first;
        AddBox(red, {-0.9f, -0.4f}, 0.8f, kRed);
        AddBox(blue, {0.1f, -0.4f}, 0.8f, kBlue);
        return std::pair(&red, &blue);
    };
    VectorScene blueFirst;
    addLayers(blueFirst, false);
    VectorScene moved;
    const auto [red, blue] = addLayers(moved, true);
    QK_BaseImage before;
    before.CopyFrom(moved.Render());
    static_cast<GroupLayer&>(*moved.fDoc.LayerByAbsoluteID(VexoDoc::kRootGroupID)).SwapLayer(red, blue);
    // Makes sure that the swap took place before pictures are compared.
    ASSERT_EQ(moved.fDoc.LayerAbsoluteID(red), 1);

    EXPECT_GT(MaxDifference(moved.Render(), before), 10) << "the strokes did not change with the places";
    // `moved.fPicture` still holds the render of the line above. It has to match, pixel for pixel,
    // a document that was made in the new order.
    EXPECT_EQ(MaxDifference(moved.fPicture, blueFirst.Render()), 0);
}

TEST_F(VectorArt, EachRenderStyleHasItsOwnSteadyLook) {
    InstallBrush(SS_Crayon::kBrushName, kBlack, kWhite);
    fDoc.SetShape(486, 486);
    fDoc.SetBackCol({190, 200, 190, 255});
    fPicture.Initialize(486, 486, 32);
    M_Shape& shape = AddDisc(fLayer, {-0.2f, 0.1f}, 0.6f, {230, 90, 40, 255});
    shape.fMyStyle.fLineCol.SetValue(0, kBlue);
    AddDisc(fLayer, {0.3f, -0.2f}, 0.5f, {60, 120, 220, 255});

    std::vector<QK_BaseImage> looks;
    // The fill styles come first, with the plain line, then the line styles with the plain fill.
    // Index RS_FILL_CHALK + 1 gives fill style 0 and line style 1, so the pair of plain styles
    // occurs once, at index 0.
    for (int index = 0; index <= int{RS_FILL_CHALK} + RS_LINE_CHALK; ++index) {
        VexoRenderStyle& style = *fDoc.GlobalRenderStyle();
        style.fFillStyle = VexoFillRenderStyle(index <= RS_FILL_CHALK ? index : 0);
        style.fLineStyle = VexoLineRenderStyle(std::max(0, index - RS_FILL_CHALK));
        fDoc.SetCurFrame(1);
        Render();
        for (const QK_BaseImage& other : looks)
            EXPECT_GT(MaxDifference(fPicture, other), 10) << index;
        // Stored only after the comparison, or the look would be compared with itself.
        looks.emplace_back().CopyFrom(fPicture);
        DumpImage(fPicture, "render_style_" + std::to_string(index));

        fDoc.SetCurFrame(9);
        // Another frame must give the same strokes, or a still shape would flicker in the film.
        EXPECT_EQ(MaxDifference(Render(), looks.back()), 0) << index;
        // Drawing in a style without an ordinary fill must not change the shape's own setting.
        EXPECT_TRUE(shape.fHasFill);
    }
}

TEST_F(VectorArt, ContactSheet) {
    InstallBrush("Grain.png", kBlack, kWhite);
    InstallBrush("Own.png", {40, 160, 60, 255}, {});
    // Twice as wide as high, the view shows x from -2 to 2 and y from -1 to 1.
    fDoc.SetShape(800, 400);
    fPicture.Initialize(800, 400, 32);
    // Draws a wavy line at height `y` in the left part of the sheet. Calls add curves 0 to 4 in
    // order, and the lines below refer to them by those numbers.
    const auto wave = [&](float y, float width) -> M_Shape& {
        return AddLine(fLayer, {{-1.9f, y}, {-1.5f, y + 0.15f}, {-1.1f, y - 0.1f}, {-0.6f, y + 0.1f}}, width);
    };
    wave(0.75f, 0.04f);
    fLayer.fMesh.GetPoint(0)->fWidth.SetValue(0, 0.1f);
    wave(0.4f, 0.04f).fMyStyle.fBrushName = "Grain.png";
    M_Style& ownColors = wave(0.05f, 0.05f).fMyStyle;
    ownColors.fBrushName = "Own.png";
    ownColors.fBrushTint = false;
    ownColors.fBrushSpacing = 1;
    wave(-0.3f, 0.03f);
    fLayer.fMesh.GetCurve(3)->fEndPercent.SetValue(0, 0.6f);
    wave(-0.7f, 0.006f);
    // The profile curve, around y 5, lies outside the view, so it shapes the last wave without
    // being seen itself.
    M_Curve& zigzag = AddCurveThrough(fLayer.fMesh, {{0, 5}, {0.25f, 5.4f}, {0.75f, 4.6f}, {1, 5}});
    fLayer.fMesh.GetCurve(4)->SetProfileCurve(nullptr, &zigzag, &fDoc);
    AddDisc(fLayer, {0, 0.5f}, 0.35f, {240, 200, 60, 255}).fMyStyle.SetShading(-0.8f, 0.04f, 0.02f, {0, 0, 0, 128});
    AddDisc(fLayer, {0, -0.45f}, 0.35f, kRed, 0.03f).fMyStyle.fFillEffect = std::make_unique<SS_Gradient2>();

    auto& rig = AddLayer<BoneLayer>();
    rig.fTranslation.SetValue(0, {0.6f, -0.5f, 0});
    for (int id = 0; id < 2; ++id) {
        M_Bone& bone = *rig.Skeleton()->AddBone(0);
        // The first bone gets parent -1, which is none; the second hangs on bone 0 and starts at
        // its end, 0.6 along.
        bone.fParent = id - 1;
        bone.fLength = 0.6f;
        bone.fAnimPos.SetValue(0, {0.6f * float(id), 0});
        bone.fAnimAngle.SetValue(0, 0);
        bone.fAnimAngle.SetValue(1, 0.3f + 0.9f * float(id));
    }
    auto& arm = static_cast<MeshLayer&>(*rig.AddLayer(std::make_unique<MeshLayer>(), true));
    AddDisc(arm, {0.6f, 0}, 0.6f, {120, 170, 240, 255});
    // Flattens the disc to a quarter of its height, which makes a limb that stretches over both
    // bones.
    for (const auto& point : arm.fMesh.Points())
        point->SetPos({point->fPos.x, point->fPos.y / 4}, 0);

    fDoc.SetCurFrame(1);
    DumpImage(Draw(fLayer, kDrawShapesOnly), "vector_drawn");
    const int drawn = CountInked();
    DumpImage(Render(), "vector_rendered");
    // The elbow is near (1.17, -0.32) and the forearm points almost straight up, at 0.3 + 1.2 =
    // 1.5 radians, so it passes this place. Unbent, the arm would stay around y -0.5 and miss it.
    EXPECT_NE(At(1.2f, 0.1f), kWhite) << "the forearm points up";
    // The first picture showed `fLayer` alone, so the arm is hidden before the inked pixels are
    // compared. Drawn and rendered edges differ slightly, hence the margin of an eighth.
    rig.SetVisible(false);
    Render();
    EXPECT_NEAR(CountInked(), drawn, drawn / 8);
}

TEST_F(VectorArt, AnSVGLooksAsAnotherRendererDrawsIt) {
    // The drawing brings together curves, arcs, a stroke, a half transparent fill, a moved and
    // turned group with its own opacity, and a hole made by the even-odd rule.
    const std::string svg =
        fFolder.Write("art.svg", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="400">
<rect width="400" height="400" fill="#eeeedd"/>
<path d="M40 160 C40 20 180 20 180 160 Q110 100 40 160 Z" fill="#d04020" stroke="#000" stroke-width="4"/>
<path d="M230 120 a70 50 20 1 1 130 10 Z" fill="#2060c0" fill-opacity="0.5"/>
<g transform="translate(110 290) rotate(30)" opacity="0.6"><rect x="-60" y="-40" width="120" height="80" fill="#008040"/></g>
<path d="M220 290 a70 70 0 1 0 140 0 a70 70 0 1 0 -140 0 Z M260 290 a30 30 0 1 0 60 0 a30 30 0 1 0 -60 0 Z" fill-rule="evenodd"/>
</svg>)svg");
    const std::string png = fFolder.Path("art.png");
    // Needs rsvg-convert on the path: without it the test fails here rather than being skipped.
    ASSERT_EQ(std::system(("rsvg-convert -o " + png + " " + svg).c_str()), 0);
    QK_BaseImage expected;
    ASSERT_EQ(QK_ImageIo::LoadImage(QK_Path(png), &expected, 0, true), kResultOk);

    fDoc.SetShape(400, 400);
    fPicture.Initialize(400, 400, 32);
    fDoc.SetSelLayer(&fLayer);
    ASSERT_TRUE(fDoc.ImportSVG(svg.c_str(), true, nullptr, false, true, nullptr, false));
    // The import adds one layer beside the fixture's empty one.
    EXPECT_EQ(fDoc.CountLayers(), 2);
    EXPECT_TRUE(fDoc.IsDirty());
    DumpImage(Render(), "svg_ours");
    DumpImage(expected, "svg_expected");
    int different = 0;
    ForEachPixelPair<Pixel32, Pixel32>(Overlap(expected, fPicture), [&](Pixel32 a, Pixel32 b) {
        // A pixel counts as different when its worst channel is off by more than 40, which lets
        // smoothed edges vary. Up to one pixel in a hundred, 1600 here, may do so.
        different += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 40;
    });
    EXPECT_LT(different, 400 * 400 / 100);
}

}  // namespace
