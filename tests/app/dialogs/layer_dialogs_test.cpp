// The dialogs of the Arrange menu.

#include <gmock/gmock.h>
#include <climits>

#include "app/dialogs/grid_dialog.h"
#include "app/dialogs/scatter_dialog.h"
#include "app/dialogs/set_layer_start_frame_dlog.h"
#include "app/dialogs/shake_dlog.h"
#include "app/dialogs/visibility_dlog.h"
#include "app/messages.h"
#include "base/util/scope_guard.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/story/layer_start_frame.h"
#include "engine/story/plix_utils.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/widgets/qk_slider.h"
#include "tests/app/dialogs/support/dialog_runner.h"
#include "tests/app/support/fake_app_host.h"
#include "tests/engine/support/channel_keys.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/layer_in_place.h"
#include "tests/gui/support/screenshot.h"
#include "tests/support/found.h"

using testing::ElementsAre;

namespace {

class LayerDialogs : public GuiTest {
protected:
    LayerDialogs() {
        // The dialogs keep what was confirmed last for the rest of the run: each test begins where a new run does.
        ShakeDlog::fSaved = {};
        VisibilityDlog::fSaved = {};
        for (const char* name : {"A", "B", "C"}) {
            fBoxes.push_back(NewBoxLayer(*fDoc, name, 2, 1, fPanel));
            fDoc->SetSelLayer(fBoxes.back(), fBoxes.size() > 1);
        }
        fDoc->SetClean();
    }

    /// Runs it, lets `work` act, and ends it with the key.
    template <class Dialog>
    int Run(Dialog* dialog, const std::function<void(Dialog&)>& work, int endKey) {
        return RunModal(dialog, [&](QK_Wnd& window) {
            work(*dialog);
            PressKey(&window, endKey);
        });
    }

    std::unique_ptr<VexoDoc> fDoc = NewStory();
    VexoLayer* fPanel = PlixUtils::GetPanel(PlixUtils::GetPage(fDoc.get(), 0), 0);
    std::vector<VexoLayer*> fBoxes;
};

TEST_F(LayerDialogs, ShakeAndVisibilityKeyOnlyOnOK) {
    const std::string before = DocumentText(*fDoc);
    Run<ShakeDlog>(
        new ShakeDlog(fDoc.get(), nullptr), [](ShakeDlog&) {}, KEY_ESCAPE);
    Run<VisibilityDlog>(
        new VisibilityDlog(fDoc.get(), nullptr), [](VisibilityDlog&) {}, KEY_ESCAPE);
    EXPECT_EQ(DocumentText(*fDoc), before);
    EXPECT_FALSE(fDoc->IsDirty());

    Run<ShakeDlog>(
        new ShakeDlog(fDoc.get(), nullptr),
        [](ShakeDlog& dialog) {
            SaveScreenshot(dialog.DialogWnd(), "shake");
            std::vector<QK_TextControl*> fields = ViewsOf<QK_TextControl>(dialog);
            EXPECT_EQ(fields[0]->IntValue(), 15);
            Retype(fields[1], "150");  // Speed
            EXPECT_EQ(fields[1]->IntValue(), 100);
            EXPECT_EQ(First(ViewsOf<QK_Slider>(dialog))->Value(), 100);
        },
        KEY_RETURN);
    for (VexoLayer* box : fBoxes)
        EXPECT_EQ(box->fShear.CountKeys(), 16) << "every frame of 15, and the end";
    EXPECT_EQ(ShakeDlog::fSaved.fSpeed, 100);

    Run<VisibilityDlog>(
        new VisibilityDlog(fDoc.get(), nullptr),
        [](VisibilityDlog& dialog) {
            SaveScreenshot(dialog.DialogWnd(), "visibility");
            Retype(First(ViewsOf<QK_TextControl>(dialog)), "5");
        },
        KEY_RETURN);
    EXPECT_FALSE(fBoxes[1]->fVisibility.GetValue(5));
    EXPECT_TRUE(fBoxes[2]->fVisibility.GetValue(5));
    EXPECT_FALSE(fBoxes[2]->fVisibility.GetValue(10));
}

// Near the last frame the changes that would come later come at it, rather than at frames counted round from the
// first; a fade that would begin before the earliest frame begins at it.
TEST_F(LayerDialogs, AVisibilitySequenceAtAnEndOfTheFramesStopsThere) {
    const auto runSequence = [this](const char* interval, const char* fade) {
        Run<VisibilityDlog>(
            new VisibilityDlog(fDoc.get(), nullptr),
            [=](VisibilityDlog& dialog) {
                Retype(First(ViewsOf<QK_TextControl>(dialog)), interval);
                Retype(ViewsOf<QK_TextControl>(dialog)[1], fade);
                First(ViewsOf<QK_CheckBox>(dialog))->SetValue(true);  // Reverse
            },
            KEY_RETURN);
    };
    fDoc->SetCurFrame(INT_MAX - 3);
    runSequence("5", "0");
    EXPECT_THAT(KeyFrames(fBoxes[0]->fVisibility), ElementsAre(0, INT_MAX - 3, INT_MAX));
    EXPECT_FALSE(fBoxes[0]->fVisibility.GetValue(INT_MAX - 1));
    for (const VexoLayer* box : {fBoxes[1], fBoxes[2]})
        EXPECT_THAT(KeyFrames(box->fVisibility), ElementsAre(0, INT_MAX)) << "shown again at once";

    fBoxes[0]->SetTimingOffset(INT_MIN + 2);  // Document frame 0 is layer frame INT_MIN + 2.
    fDoc->SetSelLayer(fBoxes[0]);
    fDoc->SetCurFrame(0);
    runSequence("0", "5");
    // Faded out from the earliest frame to layer frame INT_MIN + 2, then in over the 5 frames to INT_MIN + 8.
    EXPECT_THAT(KeyFrames(fBoxes[0]->fAlpha), ElementsAre(INT_MIN, INT_MIN + 2, INT_MIN + 3, INT_MIN + 8, 0));
    EXPECT_THAT(KeyFrames(fBoxes[0]->fVisibility), ElementsAre(INT_MIN + 2, INT_MIN + 3, 0, INT_MAX - 3, INT_MAX));
}

TEST_F(LayerDialogs, AShakeTooShortIsRaisedAndRefused) {
    Run<ShakeDlog>(
        new ShakeDlog(fDoc.get(), nullptr),
        [](ShakeDlog& dialog) {
            QK_TextControl* duration = First(ViewsOf<QK_TextControl>(dialog));
            Retype(duration, "2");
            PressKey(dialog.DialogWnd(), KEY_RETURN);
            ASSERT_TRUE(dialog.DialogWnd());
            EXPECT_EQ(duration->IntValue(), 5);
        },
        KEY_ESCAPE);
    EXPECT_FALSE(fDoc->IsDirty());
}

// A group with nothing in it yet has no size: it is shaken about its place, not thrown out of the story.
TEST_F(LayerDialogs, ShakingAnEmptyGroupKeepsItInPlace) {
    VexoLayer* group = NewLayer(*fDoc, LT_GROUP, "Empty", fPanel);
    fDoc->SetSelLayer(group, true, false);
    Run<ShakeDlog>(
        new ShakeDlog(fDoc.get(), nullptr),
        [](ShakeDlog& dialog) { Retype(ViewsOf<QK_TextControl>(dialog)[2], "100"); }, KEY_RETURN);
    float farthest = 0;
    for (int frame = 0; frame <= 15; ++frame)
        farthest = std::max(farthest, group->fTranslation.GetValue(frame).XY().Mag());
    EXPECT_EQ(farthest, 0.f);
    EXPECT_GT(group->fRotationZ.CountKeys(), 2) << "it shakes all the same";
    EXPECT_GT(fBoxes[0]->fTranslation.GetValue(8).XY().Mag(), 0.f);
}

// A layer timed so late that the shake would run past the last frame shakes up to that frame, not at the other end.
TEST_F(LayerDialogs, AShakeNearTheEndOfTheFrameRangeStopsThere) {
    fDoc->SetSelLayer(fBoxes[0]);
    fBoxes[0]->SetTimingOffset(INT_MAX - 5);
    Run<ShakeDlog>(
        new ShakeDlog(fDoc.get(), nullptr),
        [](ShakeDlog& dialog) {
            Retype(First(ViewsOf<QK_TextControl>(dialog)), "15");
            Retype(ViewsOf<QK_TextControl>(dialog)[1], "100");  // A key at every frame.
        },
        KEY_RETURN);
    for (const AnimChannel* channel : {&fBoxes[0]->fTranslation, &fBoxes[0]->fShear})
        EXPECT_THAT(KeyFrames(*channel),
                    ElementsAre(0, INT_MAX - 5, INT_MAX - 4, INT_MAX - 3, INT_MAX - 2, INT_MAX - 1, INT_MAX));
    EXPECT_NE(fBoxes[0]->fShear.GetValue(INT_MAX - 2), fBoxes[0]->fShear.GetValue(0)) << "it shakes all the same";
}

TEST_F(LayerDialogs, GridAndScatterFillTheirRecordsOnlyOnOK) {
    fDoc->SetCurFrame(48);
    GridParams grid;
    EXPECT_EQ(Run<GridDialog>(
                  new GridDialog(fDoc.get(), grid, false, nullptr),
                  [](GridDialog& dialog) {
                      SaveScreenshot(dialog.DialogWnd(), "grid");
                      EXPECT_FALSE(First(ViewsOf<QK_CheckBox>(dialog))->IsEnabled());
                  },
                  KEY_RETURN),
              MSG_OK);
    EXPECT_EQ(grid.fStartFrame, 48);
    EXPECT_EQ(grid.fEndFrame, 48);

    ScatterParams scatter;
    scatter.fDistance = 7;
    Run<ScatterDialog>(
        new ScatterDialog(fDoc.get(), scatter, true, nullptr),
        [](ScatterDialog& dialog) {
            SaveScreenshot(dialog.DialogWnd(), "scatter");
            std::vector<QK_TextControl*> fields = ViewsOf<QK_TextControl>(dialog);
            EXPECT_EQ(fields[3]->IntValue(), 45);
            EXPECT_TRUE(ViewsOf<QK_CheckBox>(dialog)[1]->Value());
            // Plain text fields are the desktop's own, which synthetic keys do not reach.
            fields[0]->SetValue("10");
            fields[1]->SetValue("40");
            fields[2]->SetValue("150");
            dialog.SendMessage(-1003);
            EXPECT_EQ(fields[2]->IntValue(), 100);
            EXPECT_EQ(First(ViewsOf<QK_Slider>(dialog))->Value(), 100);
        },
        KEY_RETURN);
    EXPECT_EQ(scatter.fStartFrame, 10);
    EXPECT_EQ(scatter.fEndFrame, 40);
    EXPECT_EQ(scatter.fDistance, 100);
    EXPECT_TRUE(scatter.fFitToPanel);

    ScatterParams untouched;
    Run<ScatterDialog>(
        new ScatterDialog(fDoc.get(), untouched, true, nullptr), [](ScatterDialog&) {}, KEY_ESCAPE);
    EXPECT_EQ(untouched.fEndFrame, 0);
}

TEST_F(LayerDialogs, TheStartFrameDialogFollowsTheSelection) {
    FakeAppHost host(fDoc.get());
    fDoc->SetCurFrame(12);
    auto* dialog = new SetLayerStartFrameDlog(fDoc.get(), nullptr);
    dialog->DoModeless(true);
    SaveScreenshot(dialog->DialogWnd(), "layer start frame");
    std::vector<QK_DynamicText*> texts = ViewsOf<QK_DynamicText>(*dialog);
    EXPECT_STREQ(texts[0]->Value(), "(Multiple Selected)");
    QK_TextControl* start = First(ViewsOf<QK_TextControl>(*dialog));
    EXPECT_EQ(start->IntValue(), 12);

    dialog->SendMessage(9500);
    for (VexoLayer* box : fBoxes)
        EXPECT_EQ(LayerStartFrame(*box), 12);

    fBoxes[0]->SetName(std::string(45, 'n').c_str());
    fDoc->SetSelLayer(fBoxes[0]);
    dialog->UpdateDisplay();
    EXPECT_STREQ(texts[0]->Value(), (std::string(40, 'n') + "...").c_str());
    EXPECT_STREQ(texts[1]->Value(), "12");

    fDoc->SetSelLayer(PlixUtils::GetPage(fDoc.get(), 0));
    dialog->UpdateDisplay();
    EXPECT_STREQ(texts[0]->Value(), "(None Selected)");
    EXPECT_FALSE(First(ViewsOf<QK_Button>(*dialog))->IsEnabled());
    dialog->DismissDialog();
}

// At the ends of the frame range the dialog shows and sets the frame nearest to the one asked for.
TEST_F(LayerDialogs, TheStartFrameDialogHoldsToTheFrameRange) {
    FakeAppHost host(fDoc.get());
    fDoc->SetSelLayer(fBoxes[0]);
    fBoxes[0]->SetTimingOffset(INT_MIN);
    auto* dialog = new SetLayerStartFrameDlog(fDoc.get(), nullptr);
    dialog->DoModeless(true);
    QK_DynamicText* shown = ViewsOf<QK_DynamicText>(*dialog)[1];
    EXPECT_STREQ(shown->Value(), "2147483647");
    First(ViewsOf<QK_TextControl>(*dialog))->SetValue(-5);
    dialog->SendMessage(9500);
    EXPECT_EQ(fBoxes[0]->TimingOffset(), 5);

    // Frame -1000 lies beyond what the layer can reach inside a panel that starts so late: it goes as near as it can.
    fPanel->SetTimingOffset(INT_MIN + 100);
    fBoxes[0]->SetTimingOffset(0);
    First(ViewsOf<QK_TextControl>(*dialog))->SetValue(-1000);
    dialog->SendMessage(9500);
    EXPECT_EQ(fBoxes[0]->TimingOffset(), INT_MAX);
    dialog->UpdateDisplay();
    EXPECT_STREQ(shown->Value(), "-99");
    fPanel->SetTimingOffset(0);
    dialog->DismissDialog();
}

// A new layer in the memory of the one shown is not retimed before the dialog has shown it.
TEST_F(LayerDialogs, TheStartFrameDialogSetsNothingForALayerItHasNotShown) {
    FakeAppHost host(fDoc.get());
    fDoc->SetSelLayer(fBoxes[0]);
    auto* dialog = new SetLayerStartFrameDlog(fDoc.get(), nullptr);
    dialog->DoModeless(true);
    QK_TextControl* start = First(ViewsOf<QK_TextControl>(*dialog));
    LayerInPlace<MeshLayer, MeshLayer> newcomer(static_cast<MeshLayer*>(fBoxes[0]));
    const ScopeGuard unselect([this] { fDoc->SetSelLayer(fPanel); });
    fDoc->SetSelLayer(newcomer.get());
    start->SetValue(7);
    dialog->SendMessage(9500);
    EXPECT_EQ(LayerStartFrame(*newcomer.get()), 0);

    dialog->UpdateDisplay();
    start->SetValue(7);
    dialog->SendMessage(9500);
    EXPECT_EQ(LayerStartFrame(*newcomer.get()), 7);
    dialog->DismissDialog();
}

}  // namespace
