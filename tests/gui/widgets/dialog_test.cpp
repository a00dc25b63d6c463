
/*
 * Runs dialogs and alerts in modal, modeless and popup form and checks what they store, what they
 * answer and how they are laid out. A modal call blocks, so a test first hands its work to
 * WhenModal and then calls DoModal or an alert function, whose loop runs that work with the
 * window. CountDialog reports its storing and ending to a log the fixture owns, and TakeLog
 * empties that log between steps. Alerts are examined either in their running window, through its
 * layer 0, or by building a SmartAlertLayer directly where only sizes and pixels matter.
 */
#include <gtest/gtest-spi.h>

#include <utility>

#include "base/util/scope_guard.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gui/widgets/qk_alert.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_dialog.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/widgets/qk_popup_dialog.h"
#include "gui/widgets/qk_scrolling_view.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layout_view.h"
#include "gui/window/qk_screen.h"
#include "gui/window/qk_wnd.h"

#include "gui/widgets/notification_watch.h"
#include "gui/widgets/smart_alert_layer.h"
#include "gui/window/destruction_hook.h"
#include "tests/base/support/open_main_thread_queue.h"
#include "tests/gui/support/real_input.h"
#include "tests/gui/support/small_work_area.h"
#include "tests/gui/support/widget_test.h"
#include "tests/gui/support/window_on_screen.h"
#include "tests/support/found.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Log = std::vector<std::string>;

/// Edits a count from 1 to 10, and writes down what it is told.
class CountDialog : public QK_Dialog {
public:
    // Keeps only a reference to the log, so the log has to outlive the dialog. The body can
    // already use fField, as that member's initializer has run by then.
    CountDialog(Log& log, QK_Wnd* owner) : QK_Dialog("Count", owner), fLog(log) {
        QK_LayoutView* column = ColumnOf({fField});
        AddStandardOKAndCancelButtons(column);
        AddChild(column);
        SetPreFocusView(fField);
    }

    // A value out of range is refused and also pulled to the nearest limit: 77 becomes 10 and 0
    // becomes 1, while the dialog stays open. A second try then succeeds with the corrected value.
    bool ValidateData() override { return ValidateInt(fField, 1, 10); }
    // Every code but MSG_OK is logged as "cancel". A dismissed or deleted dialog does not come
    // through here, so its log stays empty.
    void OnEndDialog(int code) override { fLog.push_back(code == MSG_OK ? "ok" : "cancel"); }

    // Loading always puts 3 in the field, so "store 3" in a test means the value was not touched
    // since the dialog opened. Storing is logged before the end of the dialog, hence the order
    // "store 3", "ok".
    void UpdateData(bool save) override {
        if (save)
            fLog.push_back(std::string("store ") + fField->Value());
        else
            fField->SetValue(3);
    }

    QK_TextControl* fField = new QK_TextControl(80, "", 0, FIELD_INT);

private:
    Log& fLog;
};

class DialogTest : public WidgetTest {
protected:
    // Leaves the log empty, so the next check sees only what came after this call.
    Log TakeLog() { return std::exchange(fLog, {}); }

    Log fLog;
};

TEST_F(DialogTest, WithRealInputReturnValidatesAndEscapeStoresNothing) {
    QK_Wnd* owner = ShowColumn({});
    auto* dialog = new CountDialog(fLog, owner);
    // The work captures the variable dialog by reference, so it has to run before that variable is
    // given the next dialog.
    WhenModal([&](QK_Wnd& window) {
        AwaitWindow(&window);
        RealType("77");
        RealKey("Return");
        // Real keys arrive through the desktop some time after they are sent, so the result is
        // waited for. The field turning to 10 shows that Return was handled, and only then does
        // the empty log prove that nothing was stored.
        EXPECT_TRUE(WaitFor([&] { return dialog->fField->IntValue() == 10; }));
        EXPECT_THAT(fLog, IsEmpty());
        // A message posted by the dialog still gets to the application, so the refused Return has
        // left the modal loop running. The next Return finds 10, which is in range, and ends it.
        dialog->PostMessageToQueue(new QK_Message(42));
        EXPECT_TRUE(WaitFor([&] { return App().Codes() == std::vector{42}; }));
        RealKey("Return");
    });
    EXPECT_EQ(dialog->DoModal(), MSG_OK);
    EXPECT_THAT(TakeLog(), ElementsAre("store 10", "ok"));

    dialog = new CountDialog(fLog, owner);
    dialog->fField->SetFieldType(FIELD_TEXT);  // The desktop's editor has the keys now.
    WhenModal([&](QK_Wnd& window) {
        AwaitWindow(&window);
        RealType("5");
        RealKey("Escape");
    });
    // The typed 5 is dropped: a cancelled dialog logs no "store" line at all.
    EXPECT_EQ(dialog->DoModal(), MSG_CANCEL);
    EXPECT_THAT(TakeLog(), ElementsAre("cancel"));

    // Closing the window of a modal dialog counts as cancelling it.
    WhenModal([](QK_Wnd& window) { window.CloseWindow(); });
    EXPECT_EQ((new CountDialog(fLog, owner))->DoModal(), MSG_CANCEL);
}

TEST_F(DialogTest, TheWorkForAModalLoopReachesItAfterAQueueOfATestsOwnAndFailsTheTestWhenItThrows) {
    QK_Wnd* owner = ShowColumn({});
    { const OpenMainThreadQueue ownQueue; }  // as a test without a desktop serves the queue itself
    WhenModal([](QK_Wnd& window) { window.EndModal(MSG_OK); });
    EXPECT_EQ((new CountDialog(fLog, owner))->DoModal(), MSG_OK);

    testing::TestPartResultArray failures;
    {
        // Failures raised on this thread inside this block go to the array instead of failing the
        // test. The block has to end before the array is checked, or a wrong count would be
        // swallowed too.
        const testing::ScopedFakeTestPartResultReporter intercepted(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        // First throws on an empty list. The exception must not leave the loop hanging: it ends
        // with MSG_CANCEL, and two failures are recorded.
        WhenModal([](QK_Wnd&) { First(std::vector<int>()); });
        // This check is intercepted as well, so a wrong answer would show up as a third failure
        // and break the count below.
        EXPECT_EQ((new CountDialog(fLog, owner))->DoModal(), MSG_CANCEL);
    }
    // Stops the test on a wrong count, as asking the array for a result it lacks aborts the
    // program.
    ASSERT_EQ(failures.size(), 2);
    EXPECT_THAT(failures.GetTestPartResult(0).message(), testing::HasSubstr("the list is empty"));
    EXPECT_THAT(failures.GetTestPartResult(1).message(), testing::HasSubstr("an end of an empty list"));
}

TEST_F(DialogTest, ADialogThatIsDismissedOrDeletedEndsItsLoopAndTellsTheScriptLayer) {
    // Static, because the hook is a lambda without captures and could not name an ordinary local
    // variable.
    static std::vector<const void*> destroyed;
    const ScopedValue hook(gDestructionHook, [](const QK_Handler* object) { destroyed.push_back(object); });
    QK_Wnd* owner = ShowColumn({});
    for (const bool deletes : {false, true}) {
        auto* dialog = new CountDialog(fLog, owner);
        // Taken while the objects are alive. Afterwards the addresses are only compared, never
        // followed.
        const void* addresses[] = {dialog, dialog->fField};
        // Drops the records of the round before, whose addresses the allocator may hand out again.
        destroyed.clear();
        // Both arms run inside the dialog's own modal loop, so DoModal has to return properly
        // although its object is gone.
        WhenModal([&](QK_Wnd&) { deletes ? delete dialog : dialog->DismissDialog(); });
        EXPECT_EQ(dialog->DoModal(), 0);
        // A superset is enough, since the column and the buttons are destroyed along with these
        // two.
        EXPECT_THAT(destroyed, testing::IsSupersetOf(addresses));
        EXPECT_THAT(QK_Wnd::AllWindows(), ElementsAre(owner));
    }
    EXPECT_THAT(fLog, IsEmpty());
}

// Each row gives a way to close the dialog and the log it must leave. With validateOnClose,
// closing the window stores and ends with "ok"; without it the end is still "ok" but nothing is
// stored. Dismissing logs nothing, yet the notification is sent once in every row.
TEST_F(DialogTest, AModelessDialogEndsExactlyOnceHoweverItIsClosed) {
    const struct {
        bool validateOnClose;
        // A plain function pointer, so the rows cannot capture anything and get the dialog as
        // their argument.
        void (*close)(CountDialog&);
        Log expected;
    } cases[] = {
        {true, [](CountDialog& dialog) { Click(dialog.DefaultButton()); }, {"store 3", "ok"}},
        {true, [](CountDialog& dialog) { PressKey(dialog.Window(), '.', MODIFIER_COMMAND); }, {"cancel"}},
        {true, [](CountDialog& dialog) { dialog.Window()->CloseWindow(); }, {"store 3", "ok"}},
        {false, [](CountDialog& dialog) { dialog.Window()->CloseWindow(); }, {"ok"}},
        {true, [](CountDialog& dialog) { dialog.DismissDialog(); }, {}},
    };
    QK_Wnd* owner = ShowColumn({});
    const NotificationWatch watch(&App(), NOTIFY_DIALOG_CLOSED);
    for (const auto& [validateOnClose, close, expected] : cases) {
        // The weak pointer turns false when the dialog is deleted, which lets the test ask about
        // the dialog after closing it.
        const WeakPtr<CountDialog> dialog = new CountDialog(fLog, owner);
        dialog->DoModeless(validateOnClose);
        close(*dialog);
        EXPECT_FALSE(dialog);
        EXPECT_EQ(TakeLog(), expected);
        EXPECT_THAT(TakeCodes(), ElementsAre(NOTIFY_DIALOG_CLOSED));
    }
}

TEST_F(DialogTest, APopupStoresOnlyWhenItClosesAndStaysWhileItIsInvalid) {
    auto* button = new QK_PopupDialog("Count", false, 9);
    auto* dialog = new CountDialog(fLog, nullptr);
    // The popup has neither key button from here on, and Return still closes it further down.
    dialog->SetKeyButtons(nullptr, nullptr);
    button->SetDialog(dialog);
    QK_Wnd* window = ShowColumn({button});

    Click(button);
    ASSERT_TRUE(dialog->Window());
    // Below the range, so the click outside the popup is refused, the field is corrected to 1 and
    // the popup stays. The next click on the button closes it and stores that 1.
    dialog->fField->SetValue(0);
    Click({window, {280, 180}});
    EXPECT_TRUE(dialog->Window());
    EXPECT_THAT(fLog, IsEmpty());
    Click(button);
    EXPECT_FALSE(dialog->Window());
    EXPECT_THAT(TakeLog(), ElementsAre("store 1"));
    EXPECT_THAT(TakeCodes(), ElementsAre(9, 9));

    fClock.Advance(0.3);
    Click(button);
    ASSERT_TRUE(dialog->Window());
    PressKey(dialog->Window(), KEY_RETURN);
    // Opening the popup again loaded 3 anew, so the 1 stored earlier is not seen here. The log has
    // no "ok" either: a popup stores without ending through OnEndDialog.
    EXPECT_THAT(TakeLog(), ElementsAre("store 3"));

    fClock.Advance(0.3);
    Click(button);
    // The popup is still open at this point, and it must go together with the window of its
    // button.
    window->CloseWindow();
    EXPECT_THAT(QK_Wnd::AllWindows(), IsEmpty());
}

// The answer is the index of the button. Escape does nothing with a lone "OK" but picks "Cancel",
// index 2. A letter picks a button by its first character in either case, and where "Save" and
// "Skip" share one, 's' takes the first, index 0.
TEST_F(DialogTest, AlertsAnswerTheirKeys) {
    const struct {
        // Labels a row leaves out are null, so {"OK"} stands for one label and two null pointers.
        std::array<const char*, 3> labels;
        std::vector<int> keys;  ///< All but the last do nothing.
        int answer;
    } cases[] = {
        {{"OK"}, {KEY_ESCAPE, KEY_RETURN}, 0},
        {{"Yes", "No", "Cancel"}, {KEY_ESCAPE}, 2},
        {{"Yes", "No", "Cancel"}, {'x', 'N'}, 1},
        {{"Save", "Skip", "Quit"}, {'q', 's'}, 0},
    };
    QK_Wnd* owner = ShowColumn({});
    for (const auto& each : cases) {
        WhenModal([&](QK_Wnd& window) {
            for (const int key : each.keys) {
                // Checked before each key, so it proves that the keys before it have not ended the
                // loop.
                EXPECT_TRUE(window.ContinueModal());
                PressKey(&window, key);
            }
        });
        const auto [first, second, third] = each.labels;
        EXPECT_EQ(QK_DoAlert(owner, ALERT_QUESTION, "Well?", nullptr, nullptr, first, second, third), each.answer);
    }
    // No work is queued for this call, so it has to return by itself. Its -1 cannot be mistaken
    // for a button, whose indexes start at 0.
    EXPECT_EQ(QK_DoAlert(owner, ALERT_INFO, "", "No message", nullptr, "OK"), -1);
}

TEST_F(DialogTest, AlertsHandBackTheirCheckBoxAndText) {
    ShowColumn({});
    QK_AlertInfo info;
    info.fMessage = "Delete?";
    info.fCheckBoxLabel = "Never ask";
    // The cast is unchecked and relies on layer 0 of an alert's window being a SmartAlertLayer.
    const auto layerOf = [](QK_Wnd& window) { return static_cast<SmartAlertLayer*>(window.Layer(0)); };
    WhenModal([&](QK_Wnd& window) {
        Click(layerOf(window)->fCheckBox);
        Click(layerOf(window)->fButtons[0]);
    });
    EXPECT_EQ(QK_DoAlert(nullptr, info), 0);
    EXPECT_TRUE(info.fCheckValue);

    QK_String text = "before";
    // The order matters. Button 1 leaves the text at "before", so the second round starts from it
    // as well; with button 0 first, the next round would start from "after" and fail.
    for (const int button : {1, 0}) {
        WhenModal([&](QK_Wnd& window) {
            EXPECT_STREQ(layerOf(window)->fField->Value(), "before") << "it starts from the text given";
            layerOf(window)->fField->SetValue("after");
            Click(layerOf(window)->fButtons[button]);
        });
        EXPECT_EQ(QK_DoTextEntryAlert(nullptr, "Name:", text), button == 0);
        EXPECT_STREQ(text, button == 0 ? "after" : "before");
    }
}

// The arrows scrolled an alert's text too tall for the screen only where it had no field, though a field of one line
// does nothing with them. One of several lines keeps them.
TEST_F(DialogTest, TheArrowsScrollAnAlertsTextPastAFieldOfOneLine) {
    std::string prompt;
    for (int sentence = 0; sentence < 300; ++sentence)
        prompt += "The kites went up over the lake, and the boats stayed by the shore. ";
    for (const bool multiLine : {false, true}) {
        SCOPED_TRACE(multiLine ? "several lines" : "one line");
        WhenModal([&](QK_Wnd& window) {
            auto* layer = static_cast<SmartAlertLayer*>(window.Layer(0));
            // Without a scroller the lines below would follow a null pointer. Ending the loop here
            // makes the alert return, so the test fails instead of waiting forever.
            if (!layer->fTextScroller) {
                ADD_FAILURE() << "the text does not scroll";
                return window.EndModal(1);
            }
            PressKey(&window, KEY_DOWN);
            // A field of one line lets Down through and the text moves, while one of several lines
            // keeps the key and the position stays at 0.
            EXPECT_EQ(layer->fTextScroller->ScrollPosition().y > 0, !multiLine);
            PressKey(&window, KEY_UP);
            EXPECT_EQ(layer->fTextScroller->ScrollPosition().y, 0);
            EXPECT_TRUE(layer->fField->IsFocused());
            Click(layer->fButtons[1]);
        });
        QK_String text = "kites";
        EXPECT_FALSE(QK_DoTextEntryAlert(nullptr, prompt.c_str(), text, multiLine));
        EXPECT_STREQ(text, "kites");
    }
}

// An alert whose field, check box and buttons left less room than three lines of its text on the screen still showed
// three, and ran off the screen: 314 points tall where the desktop left 310, its buttons below it. It now shows as
// much as the screen holds, a line at the least, and the text scrolls.
TEST_F(DialogTest, AnAlertOnAScreenTooShortForThreeLinesOfItsTextStaysOnTheScreen) {
    const SmallWorkArea screen(310);
    // Without the smaller work area the alert would have room enough and the checks would prove
    // nothing.
    ASSERT_TRUE(screen.IsSet());
    QK_Wnd* owner = ShowColumn({});
    QK_SmartAlert alert;
    alert.fMessage = "Describe the story.";
    for (int sentence = 0; sentence < 20; ++sentence)
        alert.fInformativeText += "The kites went up over the lake, and the boats stayed by the shore. ";
    alert.fHasTextEntry = true;
    alert.fMultiLineEntry = true;
    alert.fCheckBoxLabel = "Never ask";
    alert.fButtons = {"Save", "Cancel"};
    WhenModal([&](QK_Wnd& window) {
        auto* layer = static_cast<SmartAlertLayer*>(window.Layer(0));
        EXPECT_TRUE(layer->fTextScroller);
        QK_Rect content;
        EXPECT_TRUE(ShowsWhollyOn(window, QK_Screen::MainScreenSafeBounds(), content))
            << "the alert reaches " << content.bottom << ", " << layer->Shape().y << " tall";
        Click(layer->fButtons[1]);
    });
    EXPECT_EQ(alert.DoAlert(owner), 1);
}

TEST_F(DialogTest, AnAlertHasRoomForAllThatItShows) {
    QK_SmartAlert alert;
    // Each word fills a little over half a line, so dividing the widths gives too few lines.
    for (int word = 0; word < 6; ++word)
        alert.fMessage += (std::string(20, 'W') + " ").c_str();
    alert.fHasTextEntry = true;
    alert.fEntryWidth = 500;
    alert.fButtons = {"One", "Two", "Three", "Four"};
    const SmartAlertLayer layer(alert, nullptr);

    // Two words do not fit on one line, so the six words need six lines.
    EXPECT_GE(layer.GetChild(1)->Height(), 6 * QK_App::gBoldLargeFont->LineToLineHeight());
    for (int index = 0; index < layer.CountChildren(); ++index) {
        const QK_Rect frame = layer.GetChild(index)->Frame();
        // A frame equal to its intersection with the bounds lies wholly inside them.
        EXPECT_EQ(frame.Intersection(layer.Bounds()), frame) << index;
        // Comparing only with earlier children covers each pair once.
        for (int earlier = 0; earlier < index; ++earlier)
            EXPECT_FALSE(frame.Intersects(layer.GetChild(earlier)->Frame())) << earlier << " and " << index;
    }
}

// Long texts with spaces made an alert as tall as their lines, whatever the screen, and its controls went off it.
// The texts scroll now in a box above the field, the check box and the buttons, which stay in sight.
TEST_F(DialogTest, AnAlertTooTallForTheScreenScrollsItsTexts) {
    QK_SmartAlert alert;
    alert.fMessage = "The story could not be saved.";
    for (int sentence = 0; sentence < 300; ++sentence)
        alert.fInformativeText += "The kites went up over the lake, and the boats stayed by the shore. ";
    alert.fHasTextEntry = true;
    alert.fCheckBoxLabel = "Never ask";
    alert.fButtons = {"Save", "Cancel"};
    const SmartAlertLayer layer(alert, nullptr);

    // The layer is built without a window, so its own shape is what has to respect the height of
    // the screen.
    EXPECT_LE(layer.Shape().y, QK_Screen::MainScreenSafeBounds().Height());
    ASSERT_TRUE(layer.fTextScroller);
    const std::vector<QK_View*> controls = {layer.fTextScroller, layer.fField, layer.fCheckBox, layer.fButtons[0],
                                            layer.fButtons[1]};
    for (size_t index = 0; index < controls.size(); ++index) {
        const QK_Rect frame = controls[index]->Frame();
        EXPECT_EQ(frame.Intersection(layer.Bounds()), frame) << index;
        for (size_t earlier = 0; earlier < index; ++earlier)
            EXPECT_FALSE(frame.Intersects(controls[earlier]->Frame())) << earlier << " and " << index;
    }
    // Both texts are in the box, whole, each label as tall as its lines.
    std::vector<const QK_DynamicText*> labels;
    // The labels sit two levels down, in the first child of the scroller's first child.
    const QK_View* texts = layer.fTextScroller->GetChild(0)->GetChild(0);
    for (int index = 0; index < texts->CountChildren(); ++index)
        labels.push_back(dynamic_cast<const QK_DynamicText*>(texts->GetChild(index)));
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_STREQ(labels[0]->Value(), alert.fMessage);
    EXPECT_STREQ(labels[1]->Value(), alert.fInformativeText);
    const int width = layer.fTextScroller->ScrollingBounds().Width();
    EXPECT_LE(labels[1]->Width(), width);
    // A lower bound by total width: if a sentence were 400 wide in a box of 200, 300 sentences
    // would need at least 600 lines. Breaking at words can only add to that.
    EXPECT_GE(labels[1]->Height(), 300 * QK_App::gRegularFont->LineToLineHeight() *
                                       QK_App::gRegularFont->StringWidth(
                                           "The kites went up over the lake, and the boats stayed by the shore. ") /
                                       width);
    // The view that scrolls has to reach the end of the last label, or its final lines could not
    // be brought into sight.
    EXPECT_GE(texts->Height(), labels[1]->Frame().bottom);
}

// The last line of an alert's text of several lines was cut one row above its underscores and the tails of its "g"s,
// so a file name such as "second_part_of_the_long_story.plix" read as if it had spaces in it.
TEST_F(DialogTest, AnAlertShowsTheLowestRowsOfItsLastLine) {
    QK_SmartAlert alert;
    alert.fMessage = "Could not open the long_story_of_the_kites_and_the_boats_on_the_lake_in_the_summer_by_the_gap";
    alert.fInformativeText =
        "Error details:\nthe_story_of_the_kites_and_the_boats_on_the_lake_in_the_long_summer_"
        "of_twenty_six_going_on_and_on_and_gone_by_the_pond_by_the_gap.plix";
    alert.fButtons = {"OK"};
    const SmartAlertLayer layer(alert, nullptr);
    int labels = 0;
    for (int index = 0; index < layer.CountChildren(); ++index) {
        auto* label = dynamic_cast<QK_DynamicText*>(layer.GetChild(index));
        if (!label)
            continue;
        ++labels;
        SCOPED_TRACE(label->Value());
        // Drawn with room below it, to see how far its ink reaches.
        constexpr int kBelow = 8;
        // The extra rows catch ink that falls below the label, which would be cut off in an image
        // of the label's own height.
        QK_BaseImage target(label->Width(), label->Height() + kBelow);
        QK_Graphics g(target);
        g.SetFont(label->Font());
        label->RedrawMe(&g);
        int lowest = -1;
        // Rows run from top to bottom, so the last row with any ink is the one kept. Ink on rows 3
        // to 40 gives 40, which needs a label at least 41 high.
        for (int y = 0; y < target.Height(); ++y) {
            for (int x = 0; x < target.Width(); ++x)
                lowest = target.Row32(y)[x] != Pixel32{} ? y : lowest;
        }
        EXPECT_GT(label->Height(), 2 * label->Font()->LineToLineHeight()) << "the text is wrapped";
        EXPECT_LT(lowest, label->Height());
    }
    // Makes sure that both texts were measured, since the loop passes over children that are not
    // labels.
    EXPECT_EQ(labels, 2);
}

}  // namespace
