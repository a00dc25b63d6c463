/*
 * Tests the small windows around the main one: the task list, the welcome screen, the splash, the
 * about box, the progress layer and the status bar, and also the refusal of vector art that cannot
 * be read. The task list is driven by posted notifications that stand for jobs, with the address
 * of a variable as the job's identity. Windows that run modally are handled by a function
 * registered before the call that opens them, since that call returns only when they close. What
 * is drawn is checked by reading colours from the screen or from a layer's image, where points are
 * multiplied by the window's pixel scale.
 */
#include <string>

#include "app/shell/about_box.h"
#include "app/shell/generic_progress.h"
#include "app/shell/status_bar.h"
#include "app/shell/task_entry.h"
#include "app/shell/task_window.h"
#include "app/view/main_layer.h"
#include "base/message/qk_notification_center.h"
#include "base/thread/qk_operation.h"
#include "base/thread/qk_operation_queue.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/vexo_globals.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/window/framework_messages.h"
#include "gui/window/weak_ptr.h"
#include "tests/app/support/app_test.h"
#include "tests/gfx/support/test_images.h"
#include "tests/gui/support/fake_clock.h"
#include "tests/gui/support/screenshot.h"
#include "tests/gui/support/synthetic_input.h"
#include "tests/support/run_program.h"

namespace {

// Only the job's address goes into the message, and nothing here reads through it, so any distinct
// address can stand for a job; null stands for none.
void PostAboutJob(int code, const void* job, const char* status) {
    QK_Message message(code);
    message.SetPtr("identifier", job);
    message.Set("status", status);
    message.Set("percent", 0.4f);
    QK_NotificationCenter::SharedCenter()->PostNotification(message);
}

using SmallWindows = AppTest;

TEST_F(SmallWindows, TheTaskListFollowsItsJobs) {
    Start();
    TaskWindow tasks;
    // The values do not matter: the elements serve for their three different addresses.
    const int jobs[3] = {};
    PostAboutJob(NOTIFY_TASK_STARTED, &jobs[0], "Unheard");
    tasks.AttachToWindow(&Window());
    tasks.popup({400, 300});
    PostAboutJob(NOTIFY_TASK_STARTED, &jobs[1], "Waiting");
    PostAboutJob(NOTIFY_TASK_STARTED, &jobs[2], "Waiting");
    // Attaching again to the same window must keep the rows already listed and leave the list able
    // to hear about its jobs.
    tasks.AttachToWindow(&Window());
    // Progress also goes out for the first job, which started before the list was attached; that
    // must not make a row for it.
    for (const int& job : jobs)
        PostAboutJob(NOTIFY_TASK_PROGRESS, &job, "Sending");
    PostAboutJob(NOTIFY_TASK_COMPLETED, &jobs[1], "Done");

    EXPECT_EQ(tasks.taskForID(&jobs[0]), nullptr);
    EXPECT_EQ(tasks.taskForID(&jobs[1]), nullptr);
    ASSERT_NE(tasks.taskForID(&jobs[2]), nullptr);
    EXPECT_STREQ(tasks.taskForID(&jobs[2])->Status(), "Sending");
    SaveScreenshot(tasks.taskForID(&jobs[2])->Window(), "task_window");
}

TEST_F(SmallWindows, CancelAsksTheJobToStopAndItsRowStaysUntilItHas) {
    // A real operation is needed here, unlike in the other tests, because the row's cancel reaches
    // the object behind the identifier.
    struct Job : QK_Operation {
        void main() override {}
    } job;
    Start();
    TaskWindow tasks;
    tasks.AttachToWindow(&Window());
    tasks.popup({400, 300});
    PostAboutJob(NOTIFY_TASK_STARTED, &job, "Sending");
    TaskEntry* row = tasks.taskForID(&job);
    ASSERT_NE(row, nullptr);
    QK_Message cancel(MSG_CANCEL);
    row->HandleMessage(&cancel);
    EXPECT_TRUE(job.isCancelled());
    // A job may still report progress before it notices the request; that must not replace the
    // row's "Canceling…".
    PostAboutJob(NOTIFY_TASK_PROGRESS, &job, "Sending");
    EXPECT_STREQ(row->Status(), "Canceling…");

    PostAboutJob(NOTIFY_TASK_COMPLETED, &job, "Cancelled");
    EXPECT_EQ(tasks.taskForID(&job), nullptr);
}

TEST_F(SmallWindows, TheFirstJobThatStartsIsListedInThePopUp) {
    Start();
    const int jobs[2] = {};
    for (const int& job : jobs)
        PostAboutJob(NOTIFY_TASK_STARTED, &job, "Sending");
    // Uses the main window's own list, which no one has opened; the pointer difference in the
    // message is the job's index.
    for (const int& job : jobs)
        EXPECT_NE(Window().Tasks().taskForID(&job), nullptr) << &job - jobs;
    SaveScreenshot(&Window(), "task_list_over_the_main_window");
    // No job was reported as completed, so it is the emptied queue itself that has to clear the
    // rows left over.
    PostAboutJob(kNotifyOperationQueueEmpty, nullptr, "");
    EXPECT_EQ(Window().Tasks().taskForID(&jobs[1]), nullptr);
}

TEST_F(SmallWindows, OnlyItsCornerTurnsTheWelcomeScreenOff) {
    Start();
    for (const auto& [where, staysOn] : {std::pair{QK_Point(400, 100), true}, {{700, 40}, false}}) {
        // Set again in each round, so that the result depends on this click alone and not on the
        // round before.
        VexoGlobals::WelcomeScreen = true;
        WhenModal([where = where](QK_Wnd& window) { Click({&window, where}); });
        Send(Msg::WelcomeScreen);
        EXPECT_EQ(VexoGlobals::WelcomeScreen, staysOn);
    }
}

TEST_F(SmallWindows, APressInTheMainWindowPutsTheWelcomeScreenAway) {
    Start();
    ASSERT_NE(Doc(), nullptr);
    VexoGlobals::WelcomeScreen = true;
    const bool dirty = Doc()->IsDirty();
    WhenModal([](QK_Wnd& welcome) {
        Click({&Window(), QK_Point(400, 300)});
        // If the press did not close it, the test ends the modal run itself; otherwise the command
        // below would never return.
        if (welcome.ContinueModal()) {
            ADD_FAILURE() << "the welcome screen is still there";
            welcome.EndModal(MSG_OK);
        }
    });
    Send(Msg::WelcomeScreen);
    EXPECT_TRUE(VexoGlobals::WelcomeScreen);
    EXPECT_FALSE(QK_Wnd::IsAnyRunningModal());
    EXPECT_EQ(Doc()->IsDirty(), dirty) << "the press only put the picture away";
}

/// The windows that time themselves, on a clock that stands still.
class TimedWindows : public AppTest {
protected:
    // Made after the base fixture and before the test body, so it is in place when Start runs;
    // time then moves only by Advance.
    FakeClock fClock;
};

TEST_F(TimedWindows, TheSplashGoesByItselfOrWithTheStoryAndTheAboutBoxWaitsForTheUser) {
    Start();
    // The weak pointer turns null when the window is destroyed, which is how the test sees the
    // splash go; a plain pointer would dangle.
    const WeakPtr<QK_Wnd> splash = ShowSplash(&Window(), 3);
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->IsShowing()) << "it is not on the screen before the work that it covers";
    EXPECT_FALSE(splash->IsRunningModal()) << "it would keep the story back";
    // Stops at 2.9 of the 3 seconds, where the splash must still be there; the next step brings
    // the clock to 3.1, past its end.
    fClock.Advance(2.9);
    ASSERT_TRUE(splash) << "the splash went early";
    SaveScreenshot(splash, "splash");
    fClock.Advance(0.2);
    EXPECT_FALSE(splash) << "the splash is still there";

    // The story has shown before its time is up.
    const int timers = fClock.CountTimers();
    const WeakPtr<QK_Wnd> early = ShowSplash(&Window(), 3);
    ASSERT_TRUE(early);
    early->CloseWindow();
    EXPECT_FALSE(early);
    // A timer left behind would fire for a window that is gone, so closing early has to bring the
    // count back to what it was.
    EXPECT_EQ(fClock.CountTimers(), timers) << "its timer outlived it";

    WhenModal([this](QK_Wnd& about) {
        // Longer than the splash was given, to show that the about box does not close by time.
        fClock.Advance(5);
        EXPECT_TRUE(about.ContinueModal()) << "the about box went by itself";
        SaveScreenshot(&about, "about_box");
        Click({&about, QK_Point(100, 100)});
        EXPECT_FALSE(about.ContinueModal());
    });
    EXPECT_EQ(AboutBox(&Window(), 0), MSG_OK);
}

TEST_F(SmallWindows, AProgressLayerShowsOverTheEditViewAndGoesWhenTheWorkIsDone) {
    constexpr int kCancelWork = 7001;
    struct Work : QK_Handler {
        void HandleMessage(QK_Message* message) override { fCancelled += message->fWhat == kCancelWork; }
        int fCancelled = 0;
    } work;
    Start();
    const QK_Rect window = Window().Bounds();
    const int scale = Window().PixelScaleFactor();
    const struct {
        int cancelMessage;
        QK_Handler* handler;
        bool hasButton;
    } cases[] = {{0, &work, false}, {kCancelWork, nullptr, false}, {kCancelWork, &work, true}};
    // A button needs both a message and a handler to send it to: the first case lacks the message,
    // the second the handler.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.hasButton);
        auto* progress = new GenericProgress("Working", &Window(), test.cancelMessage, test.handler);
        progress->ShowOver(&Window());
        EXPECT_EQ(GenericProgress::This, progress);
        const QK_Point size = progress->Shape();
        // The layer is exactly 400 points wide without the button, and has another width with it.
        EXPECT_EQ(size.x == 400, !test.hasButton) << size.x;
        EXPECT_EQ(size.y, 72);

        // It shows in the middle of the window, over the edit view, as the work reports without the program handling
        // any events.
        GenericProgressProc(false, 0.5f);
        GenericProgressProc(false, 0.6f);
        // The layer's top left corner when centred: for a window 1000 wide and a layer 400 wide, x
        // is 500 - 200 = 300. The 36 is half the height of 72 checked above.
        const QK_Point corner(window.Width() / 2 - size.x / 2, window.Height() / 2 - 36);
        for (const QK_Point inside : {QK_Point(6, 60), QK_Point(size.x - 6, 10)}) {
            EXPECT_EQ(ColorOnScreen({&Window(), corner + inside}),
                      ColorAt(progress->LayerImage(), inside.x * scale, inside.y * scale))
                << inside.x << ", " << inside.y;
        }
        // Kept to tell later when the layer has gone: the same spot on the screen must then show
        // another colour.
        const rgb_color shown = ColorAt(progress->LayerImage(), 6 * scale, 60 * scale);
        if (test.hasButton)
            SaveScreenshot(&Window(), "generic_progress");

        // The Cancel button stands right of the bar; without it the message is not the work's.
        work.fCancelled = 0;
        if (test.hasButton) {
            // Just the wider layer reaches this spot, as 400 is the full width of the one without
            // a button.
            Click({progress->Window(), QK_Point(400, 40)});
        } else {
            // Hands over the message that the button would send, though there is none; the layer
            // must not pass it on, so the count stays 0.
            QK_Message cancel(kCancelWork);
            progress->HandleMessage(&cancel);
        }
        EXPECT_EQ(work.fCancelled, test.hasButton ? 1 : 0);

        GenericProgressProc(true, 1);
        EXPECT_EQ(GenericProgress::This, nullptr);
        GenericProgressProc(true, 1);  // With none showing, nothing happens.
        // The screen shows the repaint once the display has drawn it, which takes longer on a busy machine.
        EXPECT_TRUE(WaitFor([&] {
            return ColorOnScreen({&Window(), corner + QK_Point(6, 60)}) != shown;
        })) << "it is still on the screen";
    }
}

TEST_F(SmallWindows, ImportingVectorArtLeavesNoProgressBehind) {
    Start();
    const std::string file = fHome.Write("box.svg",
                                         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\">"
                                         "<rect x=\"5\" y=\"5\" width=\"30\" height=\"30\" fill=\"red\"/></svg>");
    // Counted before the import, so that a progress window left open shows up as a difference.
    const size_t windows = QK_Wnd::AllWindows().size();
    Send(Msg::ImportSVG, file);
    Settle();
    EXPECT_EQ(GenericProgress::This, nullptr);
    EXPECT_EQ(QK_Wnd::AllWindows().size(), windows) << "its panel is left open";
    ASSERT_NE(Doc()->SelLayer(), nullptr);
    EXPECT_STREQ(Doc()->SelLayer()->Name(), "box.svg");

    // rsvg-convert and cairo write every colour as percentages.
    const std::string rewritten = fHome.Path("rewritten.svg");
    ASSERT_EQ(RunProgram({"rsvg-convert", "-f", "svg", "-o", rewritten, file}).status, 0);
    // Makes sure that the converter did write percentages; otherwise the import below would prove
    // nothing about them.
    ASSERT_NE(ReadWholeFile(rewritten).find("rgb(100%,0%,0%)"), std::string::npos);
    Send(Msg::ImportSVG, rewritten);
    Settle();
    auto* art = dynamic_cast<MeshLayer*>(Doc()->SelLayer());
    ASSERT_NE(art, nullptr);
    ASSERT_EQ(art->Mesh()->GetNumShapes(), 1);
    // 100% must become the full 255 and 0% must become 0, with the fill opaque.
    EXPECT_EQ(art->Mesh()->GetShape(0)->fMyStyle.fFillCol.value, (rgb_color{255, 0, 0, 255}));
}

TEST_F(SmallWindows, VectorArtThatCannotBeReadIsRefusedWithItsReason) {
    Start();
    using namespace std::string_literals;
    // A picture of 60 pixels' width, whose size holds a "<" beside zero bytes.
    const std::string picture = fHome.Path("picture.png");
    // A PNG stores its width in four bytes, highest first, so 60 becomes 0, 0, 0, 60, and 60 is
    // the character code of "<".
    ASSERT_EQ(RunProgram({"convert", "-size", "60x40", "xc:red", picture}).status, 0);
    const struct {
        int code;
        const char* name;
        // A std::string, because one case holds zero bytes, at the first of which a plain C string
        // would end.
        std::string contents;
        const char* reason;
    } cases[] = {
        {Msg::ImportSVG, "cut.svg",
         "<svg xmlns=\"http://www.w3.org/2000/svg\"><g><rect width=\"9\" height=", "cut short"},
        // UTF-16 without a byte order mark or a declaration: the reason is given whole, its zero bytes read as text
        // once having ended it.
        {Msg::ImportSVG, "utf16.svg", "<\0s\0v\0g\0/\0>\0"s,
         "it is in UTF-16, which it must announce with a byte order mark or an XML declaration."},
        // The picture given a drawing's name.
        {Msg::ImportSVG, "picture.svg", ReadWholeFile(picture),
         "is not an SVG drawing: it does not begin as XML does."},
        {Msg::ImportIllustrator, "lines.eps",
         "%!PS-Adobe-3.0 EPSF-3.0\n0 0 1 setrgbcolor 0 0 moveto 9 0 lineto 0 9 lineto fill\n",
         "Only Adobe Illustrator files"},
    };
    for (const auto& c : cases) {
        const int layers = Doc()->CountLayers();
        // Settles the answer to the alert beforehand, as it opens while the command is being
        // handled.
        fAlerts->WillPress(0);
        Send(c.code, fHome.Write(c.name, c.contents));
        Settle();
        EXPECT_THAT(fAlerts->Take(), testing::ElementsAre("Could not open file.")) << c.name;
        EXPECT_THAT(fAlerts->LastLines(), testing::Contains(testing::HasSubstr(c.reason))) << c.name;
        // A refused file must leave the story as it was, without an empty or half-read layer.
        EXPECT_EQ(Doc()->CountLayers(), layers) << c.name;
    }
}

TEST_F(SmallWindows, TheStatusBarCutsItsLeftTextBeforeTheRightOne) {
    Start();
    StatusBar& bar = *Window().GetMainLayer()->GetStatusBar();
    const char* right = "Frame: 12";
    bar.SetTextRight(right);
    // Far wider than the bar, so the left text has to be cut.
    bar.SetTextLeft(std::string(400, 'W').c_str());

    // The right text ends 16 points in from the bar's right edge, and the left text stops 4 points before it begins.
    QK_Rect inLayer = bar.Bounds();
    bar.ViewToLayer(inLayer);
    // The middle of the free gap. With the right edge at 1000 and a text 60 wide, that text begins
    // at 924 and the left one must stop at 920, so this is 922 and the columns 921 to 923 are
    // checked.
    const int gap = inLayer.right - 16 - QK_App::gRegularFont->StringWidth(right) - 2;
    const int scale = Window().PixelScaleFactor();
    for (int y = inLayer.top + 2; y < inLayer.bottom - 1; ++y) {
        for (const int x : {gap - 1, gap, gap + 1})
            ASSERT_EQ(ColorAt(bar.Layer()->LayerImage(), x * scale, y * scale), QK_ColorOps::WidgetFill)
                << x << ", " << y;
    }
    // What is left of that is written over.
    bool written = false;
    // One differing pixel in this column, 40 points further left, is enough to show that the left
    // text is drawn there; without it, an empty bar would pass the check above.
    for (int y = inLayer.top + 2; y < inLayer.bottom - 1; ++y)
        written |= ColorAt(bar.Layer()->LayerImage(), (gap - 40) * scale, y * scale) != QK_ColorOps::WidgetFill;
    EXPECT_TRUE(written);
}

}  // namespace
