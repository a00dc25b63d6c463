/*
 * Checks the tool strip's buttons, layout and enabling without the application around it. Clicks
 * on the strip end up as message codes in the fake host, which also supplies the document that
 * Disenable() goes by. A test that changes the document or the frame therefore calls Disenable()
 * before it looks at the buttons.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/messages.h"
#include "app/view/plix_tool_view.h"
#include "engine/document/vexo_doc.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/widgets/qk_tool_bar.h"
#include "gui/window/qk_layout_view.h"
#include "gui/window/qk_wnd.h"
#include "tests/app/support/fake_app_host.h"
#include "tests/engine/support/documents.h"
#include "tests/gui/support/gui_test.h"
#include "tests/gui/support/synthetic_input.h"

namespace {

using testing::ElementsAre;

/// The strip on its own, in a window of its own, sending to a host that keeps what it is sent.
class ToolBarsTest : public GuiTest {
protected:
    // The order matters: the host is built on the document, and the strip comes last so that both
    // exist by the time it is shown.
    void SetUp() override {
        GuiTest::SetUp();
        VexoGlobals::InitializeGlobals();
        fDoc = NewStory();
        fHost.emplace(fDoc.get());
        fStrip = new PlixToolView(FOLLOW_LEFT_TOP | FOLLOW_RIGHT);
        fStrip->SetShape(1000, PlixToolView::kHeight);
        ShowInWindow(fStrip);
    }

    // The base class goes first, while the document and the host, being members, still exist. The
    // globals are then reset so that no later test inherits changes.
    void TearDown() override {
        GuiTest::TearDown();
        VexoGlobals::InitializeGlobals();
    }

    std::unique_ptr<VexoDoc> fDoc;
    // Declared after the document, so it is destroyed before the document it points to.
    std::optional<FakeAppHost> fHost;
    PlixToolView* fStrip = nullptr;
};

TEST_F(ToolBarsTest, TheStopPointButtonsGoByTheModifierKeys) {
    constexpr int kPrevious = 0;
    constexpr int kNext = 6;
    // For the previous button, shift and command together give the same message as no modifier at
    // all: the object stop point.
    const struct {
        int button;
        unsigned modifiers;
        int code;
    } cases[] = {
        {kPrevious, MODIFIER_COMMAND, Msg::PreviousStopPoint},
        {kPrevious, MODIFIER_SHIFT, Msg::PreviousCameraStopPoint},
        {kPrevious, MODIFIER_SHIFT | MODIFIER_COMMAND, Msg::PreviousObjectStopPoint},
        {kPrevious, 0, Msg::PreviousObjectStopPoint},
        {kNext, MODIFIER_COMMAND, Msg::NextStopPoint},
        {kNext, MODIFIER_SHIFT, Msg::NextCameraStopPoint},
        {kNext, MODIFIER_OPTION, Msg::NextObjectStopPoint},
    };
    fDoc->SetCurFrame(5);
    fStrip->Disenable();
    QK_ToolBar* bar = fStrip->fPlaybackBar;
    for (const auto& example : cases) {
        Click({bar, bar->GetButtonRect(example.button).LeftTop() + QK_Point(5, 5)}, BUTTON_LEFT, example.modifiers);
        // ElementsAre with one code also fails if a click sends a second message or none.
        EXPECT_THAT(fHost->TakeCodes(), ElementsAre(example.code)) << example.modifiers;
    }
}

TEST_F(ToolBarsTest, OnlyTheProgressButtonFollowsTheRightEdge) {
    const QK_View* bars[] = {fStrip->fViewModeBar, fStrip->fCreateGroup, fStrip->fMoveBar,      fStrip->fAudioBar,
                             fStrip->fLayerBar,    fStrip->fImportBar,   fStrip->fPlaybackGroup};
    EXPECT_EQ(bars[0]->Frame().left, 13);
    std::vector<QK_Point> places;
    for (const QK_View* bar : bars)
        places.push_back(bar->Frame().LeftTop());
    // Frame().right is the last column inside the bar, hence the 1. A first bar ending at 100 puts
    // the next at 127, after a gap of 26.
    EXPECT_EQ(places[1].x, bars[0]->Frame().right + 1 + 26);
    EXPECT_EQ(places[5].x, bars[4]->Frame().right + 1) << "import follows the layer tools without a gap";
    EXPECT_EQ(places[6].x, bars[5]->Frame().right + 1 + 52);

    // Narrowing the strip from 1000 to 900 must leave the seven left-hand groups where they were.
    fStrip->SetShape(900, PlixToolView::kHeight);
    for (size_t index = 0; index < std::size(bars); ++index)
        EXPECT_EQ(bars[index]->Frame().LeftTop(), places[index]) << index;
    // The progress bar keeps 26 from the right edge, so one that is 100 wide starts at right -
    // 126.
    EXPECT_EQ(fStrip->fProgressBar->Frame().left, fStrip->Bounds().right - 26 - fStrip->fProgressBar->Width());
}

TEST_F(ToolBarsTest, WithoutADocumentNothingIsEnabledUntilOneOpens) {
    const std::pair<const QK_ToolBar*, int> buttons[] = {
        {fStrip->fViewModeBar, Msg::DirectorView}, {fStrip->fImportBar, Msg::Import},
        {fStrip->fAudioBar, Msg::ToggleMute},      {fStrip->fPlaybackBar, Msg::TogglePlayback},
        {fStrip->fProgressBar, Msg::ShowProgress},
    };
    // The empty case comes first, so the second pass also proves that disabled controls come back.
    // The cast gives both list entries one type, which the loop needs to deduce its list.
    for (VexoDoc* doc : {static_cast<VexoDoc*>(nullptr), fDoc.get()}) {
        fHost->fDoc = doc;
        fStrip->Disenable();
        for (const auto& [bar, code] : buttons)
            EXPECT_EQ(bar->IsButtonEnabled(code), doc != nullptr) << code;
        EXPECT_EQ(fStrip->fFrameField->IsEnabled(), doc != nullptr);
        EXPECT_EQ(fStrip->fSplitWidthField->IsEnabled(), doc != nullptr);
    }
}

}  // namespace
