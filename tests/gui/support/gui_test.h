#pragma once

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/window/qk_app.h"
#include "gui/window/qk_layer.h"
#include "gui/window/qk_view.h"
#include "gui/window/qk_wnd.h"
#include "tests/support/temp_dir.h"

class PrivateDisplay;

/// An application that keeps the messages that nobody took.
class TestApp : public QK_App {
public:
    TestApp() : QK_App("Panelvia", "1.3", true) {}

    void HandleMessage(QK_Message* message) override { fMessages.push_back(*message); }
    QK_Wnd* MainWnd() override { return gMainWnd; }
    std::vector<int> Codes() const;

    std::vector<QK_Message> fMessages;
};

/// The base of every test that shows windows. The process has a display of its own, and each test a launched
/// application in colour theme 4 with an empty home folder. Windows that are left over are closed afterwards.
class GuiTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    virtual std::unique_ptr<QK_App> MakeApp() { return std::make_unique<TestApp>(); }
    /// Device pixels to a point.
    virtual int PixelScale() const { return 1; }

    /// The application, when MakeApp has not been overridden.
    TestApp& App() const { return dynamic_cast<TestApp&>(*fApp); }
    /// Ends the application as quitting does, and launches a new one with the same home folder.
    void RestartApp();

    TempDir fHome;
    std::unique_ptr<QK_App> fApp;

private:
    void LaunchApp();
};

/// The display of this process, once a GuiTest has begun.
const PrivateDisplay& TestDisplay();

/// A window with one layer that holds `view`, at the size that the view prefers. It is on the screen on return.
QK_Wnd* ShowInWindow(QK_View* view, unsigned kind = WND_DOCUMENT, QK_Wnd* owner = nullptr);
/// Waits until the window is on the screen and has the keyboard, so that real input reaches it.
void AwaitWindow(QK_Wnd* window);

/// Handles events until the condition holds. False when it still does not after many seconds.
[[nodiscard]] bool WaitFor(const std::function<bool()>& condition);
/// Handles what is queued: posted messages, repaints, deletions. It does not wait for the X server.
void Settle();
/// Has `work` called from inside the next modal loop, with its window; with a title, the next of a window of that
/// title, as one dialog may follow another at the same address. `work` must see to it that the loop ends.
void WhenModal(std::function<void(QK_Wnd&)> work, std::string title = {});
/// Ends the waits of WhenModal whose modal loop has not come, for a step that may show no dialog after all. A wait
/// left running would take the dialog of a later step.
void StopWaitingForModal();

/// Begin a test that shows a web page with `if (RanInItsOwnProcess()) return;`. The browser engine cannot outlive the
/// connection to the desktop, which other tests renew, and its own use of memory offends the sanitizer.
[[nodiscard]] bool RanInItsOwnProcess();
/// How many frames the copy keeps of each allocation: malloc's, three of the counting allocator's, and that of the
/// function that asked for the memory.
inline constexpr int kCopyAllocationFrames = 5;
