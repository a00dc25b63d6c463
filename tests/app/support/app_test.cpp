/*
 * Carries a test through the life of the application. SetUp puts the scripted alerts in place and
 * sets the globals, Start writes those globals to the preferences and runs the start-up, and Send
 * drives the running program. A test that wants other settings changes VexoGlobals between SetUp
 * and Start.
 */
#include "tests/app/support/app_test.h"

#include "app/app_info.h"
#include "app/shell/plix.h"
#include "app/view/plix_view.h"
#include "engine/vexo_globals.h"
#include "gui/window/event_scope.h"

std::unique_ptr<QK_App> AppTest::MakeApp() {
    return std::make_unique<Plix>();
}

void AppTest::SetUp() {
    GuiTest::SetUp();
    fAlerts.emplace();
    VexoGlobals::InitializeGlobals();
    VexoGlobals::StartupFile = "";
    VexoGlobals::WelcomeScreen = false;
    VexoGlobals::AskToCopyAppFiles = false;
}

void AppTest::TearDown() {
    if (fApp)
        fApp->CocoaIsQuitting();
    // Hosts go in the reverse of the order in which they came.
    fAlerts.reset();
    GuiTest::TearDown();
}

void AppTest::Relaunch() {
    fApp->CocoaIsQuitting();
    fAlerts.reset();
    RestartApp();
    fAlerts.emplace();
    // Replaces the globals still in memory with what the new application's preferences hold.
    VexoGlobals::LoadGlobals(fApp->Prefs());
}

void AppTest::Start(const std::string& startupPath) {
    fApp->Prefs()->Set("PanelviaVersion", kBuildNumber);
    VexoGlobals::SaveGlobals(fApp->Prefs());
    fApp->ReadyToRun(startupPath.c_str());
    Settle();
}

void AppTest::Send(int code, const std::string& path) {
    {
        const EventScope scope(&Window());
        QK_Message message(code);
        if (!path.empty())
            message.Set("path", path.c_str());
        AppHost::Current().SendToMainLayer(message);
    }
    // Outside the braces, so the EventScope has ended before this runs.
    Settle();
}

void AppTest::DrawTheStory() {
    AppHost::Current().Send(Msg::RedrawViews);
    QK_BaseImage picture;
    // The picture is dropped; only the drawing matters.
    AppHost::Current().CurEditView()->CapturePixels(picture, true);
}
