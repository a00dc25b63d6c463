#include <algorithm>

#include "app/messages.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/render/vexo_render_mgr.h"
#include "engine/story/plix_utils.h"
#include "tests/app/dialogs/support/dialog_runner.h"
#include "tests/app/support/app_test.h"
#include "tests/engine/support/depth_ties.h"
#include "tests/engine/support/documents.h"
#include "tests/support/found.h"

namespace {

// Commands that add or take away layers of a story sorted by depth, at a frame where its layers meet, leave them
// stacked as a render of the saved story stacks them: "Near" sank behind the others before frame 20 and stays behind
// them there, where these commands used to sort the page again from its stacking order and put "Near" on top.
class DepthSortedRefresh : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        Start();
        PlixUtils::AddPanel(Page(), 2, 1.5f, true);
        NewBoxLayer(*Doc(), "Other", 1, 1, Page());
        SinkingLayer(*Doc());
        VexoRenderMgr::ShowFrameForEditing(*Doc(), 20, true);
        ASSERT_EQ(First(DepthOrder(*Doc())), "Near");
    }

    static VexoLayer* Page() { return PlixUtils::CurrentPage(Doc()); }

    /// Selects "Near", "Other" and a panel, and has the next dialog, that of a command that lays them out, lay them
    /// out over frames 0 to 5. The menu offers such commands for three layers or more.
    static void LayOutNearOverFramesZeroToFive() {
        Doc()->SetSelLayer(LayerNamed(*Doc(), "Near"));
        Doc()->SetSelLayer(LayerNamed(*Doc(), "Other"), true);
        Doc()->SetSelLayer(PlixUtils::GetPanel(Page(), 0), true);
        WhenModal([](QK_Wnd& window) {
            const std::vector<QK_TextControl*> frames = ViewsOf<QK_TextControl>(*window.Layer(0));
            frames[0]->SetValue("0");
            frames[1]->SetValue("5");
            PressKey(&window, KEY_RETURN);
        });
    }

    static void ExpectTheOrderOfARender() {
        // As the window shows it, once it has taken in all that the command told it.
        Settle();
        ASSERT_EQ(Doc()->CurFrame(), 20);
        EXPECT_EQ(DepthOrder(*Doc()), RenderedDepthOrder(*Doc()));
    }
};

TEST_F(DepthSortedRefresh, DeletingALayer) {
    Doc()->SetSelLayer(LayerNamed(*Doc(), "Other"));
    Send(Msg::Clear);
    ASSERT_FALSE(LayerNamed(*Doc(), "Other"));
    ExpectTheOrderOfARender();
}

TEST_F(DepthSortedRefresh, DeletingAPanel) {
    Doc()->SetSelLayer(PlixUtils::GetPanel(Page(), 0));
    Send(Msg::DeletePanel);
    ASSERT_EQ(PlixUtils::CountPanels(Page()), 1);
    ExpectTheOrderOfARender();
}

TEST_F(DepthSortedRefresh, ImportingVectorArt) {
    const std::string svg = fHome.Write("box.svg",
                                        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\">"
                                        "<rect x=\"5\" y=\"5\" width=\"30\" height=\"30\" fill=\"red\"/></svg>");
    Doc()->SetSelLayer(Page());
    Send(Msg::ImportSVG, svg);
    ASSERT_TRUE(LayerNamed(*Doc(), "box.svg"));
    ExpectTheOrderOfARender();
}

TEST_F(DepthSortedRefresh, RestackingLayers) {
    Doc()->SetSelLayer(LayerNamed(*Doc(), "Other"));
    Send(Msg::BringToFront);
    ASSERT_EQ(Last(AsGroup(Page())->Children()).get(), LayerNamed(*Doc(), "Other"));
    ExpectTheOrderOfARender();
    Doc()->SetSelLayer(LayerNamed(*Doc(), "Near"), true);
    Send(Msg::ReverseLayerOrder);
    ASSERT_EQ(Last(AsGroup(Page())->Children()).get(), LayerNamed(*Doc(), "Near"));
    ExpectTheOrderOfARender();
}

TEST_F(DepthSortedRefresh, AligningLayers) {
    Doc()->SetSelLayer(LayerNamed(*Doc(), "Other"));
    Doc()->SetSelLayer(LayerNamed(*Doc(), "Near"), true);
    Send(Msg::AlignTop);
    ASSERT_TRUE(LayerNamed(*Doc(), "Near")->fTranslation.HasKey(20));
    ExpectTheOrderOfARender();
}

// Scattering "Near" and two others or laying them out in a grid over frames 0 to 5 keys "Near" level at frame 5, where
// it sank: a render of the saved story then leaves it on top, where both commands sorted the page at frame 0 from the
// order it had at frame 20 and leapt back, which kept it behind.
TEST_F(DepthSortedRefresh, ScatteringAndLayingOutInAGrid) {
    for (const int code : {Msg::Scatter, Msg::ArrangeInGrid}) {
        LayOutNearOverFramesZeroToFive();
        Send(code);
        ASSERT_TRUE(Doc()->IsUndoable()) << code;
        ExpectTheOrderOfARender();
        EXPECT_EQ(Last(DepthOrder(*Doc())), "Near") << code;
        Send(Msg::Undo);
        Settle();
    }
}

// Flattening a panel sorted by depth leaves its layers level: they are drawn in their stacking order at once, as a
// render draws them, where they kept the order of the depths they had before.
TEST_F(DepthSortedRefresh, FlatteningAPanel) {
    auto* panel = AsGroup(PlixUtils::GetPanel(Page(), 0));
    panel->SetDepthSorted(true);
    // Stacked "Low" under "High", but nearer.
    NewBoxLayer(*Doc(), "Low", 1, 1, panel)->fTranslation.SetValue(0, {0, 0, 0.5f});
    NewBoxLayer(*Doc(), "High", 1, 1, panel)->fTranslation.SetValue(0, {0, 0, -0.5f});
    const auto panelOrder = [](VexoDoc& doc) {
        auto* shown = AsGroup(PlixUtils::GetPanel(PlixUtils::CurrentPage(&doc), 0));
        std::vector<std::string> names;
        for (int index = 0; index < shown->CountLayers(); ++index)
            names.emplace_back(shown->LayerByDepth(index)->Name());
        return names;
    };
    const auto renderedPanelOrder = [&] {
        const std::unique_ptr<VexoDoc> saved = ReadDocument(DocumentText(*Doc()));
        VexoRenderMgr::BringDocumentToFrame(*saved, Doc()->CurFrame(), false);
        return panelOrder(*saved);
    };
    VexoRenderMgr::ShowFrameForEditing(*Doc(), 20, true);
    const std::vector<std::string> sorted = panelOrder(*Doc());
    ASSERT_EQ(sorted, renderedPanelOrder());
    Doc()->SetSelLayer(panel);
    Send(Msg::FlattenPanel);
    Settle();
    EXPECT_EQ(panelOrder(*Doc()), renderedPanelOrder());
    EXPECT_NE(panelOrder(*Doc()), sorted);
    Send(Msg::Undo);
    Settle();
    EXPECT_EQ(panelOrder(*Doc()), sorted);
}

// Two views of a split window, one looking from outside and one through the camera, each making itself the current
// one as it paints; edits are made while the outside view is the current one. The orders the camera's view had are put
// back while nothing changed, but not after an edit made in the outside view, nor after its undo: there "Near" comes on
// top once scattering keys it level at frame 5, and goes behind again once that is undone, and the panel deleted
// is gone from the order and then back.
TEST_F(DepthSortedRefresh, EditsInTheOutsideViewReachTheCameraView) {
    int outside = 0;
    int camera = 0;
    Doc()->SetCurView(&outside);
    Doc()->EnableOutsideView(true);
    // The window's own view may have painted since, and become the current one.
    const auto cameraOrder = [&] {
        Doc()->SetCurView(&outside);
        EXPECT_TRUE(Doc()->IsOutsideViewEnabled());
        Doc()->SetCurView(&camera);
        std::vector<std::string> order = DepthOrder(*Doc());
        EXPECT_EQ(order, RenderedDepthOrder(*Doc()));
        Doc()->SetCurView(&outside);
        return order;
    };
    const auto edit = [&](int code) {
        Doc()->SetCurView(&outside);
        Send(code);
        Settle();
    };
    const std::vector<std::string> before = cameraOrder();
    ASSERT_EQ(before.front(), "Near");
    ASSERT_EQ(cameraOrder(), before) << "put back with nothing changed";

    LayOutNearOverFramesZeroToFive();
    edit(Msg::Scatter);
    EXPECT_EQ(Last(cameraOrder()), "Near") << "scattered";
    edit(Msg::Undo);
    EXPECT_EQ(cameraOrder(), before) << "scattering undone";

    VexoLayer* panel = PlixUtils::GetPanel(Page(), 0);
    const std::string name = panel->Name();
    Doc()->SetSelLayer(panel);
    edit(Msg::DeletePanel);
    EXPECT_EQ(std::ranges::count(cameraOrder(), name), 0) << "panel deleted";
    edit(Msg::Undo);
    EXPECT_EQ(cameraOrder(), before) << "deletion undone";
}

}  // namespace
