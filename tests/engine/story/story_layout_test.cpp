/*
 * Checks the geometry of a page: cutting panels, fitting content and panel to each other, snapping
 * to a grid, spreading layers in depth and keying points under bones. The tests place simple
 * boxes, run one operation and compare the resulting bounds, measured either on the page or inside
 * the panel. Many operations work on the selection and depend on the global view mode, so both are
 * set before the call. Expected numbers follow from a panel that reaches from -1 to 1 across and
 * from -0.75 to 0.75 upwards.
 */
#include "engine/draw/x_graphics.h"
#include "engine/engine_host.h"
#include "engine/layer/image/image_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/skeleton/skeleton.h"
#include "engine/story/grid_snapping.h"
#include "engine/story/point_keying.h"
#include "story_fixture.h"

namespace {

class StoryLayout : public StoryTest {
protected:
    /// Where the shape of one of the page's panels lies on the page.
    QK_BBox OnPage(int panel) {
        // Brings the document up to date with values set directly on its channels before the
        // bounds are measured.
        fDoc->Refresh();
        return PlixUtils::LayerBoundsWithTransformNoCamera(PlixUtils::GetPanel(fPage, panel), 0);
    }

    QK_BBox InPanel(VexoLayer* layer) { return PlixUtils::LayerBoundsWithinPanelTransform(layer, 0); }
};

TEST_F(StoryLayout, ACutLeavesTwoPanelsAGapApart) {
    PlixUtils::PanelMesh(fPanel)->GetShape(0)->fMyStyle.fLineWidth = 0.125f;
    fPanel->fTranslation.SetValue(0, {1, 0, 0});
    // Doubled and moved by 1, the panel covers -1 to 3 across and -1.5 to 1.5 upwards. A cut at x
    // = 1 with a gap of 0.1 takes 0.05 from each side, hence the edges 0.95 and 1.05.
    fPanel->fScale.SetValue(0, {2, 2, 1});
    fDoc->SetSelLayer(fPanel);
    EXPECT_TRUE(PlixUtils::SplitsPanels(fPage, {1, -5}, {1, 5}, 0.1f));
    PlixUtils::SplitPanels(fPage, {1, -5}, {1, 5}, 0.1f);

    ASSERT_EQ(PlixUtils::CountPanels(fPage), 2);
    EXPECT_THAT(OnPage(0), Spans(1.05, -1.5, 3, 1.5));
    EXPECT_THAT(OnPage(1), Spans(-1, -1.5, 0.95, 1.5));
    for (VexoLayer* half : PlixUtils::Panels(fPage)) {
        const M_Mesh& mesh = *PlixUtils::PanelMesh(half);
        ASSERT_EQ(mesh.GetNumShapes(), 1);
        EXPECT_EQ(mesh.GetShape(0)->GetNumEdges(), 4);
        EXPECT_EQ(mesh.GetShape(0)->fMyStyle.fLineWidth, 0.125f);
        EXPECT_EQ(half->Origin(), PlixUtils::PanelBounds(half).Center2D());
    }

    // Both halves are selected, and the line is taken as the camera shows it.
    VexoGlobals::PlixViewMode = PLIX_VIEW_CAMERA;
    // One line crosses both halves and makes four panels. The lower piece ends half a gap below
    // the line: 0.5 - 0.1 = 0.4.
    PlixUtils::SplitPanels(fPage, {-5, 0.5f}, {5, 0.5f}, 0.2f);
    ASSERT_EQ(PlixUtils::CountPanels(fPage), 4);
    EXPECT_THAT(OnPage(0), Spans(1.05, -1.5, 3, 0.4));
}

TEST_F(StoryLayout, SomeCutsLeaveThePanelWhole) {
    // Counts reports of locked layers. Each cutAt both asks and cuts, yet the locked case must add
    // just one report in total.
    struct Host : EngineHost {
        void ReportLockedLayer(VexoLayer&) override { ++fReports; }
        int fReports = 0;
    } host;
    const ScopedEngineHost installed(host);
    const auto cutAt = [this](float x, float bottom = -5) {
        EXPECT_FALSE(PlixUtils::SplitsPanels(fPage, {x, bottom}, {x, 5}, 0.1f)) << x;
        PlixUtils::SplitPanels(fPage, {x, bottom}, {x, 5}, 0.1f);
    };

    cutAt(0);  // Not selected.
    fDoc->SetSelLayer(fPanel);
    // The panel ends at x = 1, so this line misses it. The next one starts at y = 1, above the top
    // edge at 0.75.
    cutAt(2);
    cutAt(0, 1);
    cutAt(0.99f);  // Nothing would be left beyond the gap.
    fPanel->SetLocked(true);
    cutAt(0);
    fPanel->SetLocked(false);
    // A smooth corner makes the outline curved, and such a panel is not cut either.
    PlixUtils::PanelMesh(fPanel)->GetPoint(2)->SetCurvature(SMOOTH, 0);
    cutAt(0);
    EXPECT_EQ(PlixUtils::CountPanels(fPage), 1);
    EXPECT_EQ(host.fReports, 1);
}

TEST_F(StoryLayout, ContentAndPanelAreFittedToEachOther) {
    PlixUtils::PanelMesh(fPanel)->GetShape(0)->fMyStyle.fLineWidth = 0;
    // A layer without any shape gives nothing to fit to, so both calls must leave the document
    // text untouched.
    VexoLayer* empty = NewLayer(*fDoc, LT_VECTOR, "Empty", fPanel);
    fDoc->SetSelLayer(empty);
    const std::string before = DocumentText(*fDoc);
    PlixUtils::FitContentToPanel(fPanel, 0, false);
    PlixUtils::FitPanelToSelection(fPanel);
    EXPECT_EQ(DocumentText(*fDoc), before);

    VexoLayer* left = Box(2, 1, {1, 3}, fPanel);
    VexoLayer* right = Box(2, 1, {3, 3}, fPanel);
    // An origin away from the middle of the box shows whether the fit scales about the right
    // point.
    right->SetOrigin({0.5f, 0.5f});
    // Together the boxes measure 4 by 1. The width decides the scale, 2 / 4 = 0.5, so they fill -1
    // to 1 across and stay centred at a height of 0.5.
    PlixUtils::FitContentToPanel(fPanel, 0, false);
    EXPECT_THAT(InPanel(left), Spans(-1, -0.25, 0, 0.25));
    EXPECT_THAT(InPanel(right), Spans(0, -0.25, 1, 0.25));

    fDoc->SetSelLayer(right);
    PlixUtils::CenterSelectionInPanel(fPanel, 0);
    // Centring comes first, so the panel shrinks around the middle and not around the box's former
    // place on the right.
    PlixUtils::FitPanelToSelection(fPanel);
    EXPECT_THAT(InPanel(right), Spans(-0.5, -0.25, 0.5, 0.25));
    EXPECT_THAT(OnPage(0), Spans(-0.5, -0.25, 0.5, 0.25));

    // With no picture there is no image size to divide by, and the scale must still come out
    // finite.
    auto* missing = NewLayer<ImageLayer>(*fDoc, "No picture", fPanel);
    VexoGlobals::PlixViewMode = PLIX_VIEW_PANEL;
    PlixUtils::FitImageToPanel(missing, fPanel, 0);
    EXPECT_TRUE(missing->fScale.GetValue(0).IsFinite());
}

TEST(Grid, EachStyleHasItsOwnPoints) {
    EXPECT_THAT(NearestGridPoint({0.26f, -0.25f}, kGridSquare, 0.1f), IsAt(0.3, -0.3));
    // The radius of about 0.26 goes to 0.3 and the angle of about 40 degrees to 45, so both
    // coordinates are 0.3 * 0.7071 = 0.2121.
    EXPECT_THAT(NearestGridPoint({0.199f, 0.167f}, kGridPolar, 0.1f), IsAt(0.2121, 0.2121));
    // The height is 0.1 divided by the square root of 3.
    EXPECT_THAT(NearestGridPoint({-0.11f, 0.02f}, kGridIsometric, 0.1f), IsAt(-0.1, 0.0577));
    EXPECT_THAT(NearestGridPoint({0.21f, 0.02f}, kGridIsometric, 0.1f), IsAt(0.2, 0));
    // A spacing of zero returns the point unchanged.
    EXPECT_THAT(NearestGridPoint({0.21f, 0.02f}, kGridSquare, 0), IsAt(0.21, 0.02));
}

TEST_F(StoryLayout, PanelsSnapToTheGridInFourWays) {
    const ScopedValue on(VexoGlobals::GridOn, true);
    fDoc->SetShape(400, 400);  // A grid of 0.25.
    fDoc->SetSelLayer(Box(1, 1, {0.1f, 0.1f}, fPanel));
    const auto snapped = [this](bool editPoints, bool perPoint) {
        // Each call starts from the same unsnapped state, because snapping alters the panel.
        fPanel->fTranslation.SetValue(0, {0.02f, 0, 0});
        fPanel->fScale.SetValue(0, {1.05f, 1, 1});
        fDoc->Refresh();
        PlixUtils::SnapPanelToGrid(fPanel, editPoints, perPoint, {});
        return PlixUtils::LayerBoundsWithTransformNoCamera(fPanel, 0);
    };
    // It starts from -1.03 to 1.07.
    EXPECT_THAT(snapped(true, true), Spans(-1, -0.75, 1, 0.75));
    // The panel moves as a whole: the left edge goes from -1.03 to -1 and the width of 2.1 stays,
    // giving 1.1. Point by point, as above, each edge finds its own grid line.
    EXPECT_THAT(snapped(true, false), Spans(-1, -0.75, 1.1, 0.75));
    EXPECT_THAT(snapped(false, false), Spans(-1, -0.75, 1.1, 0.75));
    // The panel is rescaled about its place at 0.02: the half width becomes 1.02, which puts the
    // left edge on -1 and the right one on 1.04.
    EXPECT_THAT(snapped(false, true), Spans(-1, -0.75, 1.04, 0.75));
}

TEST_F(StoryLayout, SpreadingInDepthIsUndoneByFlatteningOnce) {
    const std::vector layers = {Box(1, 1, {1, 0}, fPanel), Box(1, 1, {1, 0}, fPanel), Box(1, 1, {1, 0}, fPanel)};
    layers[0]->fScale.SetValue(0, {2, 2, 2});
    PlixUtils::ArrangePanelIn3D(fPanel);
    VexoGlobals::PlixViewMode = PLIX_VIEW_CAMERA;
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(layers[index]->fTranslation.GetValue(0).z, (std::array{-8, -2, 0}[index]));
        // Although the depths differ, the camera must still see each layer at its old place.
        EXPECT_THAT(LayerView(*layers[index], 0).ToView({}), IsAt(1, 0));
    }
    PlixUtils::FlattenPanel(fPanel);
    // The second call finds a flat panel and must not scale or move the layers again.
    PlixUtils::FlattenPanel(fPanel);
    EXPECT_THAT(InPanel(layers[0]), Spans(0, -1, 2, 1));
    for (int index = 0; index < 3; ++index) {
        const QK_Vector3 scale = layers[index]->fScale.GetValue(0);
        const QK_Vector3 translation = layers[index]->fTranslation.GetValue(0);
        const float usualScale = index == 0 ? 2 : 1;
        EXPECT_NEAR(scale.x, usualScale, 1e-6) << index;
        EXPECT_NEAR(translation.x, 1, 1e-6) << index;
        EXPECT_EQ(translation.z, 0) << index;
    }
}

TEST_F(StoryLayout, APointUnderABoneIsKeyedWhereItIsSeen) {
    VexoLayer* rig = NewLayer(*fDoc, LT_BONE, "Rig", fPage);
    rig->Skeleton()->AddBone(0)->fAnimAngle.SetValue(10, 0.5f);
    VexoLayer* art = Box(1, 1, {0.3f, 0}, rig);
    // Covers a point bound to bone 0, one bound smoothly and one bound to no bone.
    for (const int parent : {0, M_Point::kSmoothBinding, M_Point::kNoBone}) {
        M_Point& point = *art->VectorMesh()->GetPoint(0);
        point.fParent = parent;
        // From the second pass on the document already stands at frame 10, so it leaves for 0
        // first to make the return a real change of frame.
        fDoc->SetCurFrame(0);
        fDoc->SetCurFrame(10);
        point.fPos = {2, 1};
        AddPointKeyframe(10, art);
        EXPECT_THAT(point.fPos, IsAt(2, 1)) << parent;
    }
}

}  // namespace
