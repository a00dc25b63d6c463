/*
 * Passes keys to the shortcut manager and loads the built-in and the custom shortcuts. For a press
 * or a release, ManagerForKey first decides whether shortcuts may have the key at all.
 * LoadKeyBindings has to run first: it connects the binding host and sets up the manager, or ends
 * the process. LoadCustomKeyBindings then applies the user's file, whose name is kept in the
 * globals. A file that is damaged, or outdated and not updated, loses its place there, and the
 * defaults stay in force.
 */
#include <cstdlib>
#include <string_view>

#include "app/app_info.h"
#include "app/shell/alerts.h"
#include "app/shell/kept_settings.h"
#include "app/shell/plix.h"
#include "app/tools/script_interface.h"
#include "app/tools/script_manager.h"
#include "app/tools/tool_script.h"
#include "base/message/qk_notification_center.h"
#include "base/result_codes.h"
#include "engine/vexo_globals.h"
#include "gui/keys/key_binding_host.h"
#include "gui/window/framework_messages.h"
#include "gui/window/qk_view.h"
#include "gui/window/qk_wnd.h"

namespace {

using Manager = QK_KeyBindingManager;

QK_Path BuiltInBindingsFile() {
    return QK_App::ResourceDir().Child("KeyBindings.json");
}

/// Null while the key belongs to a text field, which keeps all but the shortcuts that are not for editing text, and
/// while a dialog runs modally: the bound actions are the main window's, and a key typed into the dialog would close
/// its panels, zoom its view or turn its pages behind the dialog.
Manager* ManagerForKey(int key, unsigned modifiers) {
    if (QK_Wnd::IsAnyRunningModal())
        return nullptr;
    constexpr std::string_view kEditingKeys = "ACVXacvx";
    // The range test comes before the cast, which could fold a larger key code onto a letter: 321
    // would become 65, an "A".
    const bool edits = key > 0 && key <= 'z' && kEditingKeys.find(static_cast<char>(key)) != kEditingKeys.npos;
    // With a text field focused, Command+S and Command+Z go to the manager, while Command+C and a
    // plain "s" stay with the field. Without one, the manager gets them all.
    const bool isShortcut = (modifiers & MODIFIER_COMMAND) && !edits;
    return gFocusedTextControl && !isShortcut ? nullptr : Manager::SharedMgr();
}

/// Empty when the user has chosen none, or it is not to be found.
QK_Path CustomBindingsFile() {
    if (VexoGlobals::KeyBindingsFileName.IsEmpty())
        return {};
    // The folder of the user's support files is searched first, so its file wins when both folders
    // hold one of that name.
    for (const QK_Path& folder : {UserSupportFolder(AppString("/Application/KeyboardShortcuts=Keyboard Shortcuts")),
                                  QK_App::gApp->UnversionedPrefsDir().Child("Bindings")}) {
        const QK_Path file = folder.Child(VexoGlobals::KeyBindingsFileName);
        if (folder.DirExists() && file.FileExists())
            return file;
    }
    return {};
}

// Fills in the file's name without its extension: for "Mine.json", "%s may be damaged." becomes
// "Mine may be damaged."
QK_String WithSetName(const char* textKey) {
    QK_String text = AppString(textKey);
    text.ReplaceString("%s", VexoGlobals::KeyBindingsFileName.LeftToLast('.'));
    return text;
}

void DiscardDamagedFile(const QK_Path& file) {
    Warn(AppString("/Strings/KeyBindings/BadBindingsFile=An error occurred reading the keyboard shortcuts."),
         WithSetName("/Strings/KeyBindings/CannotReadFile=%s may be damaged."),
         AppString(
             "/Strings/KeyBindings/WillRemoveFile=This file will be removed and the default shortcuts will be used."));
    // Only the file goes here; LoadCustomKeyBindings clears the name that points to it.
    file.DeleteFile();
}

/// False when the user declines, or the file cannot be brought up to date.
bool OfferUpdate(const QK_Path& file) {
    const int button = ShowAlert(
        EngineAlert::Kind::Warning,
        {AppString("/Strings/KeyBindings/BindingsFileNeedsUpdate=Your custom keyboard shortcuts are not in sync with "
                   "the current application state."),
         WithSetName("/Strings/KeyBindings/UpdateBindingsFile=Do you want to update the shortcuts in %s?"),
         AppString("/Strings/KeyBindings/UpdatingMayLoseCustomShortcuts=Updating may cause some customized shortcuts "
                   "to be reset.")},
        {AppString("/Strings/KeyBindings/Update=Update"), AppString("/Strings/KeyBindings/UseDefaults=Use Defaults")});
    // Button 0 is "Update". After a refusal the file stays on the disk, and the caller only
    // forgets its name.
    if (button != 0)
        return false;
    if (Manager::UpdateBindingsFileToCurrentVersion(file, BuiltInBindingsFile(), kKeyBindingProduct,
                                                    Plix::AdjustDefaultBindings))
        return true;
    Warn(AppString(
             "/Strings/KeyBindings/FailedUpdatingFile=An error occurred trying to update your keyboard shortcuts."),
         AppString("/Strings/KeyBindings/WillUseDefaultKeyBindings=The default shortcuts will be used."));
    return false;
}

void UpdateToolBindings() {
    if (ScriptManager* scripts = Plix::GetScriptManager())
        scripts->UpdateToolKeyBindings();
}

}  // namespace

bool Plix::AppKeyDown(int key, unsigned modifiers) {
    Manager* manager = ManagerForKey(key, modifiers);
    return manager && manager->ProcessKeyDown(key, modifiers);
}

bool Plix::AppKeyUp(int key, unsigned modifiers) {
    Manager* manager = ManagerForKey(key, modifiers);
    return manager && manager->ProcessKeyUp(key, modifiers);
}

void Plix::AdjustDefaultBindings(QK_KeyBinding* root, const char* product) {
    if (ScriptManager* scripts = GetScriptManager())
        scripts->AdjustKeyBindings(root, product);
}

void Plix::LoadKeyBindings() {
    // The host gets the address of the global, not a copy, so both sides see the same name when it
    // changes.
    gKeyBindingHost.fileName = &VexoGlobals::KeyBindingsFileName;
    gKeyBindingHost.adjustDefaults = AdjustDefaultBindings;
    gKeyBindingHost.updateToolBindings = UpdateToolBindings;
    // KeepSettingsNow is overloaded; the lambda picks the form without arguments.
    gKeyBindingHost.keepFileName = [] { KeepSettingsNow(); };

    // The menus and the main layer see to the keys of menu items and tools.
    const QK_Path file = BuiltInBindingsFile();
    if (Manager::InitWithProduct(kKeyBindingProduct, file, Manager::GetBindingsVersion(file), false, false, false))
        return;
    ShowAlert(
        EngineAlert::Kind::Warning,
        {AppString("/Strings/AFatalErrorOccurredLoadingTheApplication=A fatal error occurred loading the application"),
         AppString("/Strings/YouMayNeedToReinstallThisApplication=Reinstall this application to correct the problem.")},
        {AppString("/Strings/Quit=Quit")});
    // Leaves without running destructors or exit handlers, so OnQuit does not run and the
    // half-started application stores nothing.
    std::_Exit(EXIT_FAILURE);
}

void Plix::LoadCustomKeyBindings() {
    const QK_Path file = CustomBindingsFile();
    if (file.IsEmpty() || !Manager::SharedMgr())
        return;
    bool outdated = false;
    // The built-in file sets the version that the custom file is measured against.
    const int version = Manager::GetBindingsVersion(BuiltInBindingsFile());
    const int result = Manager::BindingsFileRequiresUpdate(file, version, kKeyBindingProduct, outdated, false);
    // A damaged file is removed after a warning. Another failure returns quietly and keeps the
    // name, so the file is tried again at the next start.
    const bool damaged = result == Manager::kResultDamagedFile;
    if (damaged)
        DiscardDamagedFile(file);
    else if (result != kResultOk)
        return;
    // OfferUpdate is asked only about a file that could be read and is outdated. Clearing the name
    // keeps later starts from repeating the question once the settings are saved.
    if (damaged || (outdated && !OfferUpdate(file))) {
        VexoGlobals::KeyBindingsFileName = "";
        return;
    }

    // The tools' shortcuts are refreshed after the custom file is in place, and the observers hear
    // of it last, when both are done.
    Manager::SharedMgr()->UpdateBindings(file);
    UpdateToolBindings();
    QK_NotificationCenter::SharedCenter()->PostNotification(NOTIFY_KEY_BINDINGS_CHANGED);
}
