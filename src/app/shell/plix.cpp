/*
 * Takes the application from its construction to its end. The constructor connects script errors,
 * the script console, the clipboard and the 3D context to the libraries that need them, and the
 * destructor takes the script and 3D hooks out again. ReadyToRun starts things in a fixed order,
 * with the settings first because later steps read them, and opens the main window. The
 * preferences carry state from one run to the next, including the mark by which a crash in touch
 * start-up is recognised. On the way out the globals are copied back into them.
 */
#include "app/shell/plix.h"

#include "app/app_info.h"
#include "app/messages.h"
#include "app/shell/alerts.h"
#include "app/shell/app_engine_host.h"
#include "app/shell/content_folder.h"
#include "app/shell/plix_wnd.h"
#include "app/shell/welcome_screen.h"
#include "app/tools/script_interface.h"
#include "app/tools/script_manager.h"
#include "app/tools/tool_script.h"
#include "base/hooks.h"
#include "base/text/ascii.h"
#include "base/thread/caught_failure.h"
#include "engine/vexo_globals.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_base_widget.h"
#include "media/support/b_environment.h"
#include "media/support/pb_context_3d.h"
#include "platform/clipboard.h"
#include "portable/pico/pico_core.h"
#include "raster3d/pb_context.h"
#include "script/gui/qk_lua_console.h"
#include "script/host/qk_lua.h"

namespace {

constexpr const char* kVersionKey = "PanelviaVersion";
constexpr const char* kLocaleKey = "Locale";
constexpr const char* kNoTouchKey = "DisableMultiTouchSupport";
/// It is in the saved preferences only while touch input is starting, and so after a crash in there.
constexpr const char* kTouchCrashKey = "WacomDriverCrashed";

bool UserDisablesTouch() {
    // Puts a space after a translated sentence, so that the parts join into one paragraph.
    const auto sentence = [](const char* key) { return QK_String(AppString(key)) + " "; };
    const QK_String question =
        sentence(
            "/Application/WacomDriverProblem=Zephra Studio encountered a problem initializing the Wacom driver for "
            "touch support when it was last launched.") +
        AppString(
            "/Application/DisableTouchSupport=Do you want to disable touch support until this issue is resolved?");
    const QK_String detail =
        sentence("/Application/DriverIncompatability=There may be an driver incompatibility issue on your system.") +
        sentence("/Application/ContactWacom=If this issue persists contact Wacom technical support for a resolution.") +
        AppString(
            "/Application/TouchSupportCanBeReenabled=Touch support can be reenabled in the application preferences.");
    // Button 0 is "Disable"; with another answer touch stays on.
    return ShowAlert(
               EngineAlert::Kind::Warning, {question, detail},
               {AppString("/Application/Disable=Disable"), AppString("/Application/LeaveEnabled=Leave Enabled")}) == 0;
}

unsigned BuildFontTables(void*) {
    // A table that cannot be made now, as when memory runs out, is made when fonts are first asked for.
    (void)CaughtFailure([] { QK_Font::BuildFontTables(); });
    return 0;
}

}  // namespace

Plix::Plix()
    : QK_App(kApplicationName, kApplicationVersion, true),
      fEngineHost(std::make_unique<AppEngineHost>()),
      fScriptManager(std::make_unique<ScriptManager>()) {
    QK_ColorOps::SetUIColorTheme(QK_ColorOps::kThemeDark);
    QK_BaseWidget::gWidgetRoundness = 0.5f;
    QK_BaseWidget::gDrawingStyle = QK_BaseWidget::kStandardStyle;
    SetScriptErrorHandler(QK_Lua::PrintError);
    QK_Lua::SetConsole(QK_LuaConsole::AddMessage);
    BaseEnvironment::copyToClipboard = [](const char* text) { Clipboard::SetText(text); };
    // Pixel maps asked for the 3D depth get a software 3D context.
    gMake3dContext = PB_Make3dContext;
    pico_initialize();
}

Plix::~Plix() {
    // After a short run the font thread may still be at work, so it is waited for before the
    // globals are freed.
    if (fFontTableThread)
        QK_WaitForThread(fFontTableThread);
    VexoGlobals::FreeGlobals();
    gMake3dContext = nullptr;
    SetScriptErrorHandler({});
    QK_Lua::SetConsole({});
    // An unattended start sent scripts' output to the standard streams; the next application in this process may be
    // one that a user attends.
    QK_Lua::gSendOutputToStdout = false;
    pico_shutdown();
}

Plix* Plix::PlixApp() {
    return dynamic_cast<Plix*>(gApp);
}

// Also null after OnQuit, which destroys the script manager while the application object lives on,
// so callers have to test the result.
ScriptManager* Plix::GetScriptManager() {
    return PlixApp() ? PlixApp()->fScriptManager.get() : nullptr;
}

QK_Wnd* Plix::MainWnd() {
    return gMainWnd;
}

bool Plix::IsUnattendedStart(const char* startupPath) {
    // As the window tells a script from a document: a story in a folder named "x.lua" is no script, nor is a link
    // named so that leads to a story.
    return startupPath && PlixWnd::IsScript(startupPath);
}

bool Plix::OptionTakesValue(const char* option) const {
    return EqualsIgnoringCase(option, "-log");
}

void Plix::ReadyToRun(const char* startupPath) {
    // An unattended start gets neither the question about the content folder nor the welcome
    // screen, which would wait for somebody to answer.
    const bool attended = !IsUnattendedStart(startupPath);
    QK_Lua::gSendOutputToStdout = !attended;
    SetApplicationIcon("panelvia");
    LoadSettings();
    if (attended && VexoGlobals::AskToCopyAppFiles && !HasUsableContentFolder())
        SendMessage(Msg::ChooseContentFolder);
    StartTouchInput();
    LoadBrushes();
    LoadKeyBindings();
    fFontTableThread = QK_SpawnThread(BuildFontTables, nullptr, 0, "Build Font Tables");

    auto* window = new PlixWnd(startupPath);
    window->Companions().OpenRememberedPanels();
    // Has to follow LoadKeyBindings, which sets up the shared manager that the custom shortcuts
    // are loaded into.
    LoadCustomKeyBindings();
    if (attended && VexoGlobals::WelcomeScreen)
        WelcomeScreen(window);
    // A focused text control keeps most keys from the shortcuts (see ManagerForKey), so the focus
    // is taken from it before the user begins.
    if (gFocusedTextControl)
        gFocusedTextControl->Focus(false);
}

void Plix::LoadSettings() {
    QK_Message& prefs = *Prefs();
    // Read before the preferences may be cleared, because the locale is the one value carried
    // over. Preferences without a version key are emptied as a whole; the version set below
    // protects them at the next start.
    const QK_String locale = prefs.GetOr<QK_String>(kLocaleKey, Locale());
    if (!prefs.HasKey(kVersionKey))
        prefs.ClearKeys();
    if (!locale.IsEmpty())
        prefs.Set(kLocaleKey, locale.Buffer());
    prefs.Set(kVersionKey, kBuildNumber);

    // Only now, because it makes cursors, and those need the desktop.
    VexoGlobals::InitializeGlobals();
    VexoGlobals::LoadGlobals(&prefs);
    // Set after loading, so that these values hold at each start, whatever the last run stored.
    VexoGlobals::ProjStart = 0;
    VexoGlobals::TopStatusBar = false;
    VexoGlobals::AutoCenterNewLayers = false;
    VexoGlobals::QualityFlags =
        LDQ_FILLS | LDQ_OUTLINES | LDQ_IMAGES_HQ | LDQ_MASKING | LDQ_TRANSPARENCY | LDQ_BRUSHES | LDQ_SHAPE_EFFECTS;
}

// Returns at once if the user has disabled touch. Otherwise a mark in the saved preferences
// surrounds the start of touch input: if the process dies in there, the next start finds the mark
// and asks first. With "Leave Enabled" the old mark is still in the file during the new attempt,
// so a second crash is noticed too.
void Plix::StartTouchInput() {
    QK_Message& prefs = *Prefs();
    if (prefs.GetBool(kNoTouchKey))
        return;
    if (!prefs.HasKey(kTouchCrashKey)) {
        prefs.Set(kTouchCrashKey, true);
        // The mark must reach the file before touch starts; in memory alone it would be lost with
        // the process.
        SavePrefs();
        InitMultiTouch();
    } else if (UserDisablesTouch()) {
        gMultitouchAvailable = false;
        prefs.Set(kNoTouchKey, true);
    } else {
        InitMultiTouch();
    }
    prefs.Remove(kTouchCrashKey);
    SavePrefs();
}

// The window closes while the scripts, globals and brushes still exist. The globals are stored
// after that, so changes made during the closing are included.
void Plix::OnQuit() {
    if (QK_Wnd* window = MainWnd())
        window->CloseWindow();
    fScriptManager.reset();
    VexoGlobals::SaveGlobals(Prefs());
    ReleaseBrushes();
}

void Plix::KeepUnsavedWork() {
    if (auto* window = dynamic_cast<PlixWnd*>(MainWnd()))
        window->KeepUnsavedWork();
}

void Plix::KeepUnsavedWorkWithoutDisplay() {
    if (auto* window = dynamic_cast<PlixWnd*>(MainWnd()))
        window->KeepUnsavedWorkWithoutDisplay();
}

// Gathers the open panels, the window placements and the globals for the preferences, without
// asking for a save here. If there is no main window of the expected type, only the panels are
// left out.
void Plix::StoreSettingsWithoutDisplay() {
    if (auto* window = dynamic_cast<PlixWnd*>(MainWnd()))
        window->Companions().RememberOpenPanels();
    for (QK_Wnd* window : QK_Wnd::AllWindows())
        window->StorePlacement();
    VexoGlobals::SaveGlobals(Prefs());
}

void Plix::HandleMessage(QK_Message* message) {
    if (message->fWhat == Msg::ChooseContentFolder) {
        // With a path the folder has been chosen already; without one, as ReadyToRun sends the
        // message, the user is offered the choice.
        if (message->HasKey("path"))
            UseAsContentFolder(message->GetString("path"));
        else
            OfferContentFolder();
    } else if (message->fWhat == Msg::EndModalWindow) {
        // The cast is unchecked, so the sender must have stored a pointer to a QK_Wnd that is
        // still alive. A null pointer is ignored.
        if (auto* window = static_cast<QK_Wnd*>(message->GetPtr("Wnd")))
            window->EndModal(message->GetInt("result"));
    } else {
        QK_App::HandleMessage(message);
    }
}
