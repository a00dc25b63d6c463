#pragma once

#include <vector>

#include "gui/keys/qk_key_binding_manager.h"
#include "gui/widgets/notification_watch.h"
#include "gui/widgets/qk_dialog.h"
#include "gui/widgets/type_ahead.h"

class KeyBindingRow;
class QK_DynamicText;
class QK_ListView;
class QK_PopupMenu;
class QK_ShortButton;

/// The "Keyboard Shortcuts" dialog, in which the user chooses among files of shortcuts and edits them. It works on the
/// tree of the shared manager, which must exist, and posts NOTIFY_KEY_BINDINGS_CHANGED. See key_binding_host.h.
class KeyBindingEditor : public QK_Dialog {
public:
    enum : int {
        kSettingsChosen = 20800,
        kKeyPressed,  ///< With "Key" and "Modifiers".
        kRestoreDefaults,
        kNewFile,
        kDeleteFile,
        kSuggestionChosen,
        kSelectionChanged,
        kFieldFocusChanged,
        kScrollToChosen,
    };

    /// The user's files are in the application's support folder for shortcuts, and in `editorFolder`.
    KeyBindingEditor(QK_Wnd* owner, const char* editorFolder);
    ~KeyBindingEditor() override;

    /// Null says that the defaults cannot be edited.
    void SetStatusMessage(const char* text, bool isError = false);
    static void AdjustDefaultBindings(QK_KeyBinding* root, const char* product);

    void HandleMessage(QK_Message* message) override;
    void OnKeyDown(int key, unsigned modifiers, int rawKey) override;
    void UpdateData(bool save) override;

    QK_PopupMenu* fSettingsPopup = nullptr;
    QK_PopupMenu* fScrollToPopup = nullptr;
    QK_PopupMenu* fSuggestionsPopup = nullptr;
    QK_ListView* fBindingList = nullptr;
    QK_ShortButton* fNewButton = nullptr;
    QK_ShortButton* fDeleteButton = nullptr;
    QK_ShortButton* fRestoreButton = nullptr;
    QK_Button* fDoneButton = nullptr;
    QK_DynamicText* fStatusText = nullptr;

private:
    static constexpr int kDefaultSettings = 0;

    // key_binding_editor.cpp
    void BuildControls();
    void UpdateControls();
    void BindingsChanged(bool rebuild);
    QK_Wnd* AlertParent() const { return Window() ? Window() : OwnerWnd(); }
    void OnSelectionOrFocusChanged();
    void SelectFocusedRow();
    void ApplySuggestion(int item);
    bool FindRowByTyping(int key);
    void ReloadAfterOutsideChange();

    // The rows (key_binding_editor_rows.cpp)
    KeyBindingRow* Row(int position) const;
    /// Null unless an action is selected.
    KeyBindingRow* SelectedRow() const;
    void UpdateTree();
    void AddRows(QK_KeyBinding& node, const QK_String& groupPath);
    void UpdateDuplicateCounts();
    void OnMsg_EditBinding(const QK_Message& message);
    bool AcceptsShortcut(QK_KeyBinding& action, int key, unsigned modifiers);
    void ScrollToGroup(int group);

    // The files (key_binding_editor_files.cpp)
    bool IsEditable() const { return fCurrentSettings != kDefaultSettings; }
    QK_String SettingsLabel(int item) const;
    QK_Path SettingsPath(int item) const;
    QK_Path PathOfFile(const QK_String& name) const;
    /// Returns the item that the application remembers.
    int FillSettingsMenu();
    void RemoveItemIfFileIsGone(int item);
    void CheckSettingsItem(int item);
    /// With `force` even the current ones are loaded, and unsaved changes are dropped.
    void ChooseSettings(int item, bool force);
    void AdoptSettings(int item);
    bool ValidateFile(const QK_Path& path);
    void CommitChanges();
    void NewFile();
    void DeleteFile();
    void RestoreDefaults();

    QK_KeyBindingManager& fManager;
    QK_Path fEditorFolder;
    int fCurrentSettings = kDefaultSettings;  ///< An item of the settings menu.
    bool fDirty = false;
    bool fRebuilding = false;
    bool fPostingChange = false;
    std::vector<QKKeyBindingSuggestion> fSuggestions;
    TypeAhead fTypeAhead;
    NotificationWatch fChangeWatch{this, NOTIFY_KEY_BINDINGS_CHANGED};
};
