/*
 * Shows the manager's tree as a flat list of rows and applies the shortcuts typed into them.
 * UpdateTree builds headings and actions anew; each row refers to a node of the tree, so rows must
 * be rebuilt when the tree is replaced. A key typed in a row arrives at OnMsg_EditBinding, which
 * has AcceptsShortcut judge it, changes the node and then refreshes the duplicate counts of every
 * row.
 */
#include "base/message/qk_message.h"
#include "base/thread/qk_thread.h"
#include "base/util/scope_guard.h"
#include "gui/keys/editor_texts.h"
#include "gui/keys/key_binding_editor.h"
#include "gui/keys/key_binding_row.h"
#include "gui/keys/key_names.h"
#include "gui/widgets/qk_list_view.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"

namespace {

QK_String KindLabel(int groupKind) {
    switch (groupKind) {
        case BINDING_MENU: return AppString("/Dialogs/KeyBindings/Menu=Menu:");
        case BINDING_TOOL: return AppString("/Dialogs/KeyBindings/ToolGroup=Tool Group:");
        case BINDING_WINDOW: return AppString("/Dialogs/KeyBindings/Window=Window:");
        default: return AppString("/Dialogs/KeyBindings/Other=Other:");
    }
}

// `others` must not be empty. One conflict is named outright; with three, the text gives the
// number 3 and names the first.
QK_String ConflictText(const QK_String& shortcut, const QK_KeyBinding::List& others) {
    const QK_String& first = others.front()->fActionDesc;
    if (others.size() == 1) {
        return FilledText(
            "/Dialogs/KeyBindings/ConflictWithBinding=The shortcut %s is already in use by the action: %s",
            {shortcut, first});
    }
    return FilledText(
        "/Dialogs/KeyBindings/ShortcutConflictsWithBindings=The shortcut %s is already in use by %d action(s), "
        "including: %s",
        {shortcut, std::to_string(others.size()), first});
}

/// The file has no word for the Super key, and no name for a character beyond ASCII.
bool CanBeStored(int key, unsigned modifiers) {
    // Keys arrive as signed bytes, so a character such as 0xE9 is -23 here and fails, unless it is
    // the code of a special key.
    return !(modifiers & MODIFIER_CONTROL) && (key > 0 || IsSpecialKey(key));
}

}  // namespace

KeyBindingRow* KeyBindingEditor::Row(int position) const {
    return static_cast<KeyBindingRow*>(fBindingList->Entry(position));
}

KeyBindingRow* KeyBindingEditor::SelectedRow() const {
    // Headings are made unselectable when they are built, so a selected row is that of an action.
    return Row(fBindingList->FirstSelectedItem());
}

// Goes depth first, so a heading stands directly above its contents; a group "Inner" within
// "Outer" is headed "Outer/Inner". A node that does not apply is left out with all that is below
// it.
void KeyBindingEditor::AddRows(QK_KeyBinding& node, const QK_String& groupPath) {
    if (!node.Applies())
        return;
    if (!node.fIsGroup) {
        fBindingList->AddEntry(new KeyBindingRow(fBindingList, node, IsEditable()), false);
        return;
    }
    const QK_String path = groupPath.IsEmpty() ? node.fGroupName : groupPath + '/' + node.fGroupName;
    const QK_String heading = KindLabel(node.GetKeyBindingGroup()) + ' ' + path;
    fBindingList->AddEntry(new KeyBindingRow(fBindingList, node, heading), false);
    // Added in the same order as the headings, because ScrollToGroup finds a heading by counting.
    fScrollToPopup->Menu()->AddItem(heading, 0, kScrollToChosen);
    for (const auto& child : node.fChildren)
        AddRows(*child, path);
}

/// The first action comes to be selected.
void KeyBindingEditor::UpdateTree() {
    const ScopedValue rebuilding(fRebuilding, true);
    // Takes the focus from any key field before the rows that hold the fields are removed.
    fBindingList->Focus(true);
    fScrollToPopup->Menu()->RemoveAllItems();
    fBindingList->RemoveEntries(0, fBindingList->CountEntries(), false);
    for (const auto& child : fManager.fRootBinding->fChildren) {
        if (child->fIsGroup)
            AddRows(*child, "");
    }
    UpdateDuplicateCounts();
    fBindingList->UpdateLayout();
    fBindingList->ScrollToTop();
}

// Goes through all rows, because one edit can alter the count of those that shared the old
// shortcut and those that share the new one.
void KeyBindingEditor::UpdateDuplicateCounts() {
    QK_KeyBinding::List sharers;
    for (int position = 0; IsEditable() && position < fBindingList->CountEntries(); ++position) {
        QK_KeyBinding& action = Row(position)->fBinding;
        fManager.GetBindingsWithKeyAndMods(action.fKey, action.fModifiers, sharers);
        // The search finds the action itself too. Of three actions with one shortcut, two are left
        // as sharers.
        std::erase(sharers, &action);
        Row(position)->ShowShortcut(sharers);
    }
}

void KeyBindingEditor::ScrollToGroup(int group) {
    for (int position = 0; position < fBindingList->CountEntries(); ++position) {
        // The number is counted down at headings only. For group 1 the first heading lowers it to
        // 0 and the second matches; it is negative from then on, so nothing else matches.
        if (Row(position)->fBinding.fIsGroup && group-- == 0)
            fBindingList->ScrollItemIntoView(position, true);
    }
    fBindingList->Focus(true);
}

/// Complains of a shortcut that is invalid or taken. One that is taken may be accepted all the same.
bool KeyBindingEditor::AcceptsShortcut(QK_KeyBinding& action, int key, unsigned modifiers) {
    // The action must not have this shortcut already, or it would be reported as in conflict with
    // itself; the caller rules that out.
    QK_String complaint;
    const bool valid = CanBeStored(key, modifiers) &&
                       QK_KeyBindingManager::IsValidBinding(key, modifiers, action.GetKeyBindingGroup(), &complaint);
    QK_KeyBinding::List others;
    fManager.GetBindingsWithKeyAndMods(key, modifiers, others);
    if (valid && others.empty())
        return true;
    SetStatusMessage(valid ? ConflictText(ShortcutLabel(key, modifiers), others) : complaint, true);
    QK_Beep();
    // A taken shortcut passes, with its warning still showing, only if the manager tolerates
    // duplicates.
    return valid && !fManager.fClearDuplicates;
}

void KeyBindingEditor::OnMsg_EditBinding(const QK_Message& message) {
    KeyBindingRow* row = SelectedRow();
    int key = LowerCaseKey(static_cast<signed char>(*message.GetString("Key")));
    const unsigned modifiers = message.GetInt("Modifiers");
    if (!IsEditable() || !row || key == 0)
        return;
    SetStatusMessage("");
    QK_KeyBinding& action = row->fBinding;
    // A plain Delete or Backspace removes the shortcut and needs no check. With a modifier, either
    // key is treated as a shortcut like any other.
    if ((key == KEY_DELETE || key == KEY_BACKSPACE) && modifiers == 0)
        key = 0;
    else if (action.Shortcut() == std::pair(key, modifiers) || !AcceptsShortcut(action, key, modifiers))
        return;

    action.SetCustomBinding(key, modifiers);
    action.fKey = key;
    action.fModifiers = modifiers;
    fDirty = true;
    // The manager is told before the counts are refreshed, since they are looked up through it.
    fManager.KeyListsChanged();
    UpdateDuplicateCounts();
    UpdateControls();
}
