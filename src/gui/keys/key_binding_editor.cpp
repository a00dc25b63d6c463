/*
 * Runs the dialog in which the user chooses a settings file and edits its keyboard shortcuts in a
 * list of rows. Controls and rows report through messages, which HandleMessage hands to the method
 * for each; a suggested shortcut takes the same way into a binding as a pressed key. Edits are
 * committed in UpdateData and then announced to the rest of the program, with a flag that keeps
 * the editor from answering its own announcement. The key binding manager is shared, and its
 * fInitialized flag stays false from the end of the constructor until the destructor.
 */
#include "gui/keys/key_binding_editor.h"

#include "base/message/qk_message.h"
#include "base/text/app_strings.h"
#include "base/util/scope_guard.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/keys/key_binding_host.h"
#include "gui/keys/key_binding_row.h"
#include "gui/keys/key_names.h"
#include "gui/widgets/qk_alert.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/widgets/qk_list_view.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_short_button.h"
#include "gui/widgets/qk_static_text.h"

namespace {

constexpr QK_Point kListSize(680, 400);
constexpr int kSettingsPopupWidth = 240;
constexpr int kPopupWidth = 200;
constexpr int kDoneButtonWidth = 64;
constexpr int kSuggestionCount = 10;

QK_PopupMenu* NewPopup(int width, bool showsChecked, const char* titleKey) {
    auto* popup = new QK_PopupMenu(width, showsChecked);
    popup->SetMenu(new QK_Menu(AppString(titleKey)));
    return popup;
}

// Lays the views out in one row. Pop closes what PushH opened; without it, later children would
// land inside this row.
void AddRow(QK_LayoutView* layout, unsigned alignment, std::initializer_list<QK_View*> views) {
    layout->PushH(alignment);
    for (QK_View* view : views)
        layout->AddChildWithOptions(view, ALIGN_CENTER);
    layout->Pop();
}

}  // namespace

KeyBindingEditor::KeyBindingEditor(QK_Wnd* owner, const char* editorFolder)
    : QK_Dialog(AppString("/Dialogs/KeyBindings/Title=Keyboard Shortcuts"), owner),
      fManager(*QK_KeyBindingManager::SharedMgr()),
      fEditorFolder(editorFolder) {
    // The controls must exist before the lines below use them. What FillSettingsMenu returns is
    // the settings entry to open first.
    BuildControls();
    ChooseSettings(FillSettingsMenu(), true);
    SetPreFocusView(fBindingList);
    // The keys that are pressed here are not to run their commands.
    fManager.fInitialized = false;
}

// The manager outlives the dialog, so without this the shortcuts would stay off after it closes.
// The flag becomes true whatever it was before the editor opened.
KeyBindingEditor::~KeyBindingEditor() {
    fManager.fInitialized = true;
}

void KeyBindingEditor::BuildControls() {
    constexpr const char* kSettingsTitle = "/Dialogs/KeyBindings/CurrentSettings=Current Settings";
    fSettingsPopup = NewPopup(kSettingsPopupWidth, true, kSettingsTitle);
    fNewButton = new QK_ShortButton(AppString("/Dialogs/KeyBindings/New=New..."), kNewFile);
    fDeleteButton = new QK_ShortButton(AppString("/Dialogs/KeyBindings/Delete...=Delete..."), kDeleteFile);
    fRestoreButton =
        new QK_ShortButton(AppString("/Dialogs/KeyBindings/RestoreDefaults=Restore Defaults..."), kRestoreDefaults);
    fBindingList = new QK_ListView(kSelectionChanged, kListSize.x, kListSize.y);
    fScrollToPopup = NewPopup(kPopupWidth, false, "/Dialogs/KeyBindings/ScrollTo=Scroll To");
    fSuggestionsPopup = NewPopup(kPopupWidth, false, "/Dialogs/KeyBindings/ShortcutSuggestions=Shortcut Suggestions");
    fStatusText = new QK_DynamicText("", kListSize.x, kTextLeft, FOLLOW_LEFT_TOP, true);
    // The text keeps the height of two widgets whatever it says, so a longer message does not move
    // the controls around it.
    fStatusText->SetShapeForced(kListSize.x, 2 * QK_BaseWidget::BaseWidgetHeight());
    fDoneButton = new QK_Button(AppString("/Dialogs/KeyBindings/Done=Done"), MSG_OK, kDoneButtonWidth, true);

    auto* layout = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, {DEFAULT_PADDING, DEFAULT_PADDING});
    AddRow(layout, ALIGN_LEFT,
           {new QK_StaticText(AppString(kSettingsTitle)), fSettingsPopup, fNewButton, fDeleteButton, fRestoreButton});
    layout->AddChildWithOptions(fBindingList, ALIGN_CENTER);
    AddRow(layout, ALIGN_LEFT, {fScrollToPopup, fSuggestionsPopup});
    layout->AddChildWithOptions(fStatusText, ALIGN_CENTER);
    AddRow(layout, ALIGN_RIGHT, {fDoneButton});
    AddChild(layout);
    // There is no second key button; OnKeyDown handles Escape by pressing Done.
    SetKeyButtons(fDoneButton, nullptr);
}

// Null shows the standing hint that default settings cannot be edited, while an empty string
// clears the line.
void KeyBindingEditor::SetStatusMessage(const char* text, bool isError) {
    fStatusText->SetColor(isError ? WarningColor() : QK_ColorOps::Text);
    fStatusText->SetValue(text ? text
                               : AppString("/Dialogs/KeyBindings/DefaultStatus=Default settings cannot be edited. "
                                           "Choose a custom settings file to edit."));
}

// Brings the suggestions and the enabled state of the controls in line with the selection. The row
// is null when nothing is selected or the settings are read-only, and then the suggestions are
// empty.
void KeyBindingEditor::UpdateControls() {
    const KeyBindingRow* row = IsEditable() ? SelectedRow() : nullptr;
    fSuggestions.clear();
    if (row)
        fManager.SuggestKeyBindings(row->fBinding.GetKeyBindingGroup(), fSuggestions, kSuggestionCount);
    QK_Menu* menu = fSuggestionsPopup->Menu();
    menu->RemoveAllItems();
    // Items are added in the order of fSuggestions, because ApplySuggestion uses the chosen item's
    // position as an index into it. Both must be refilled together.
    for (const QKKeyBindingSuggestion& suggestion : fSuggestions)
        menu->AddItem(ShortcutLabel(suggestion.fKey, suggestion.fModifiers).c_str(), 0, kSuggestionChosen);
    // This item has no entry in fSuggestions, so choosing it does nothing.
    if (fSuggestions.empty())
        menu->AddItem(AppString("/Dialogs/KeyBindings/None=None"), 0, kSuggestionChosen);

    fDeleteButton->Enable(IsEditable());
    fRestoreButton->Enable(IsEditable());
    // With a row selected, suggestions are offered only while that row holds the focus. With none
    // selected, the popup of editable settings stays enabled but lists just the None item.
    fSuggestionsPopup->Enable(row ? row->ContainsFocus() : IsEditable());
}

// Lets the host program change the default tree in place; without a hook the tree stays as it is.
void KeyBindingEditor::AdjustDefaultBindings(QK_KeyBinding* root, const char* product) {
    if (gKeyBindingHost.adjustDefaults)
        gKeyBindingHost.adjustDefaults(root, product);
}

void KeyBindingEditor::BindingsChanged(bool rebuild) {
    if (gKeyBindingHost.updateToolBindings)
        gKeyBindingHost.updateToolBindings();
    if (rebuild)
        UpdateTree();
    // The notification comes back to this dialog as well, and ReloadAfterOutsideChange would take
    // it for a change from outside and reload. The flag covers only what is delivered before
    // PostNotification returns.
    const ScopedValue posting(fPostingChange, true);
    QK_NotificationCenter::SharedCenter()->PostNotification(NOTIFY_KEY_BINDINGS_CHANGED);
}

void KeyBindingEditor::UpdateData(bool save) {
    // Without unsaved edits nothing is written and nobody is notified.
    if (!save || !fDirty)
        return;
    // The commit comes first, so that whoever hears the notification finds the new bindings in
    // place. The rows already show them and need no rebuilding.
    CommitChanges();
    BindingsChanged(false);
}

// Messages and keys

void KeyBindingEditor::OnSelectionOrFocusChanged() {
    // Rows are being replaced at this point, so the selection may not be relied on.
    if (fRebuilding)
        return;
    UpdateControls();
    // For read-only settings the message stays, so that moving through the list does not wipe the
    // hint.
    if (IsEditable())
        SetStatusMessage("");
}

/// Keys go to the selected row, and Tab may have led to the field of another.
void KeyBindingEditor::SelectFocusedRow() {
    for (int position = 0; position < fBindingList->CountEntries() && !fRebuilding; ++position) {
        if (Row(position)->ContainsFocus() && !Row(position)->IsSelected()) {
            fBindingList->SelectOnlyEntry(position);
            fBindingList->ScrollItemIntoView(position);
        }
    }
}

void KeyBindingEditor::ApplySuggestion(int item) {
    // The range test also turns away the None item, which is item 0 of an empty list.
    if (item >= 0 && item < std::ssize(fSuggestions))
        OnMsg_EditBinding(KeyBindingRow::KeyMessage(fSuggestions[item].fKey, fSuggestions[item].fModifiers));
}

void KeyBindingEditor::ReloadAfterOutsideChange() {
    // BindingsChanged is posting this notification itself, so there is nothing to reload.
    if (fPostingChange)
        return;
    // The tree that the rows stand for may be gone.
    UpdateTree();
    QK_SmartAlert::QuickAlert(
        AlertParent(),
        AppString(
            "/Dialogs/KeyBindings/ShortcutsMustBeReloaded=The current shortcut settings must be reloaded from disk"),
        ALERT_WARNING,
        AppString("/Dialogs/KeyBindings/SettingsModifiedOutsideThisProgram=The settings file was modified outside of "
                  "this program."));
    // Opens the same entry again, with the same second argument as in the constructor; a choice
    // from the menu passes false.
    ChooseSettings(fCurrentSettings, true);
}

void KeyBindingEditor::HandleMessage(QK_Message* message) {
    // The items of a menu share one message, so the menu is asked which was chosen.
    switch (message->fWhat) {
        case kSettingsChosen: ChooseSettings(fSettingsPopup->Menu()->HighlightedItem(), false); break;
        case kSuggestionChosen: ApplySuggestion(fSuggestionsPopup->Menu()->HighlightedItem()); break;
        case kScrollToChosen: ScrollToGroup(fScrollToPopup->Menu()->HighlightedItem()); break;
        case kKeyPressed: OnMsg_EditBinding(*message); break;
        case kRestoreDefaults: RestoreDefaults(); break;
        case kNewFile: NewFile(); break;
        case kDeleteFile: DeleteFile(); break;
        // The selection moves to the focused row first, so that the update in the next case works
        // with that row.
        case kFieldFocusChanged: SelectFocusedRow(); [[fallthrough]];
        case kSelectionChanged: OnSelectionOrFocusChanged(); break;
        case NOTIFY_KEY_BINDINGS_CHANGED: ReloadAfterOutsideChange(); break;
        default: QK_Dialog::HandleMessage(message);
    }
}

// Adds the key to what was typed so far and selects the first row whose description matches. The
// search starts at the top each time, not at the selection. On false the selection is unchanged,
// and OnKeyDown passes the key on to the dialog.
bool KeyBindingEditor::FindRowByTyping(int key) {
    fTypeAhead.Add(key);
    for (int position = 0; position < fBindingList->CountEntries(); ++position) {
        if (fTypeAhead.Matches(Row(position)->fBinding.fActionDesc)) {
            fBindingList->ScrollItemIntoView(position);
            fBindingList->SelectOnlyEntry(position);
            return true;
        }
    }
    return false;
}

/// Escape closes the editor as Done does, unless a shortcut field is waiting for a key, which may be Escape.
void KeyBindingEditor::OnKeyDown(int key, unsigned modifiers, int rawKey) {
    // The cast gives null both for another kind of view and when nothing has the focus.
    const bool choosingKey = dynamic_cast<QK_TextControl*>(FocusView()) != nullptr;
    // Escape with a modifier is treated like other keys. While a shortcut is being chosen, the
    // type-ahead is not even tried, so the pressed key cannot move the selection to another row.
    if (key == KEY_ESCAPE && modifiers == 0 && !choosingKey)
        fDoneButton->PressVisibly();
    else if (choosingKey || !FindRowByTyping(key))
        QK_Dialog::OnKeyDown(key, modifiers, rawKey);
}
