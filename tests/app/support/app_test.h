#pragma once

#include <optional>

#include "app/app_host.h"
#include "app/messages.h"
#include "app/shell/app_engine_host.h"
#include "app/shell/plix_wnd.h"
#include "tests/app/support/scripted_alerts.h"
#include "tests/gui/support/gui_test.h"
#include "tests/gui/support/scripted_file_dialogs.h"

/// The base of tests of the whole application. Alerts and file dialogs are answered from scripts.
class AppTest : public GuiTest {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<QK_App> MakeApp() override;

    /// Runs the start-up with VexoGlobals as the saved settings. Unless the test has changed them, there are no
    /// questions, no wizard and no welcome screen, and the window has a new document.
    void Start(const std::string& startupPath = "");
    /// Ends the run as quitting does, but without a question, and launches again. `Start` comes next.
    void Relaunch();

    static PlixWnd& Window() { return *AppHost::Current().MainWindow(); }
    static VexoDoc* Doc() { return AppHost::Current().Doc(); }
    /// As a menu item sends it, with a "path" unless that is empty.
    static void Send(int code, const std::string& path = "");
    /// Draws the edit view as the window does when the story changed, running the layer scripts.
    static void DrawTheStory();

    std::optional<ScriptedAlerts<AppEngineHost>> fAlerts;
    ScriptedFileDialogs fFileDialogs;
};
