/*
 * Keeps the settings menu in step with the shortcut files on disk, and moves bindings between
 * those files and the manager's tree. A menu item is known by its position: 0 is the defaults, and
 * any other label becomes a file name once the extension is put back. ChooseSettings is the common
 * path: it checks the file, has the manager load it, and lets AdoptSettings record the item and
 * refresh the dialog. CommitChanges goes the other way and writes the tree to the file of
 * fCurrentSettings, so the tree and that item must change together.
 */
#include "base/io/file_replacement.h"
#include "base/io/qk_file_lister.h"
#include "base/result_codes.h"
#include "base/thread/qk_thread.h"
#include "gui/keys/editor_texts.h"
#include "gui/keys/key_binding_editor.h"
#include "gui/keys/key_binding_host.h"
#include "gui/widgets/qk_alert.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/window/qk_app.h"

namespace {

constexpr const char* kExtension = ".json";
constexpr const char* kBadFile =
    "/Dialogs/KeyBindings/BadBindingsFile=An error occurred reading the keyboard shortcuts.";
constexpr const char* kCannotBeUndone = "/Dialogs/KeyBindings/ThisChangeCannotBeUndone=This change cannot be undone.";

QK_Path DefaultsPath() {
    return QK_App::ResourceDir().Child("KeyBindings.json");
}

/// Empty when the application has none.
QK_Path UserFolder() {
    return QK_App::gApp->UserSupportFilesFolder(AppString("/Application/KeyboardShortcuts=Keyboard Shortcuts"));
}

void Warn(QK_Wnd* parent, const char* message, const char* detail = nullptr) {
    QK_DoAlert(parent, ALERT_WARNING, message, detail, nullptr, AppString("/Strings/OK=OK"));
}

// The confirming button is listed first, so its answer is 0; Cancel gives another number and
// counts as a refusal. `question` may be null when the message already asks.
bool Confirm(QK_Wnd* parent, const char* message, const char* detail, const char* question, const char* buttonKey) {
    return QK_DoAlert(parent, ALERT_WARNING, message, detail, question, AppString(buttonKey),
                      AppString("/Strings/Cancel=Cancel")) == 0;
}

// Does not tell whether the file was removed. ChooseSettings finds out afterwards by looking for
// the file again.
void OfferToRemove(QK_Wnd* parent, const QK_Path& path, const char* message, const char* detail) {
    if (Confirm(parent, message, detail,
                AppString("/Dialogs/KeyBindings/RemoveThisFile=Do you want to remove this file?"),
                "/Dialogs/KeyBindings/Remove=Remove"))
        path.DeleteFile();
}

// True only when the update succeeded. After Cancel the file is left as it was, and the caller
// treats it as refused.
bool OfferToUpdate(QK_Wnd* parent, const QK_Path& path, const char* product) {
    if (!Confirm(
            parent,
            AppString("/Dialogs/KeyBindings/BindingsFileNeedsUpdate=The selected keyboard shortcuts file is not in "
                      "sync with the current application state."),
            AppString("/Dialogs/KeyBindings/UpdatingMayLoseCustomShortcuts=It must be updated to use it. Updating "
                      "may cause some customized shortcuts to be reset."),
            FilledText("/Dialogs/KeyBindings/UpdateBindingsFile=Do you want to update the shortcuts in %s?",
                       {path.BaseName()}),
            "/Dialogs/KeyBindings/Update=Update"))
        return false;
    if (QK_KeyBindingManager::UpdateBindingsFileToCurrentVersion(path, DefaultsPath(), product,
                                                                 KeyBindingEditor::AdjustDefaultBindings))
        return true;
    OfferToRemove(
        parent, path,
        AppString("/Dialogs/KeyBindings/FailedUpdatingFile=An error occurred trying to update the keyboard shortcuts."),
        AppString("/Dialogs/KeyBindings/WillUseDefaultKeyBindings=This file cannot be used."));
    return false;
}

/// Empty after Cancel.
QK_String AskForFileName(QK_Wnd* parent) {
    constexpr const char* kRequest =
        "/Dialogs/KeyBindings/EnterNameForBindingsFile=Enter a name to give the new shortcuts file:";
    for (QK_String name; QK_DoTextEntryAlert(parent, AppString(kRequest), name);) {
        if (!name.IsEmpty()) {
            // Sanitizing comes before the test for a leading dot, so the test sees the name that
            // will be used. ".keys" becomes "_keys.json", while "Mine.json" keeps its single
            // extension.
            name.SanitizeFileName(false);
            if (name.BeginsWith("."))
                name.SetAt(0, '_');  // It would be a hidden file.
            return name.EndsWith(kExtension) ? name : name + kExtension;
        }
        Warn(parent,
             AppString("/Dialogs/KeyBindings/MustEnterAName=To create a new shortcuts file you must enter a name."));
    }
    return {};
}

// Advises a shorter name only above 255: a length of 256 gets that advice, 255 gets the general
// explanation about the disk.
void ReportFailedCreation(QK_Wnd* parent, const QK_String& name) {
    constexpr int kLongestName = 255;
    Warn(parent,
         AppString("/Dialogs/KeyBindings/ErrorPreventedCreatingNewBindingsFile=A system error prevented creating a new "
                   "shortcuts file."),
         name.Length() > kLongestName
             ? AppString("/Dialogs/KeyBindings/TryUsingAShorterName=Try using a shorter name for your shortcuts file.")
             : AppString("/Dialogs/KeyBindings/ErrorCreatingBindingsExplanation=This may be due to a full disk, a "
                         "problem with write access, or a problem on the disk."));
}

}  // namespace

// The menu of settings

QK_String KeyBindingEditor::SettingsLabel(int item) const {
    return fSettingsPopup->Menu()->ItemLabelByID(item);
}

// A file in the user's folder hides one of the same name in the editor folder. When neither
// exists, the path in the editor folder is returned, so a caller must still test for the file.
QK_Path KeyBindingEditor::PathOfFile(const QK_String& name) const {
    const QK_Path userFolder = UserFolder();
    return !userFolder.IsEmpty() && userFolder.Child(name).FileExists() ? userFolder.Child(name)
                                                                        : fEditorFolder.Child(name);
}

QK_Path KeyBindingEditor::SettingsPath(int item) const {
    return item == kDefaultSettings ? DefaultsPath() : PathOfFile(SettingsLabel(item) + kExtension);
}

int KeyBindingEditor::FillSettingsMenu() {
    QK_StringList labels;
    for (const QK_Path& folder : {UserFolder(), fEditorFolder}) {
        const QK_FileLister lister(folder);
        for (const QK_String& name : lister.Names()) {
            // Both folders may hold the same name. It gets one item, since the label alone could
            // not tell the two apart, and PathOfFile picks the file.
            if (name.EndsWith(kExtension))
                labels.AddIfUnique(name.LeftToLast('.'));
        }
    }
    labels.Sort();

    QK_Menu* menu = fSettingsPopup->Menu();
    menu->AddItem(AppString("/Dialogs/KeyBindings/Default=Default"), 0, kSettingsChosen);
    int remembered = kDefaultSettings;
    for (const QK_String& label : labels) {
        // The count before an item is added is the position it will get. With labels "A" and "B"
        // after the defaults, "B" is added when the count is 2 and so is item 2. If no label
        // matches, the defaults are returned.
        if (gKeyBindingHost.fileName && *gKeyBindingHost.fileName == label + kExtension)
            remembered = menu->CountItems();
        menu->AddItem(label, 0, kSettingsChosen);
    }
    return remembered;
}

void KeyBindingEditor::CheckSettingsItem(int item) {
    fSettingsPopup->Menu()->UncheckAll();
    fSettingsPopup->Menu()->SetCheckedAtIndex(item, true);
    fSettingsPopup->Redraw();
}

// The item must not be the current one, or fCurrentSettings would come to mean its neighbour.
// Callers here have switched to other settings by then.
void KeyBindingEditor::RemoveItemIfFileIsGone(int item) {
    if (item == kDefaultSettings || SettingsPath(item).FileExists())
        return;
    // Later items move up by one, and the current position has to follow: if item 2 goes while 3
    // is current, 3 becomes 2.
    fSettingsPopup->Menu()->RemoveItem(item);
    if (item < fCurrentSettings)
        --fCurrentSettings;
}

// Loading and saving

bool KeyBindingEditor::ValidateFile(const QK_Path& path) {
    bool needsUpdate = false;
    const int result = QK_KeyBindingManager::BindingsFileRequiresUpdate(
        path, fManager.fVersion, fManager.fProductString, needsUpdate, fManager.fClearDuplicates);
    if (result == kResultOk)
        return !needsUpdate || OfferToUpdate(AlertParent(), path, fManager.fProductString);
    // Only a damaged file is offered for removal. Other failures just bring a warning, as there
    // may be no file to remove.
    if (result == QK_KeyBindingManager::kResultDamagedFile) {
        OfferToRemove(AlertParent(), path, AppString(kBadFile),
                      FilledText("/Dialogs/KeyBindings/CannotReadFile=%s may be damaged.", {path.BaseName()}));
    } else {
        Warn(AlertParent(), AppString(kBadFile),
             FilledText("/Dialogs/KeyBindings/FileIsMissing=The shortcuts file for %s is missing.", {path.BaseName()}));
    }
    return false;
}

/// The manager's tree is that of this item now.
void KeyBindingEditor::AdoptSettings(int item) {
    // Set before BindingsChanged, because rows ask IsEditable, which reads this, to decide whether
    // they get a key field.
    fCurrentSettings = item;
    fDirty = false;
    if (gKeyBindingHost.fileName) {
        const QK_String name = IsEditable() ? SettingsLabel(item) + kExtension : QK_String();
        // Compared before the setting is overwritten, so that loading the same file again does not
        // write the application's settings.
        const bool changed = name != *gKeyBindingHost.fileName;
        *gKeyBindingHost.fileName = name;
        if (changed && gKeyBindingHost.keepFileName)
            gKeyBindingHost.keepFileName();
    }
    BindingsChanged(true);
    SetStatusMessage(IsEditable() ? "" : nullptr);
}

void KeyBindingEditor::ChooseSettings(int item, bool force) {
    CheckSettingsItem(item);
    if (!force && item == fCurrentSettings)
        return;
    // Pending edits are handed over while the tree and fCurrentSettings still belong to the old
    // file; after the load below they would be gone.
    if (!force && fDirty)
        UpdateData(true);

    const QK_Path path = SettingsPath(item);
    // The defaults skip validation, and a refused file never reaches the manager. Without `force`,
    // fCurrentSettings then stays as it was.
    if ((item == kDefaultSettings || ValidateFile(path)) && fManager.UpdateBindings(path)) {
        AdoptSettings(item);
    } else {
        // There are no earlier settings to go back to, and other settings must not be saved over the refused file.
        if (force) {
            fManager.UpdateBindings(DefaultsPath());
            AdoptSettings(kDefaultSettings);
        }
        RemoveItemIfFileIsGone(item);
    }
    // The check mark was put on the requested item at the start. This moves it to the item really
    // in use, which differs after a refusal.
    CheckSettingsItem(fCurrentSettings);
    UpdateControls();
}

void KeyBindingEditor::CommitChanges() {
    // The flag stays down even if the write fails, so ChooseSettings does not try to save again
    // until another edit raises it.
    fDirty = false;
    if (!IsEditable() || ReplaceFileContents(SettingsPath(fCurrentSettings), fManager.Description(true).View()))
        return;
    Warn(AlertParent(),
         AppString("/Dialogs/KeyBindings/CouldNotSaveChanges=An system error occurred while saving changes to your "
                   "keyboard shortcuts."),
         FilledText("/Dialogs/KeyBindings/ChangesToFileWillNotBeSaved=Changes to %s will not be saved to disk.",
                    {SettingsLabel(fCurrentSettings)}));
}

// The buttons

void KeyBindingEditor::NewFile() {
    const QK_String wanted = AskForFileName(AlertParent());
    if (wanted.IsEmpty())
        return;
    // The name must be free in both folders, or one file would hide the other.
    QK_String name = wanted;
    // Each number is added to the wanted name, not to the last attempt, so suffixes do not pile
    // up: "Mine.json", "Mine_1.json", "Mine_2.json".
    for (int number = 1; PathOfFile(name).ItemExists(); ++number)
        name = QK_String::StringWithFormat("%s_%d%s", wanted.LeftToLast('.').Buffer(), number, kExtension);
    const QK_Path folder = UserFolder().IsEmpty() ? fEditorFolder : UserFolder();
    if (!folder.CreateDirs() || !DefaultsPath().CopyFile(folder.Child(name))) {
        ReportFailedCreation(AlertParent(), name);
        return;
    }
    // AddItem's result is one more than the new item's position. The item stands last, out of
    // alphabetical order, until the menu is filled again. Without `force`, edits to the previous
    // file are saved first.
    ChooseSettings(fSettingsPopup->Menu()->AddItem(name.LeftToLast('.'), 0, kSettingsChosen) - 1, false);
}

void KeyBindingEditor::DeleteFile() {
    const int item = fCurrentSettings;
    if (!IsEditable()) {
        QK_Beep();
        return;
    }
    const QK_String question = FilledText(
        "/Dialogs/KeyBindings/ConfirmDeleteBindings=Are you sure you want to delete %s?", {SettingsLabel(item)});
    if (!Confirm(AlertParent(), question, AppString(kCannotBeUndone), nullptr, "/Dialogs/KeyBindings/Delete=Delete"))
        return;
    // A failed deletion only beeps; the dialog still goes to the defaults, but the item stays
    // because its file does.
    if (!SettingsPath(item).DeleteFile())
        QK_Beep();
    // Forced, because saving pending edits here would write the deleted file anew.
    ChooseSettings(kDefaultSettings, true);
    // If the editor folder has a file of the same name, the item stays and now stands for that
    // one.
    RemoveItemIfFileIsGone(item);
}

void KeyBindingEditor::RestoreDefaults() {
    constexpr const char* kQuestion =
        "/Dialogs/KeyBindings/ConfirmResetDefaults=Are you sure you want to reset all the shortuts in this file to "
        "defaults?";
    if (!IsEditable() ||
        !Confirm(AlertParent(), AppString(kQuestion), AppString(kCannotBeUndone), nullptr,
                 "/Dialogs/KeyBindings/RestoreTheDefaults=Restore Defaults") ||
        !fManager.UpdateBindings(DefaultsPath()))
        return;
    // The item stays the same while the tree now holds the defaults, so the commit that follows
    // writes them into the user's file. It does so although fDirty has just been cleared, since
    // CommitChanges does not test it.
    AdoptSettings(fCurrentSettings);
    CommitChanges();
    UpdateControls();
}
