/*
 * Builds the rows of the shortcut list and the field that catches a key press. The field does not
 * edit its own text: it sends the key as a message, and the text changes when the editor calls
 * ShowShortcut with the binding as it then stands. A row is either a heading, a read-only action
 * or an editable action, and stays so for life, so a change of editability needs new rows.
 */
#include "gui/keys/key_binding_row.h"

#include "base/message/qk_message.h"
#include "base/thread/qk_thread.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/keys/editor_texts.h"
#include "gui/keys/key_binding_editor.h"
#include "gui/keys/key_names.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/widgets/qk_list_view.h"
#include "gui/widgets/qk_placard.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/widget_paint.h"
#include "gui/window/qk_app.h"

namespace {

constexpr QK_Point kMargin(8, 8);
constexpr int kDescriptionWidth = 380;
constexpr int kShortcutWidth = 200;
constexpr int kCountWidth = 20;

// Keeps the view's height and returns the same view, so the call can be nested where the view is
// added.
QK_View* WithWidth(QK_View* view, int width) {
    view->SetShapeForced(width, view->Height());
    return view;
}

/// A tool's action has no description until the tool has been loaded.
QK_String DescriptionOf(const QK_KeyBinding& action) {
    // Falls back on the part of the key after its first bracket: "[Group]Cut" gives "Cut".
    return action.fActionDesc.IsEmpty() ? action.fActionDescKey.RightAfterFirst(']') : action.fActionDesc;
}

}  // namespace

rgb_color WarningColor() {
    constexpr rgb_color kLightRed{255, 150, 140, 255};
    // Text brighter than the background means a dark theme, where plain red would be hard to read.
    // Comparing the red channels is enough: 230 on 40 gives the light red.
    return QK_ColorOps::Text.r > QK_ColorOps::WindowBackground.r ? kLightRed : QK_ColorOps::Red;
}

KeyBindingControl::KeyBindingControl(int width, const char* text) : QK_TextControl(width, text) {
    SetExemptFromNativeControls(true);
    fShowsCaret = false;
}

void KeyBindingControl::OnFocus(bool focused) {
    QK_TextControl::OnFocus(focused);
    Stop();
    // Sent both when the focus comes and when it goes.
    SendMessage(KeyBindingEditor::kFieldFocusChanged);
}

void KeyBindingControl::OnKeyDown(int key, unsigned modifiers, int rawKey) {
    // A key without a character has key 0 and is sent by its raw code; if that is 0 as well, there
    // is nothing to send.
    if (key == 0 && rawKey == 0) {
        QK_Beep();
        return;
    }
    QK_Message message = KeyBindingRow::KeyMessage(key != 0 ? key : rawKey, modifiers);
    SendMessage(&message);
}

/// Without a caret, a ring shows that the field is waiting for a key.
void KeyBindingControl::RedrawMe(QK_Graphics* g) {
    QK_TextControl::RedrawMe(g);
    if (IsFocused())
        PaintFrame(g, Inset(Bounds(), 0, 1), QK_ColorOps::White, TinyCornerRadius());
}

KeyBindingRow::KeyBindingRow(QK_ListView* list, QK_KeyBinding& group, const QK_String& heading)
    : QK_ListEntry(list, LAYOUT_ROW, DEFAULT_PADDING, kMargin), fBinding(group) {
    // Keeps the selection on actions, which SelectedRow counts on.
    fSelectable = false;
    // The heading fills the list's width less the margin of 8 on both sides: 584 of 600.
    AddChild(WithWidth(new QK_Placard(heading), list->ScrollingBounds().Width() - 2 * kMargin.x));
}

KeyBindingRow::KeyBindingRow(QK_ListView* list, QK_KeyBinding& action, bool editable)
    : QK_ListEntry(list, LAYOUT_ROW, DEFAULT_PADDING, kMargin), fBinding(action) {
    AddPadding(DEFAULT_PADDING);
    auto* description = new QK_StaticText(DescriptionOf(action), kTextLeft, FOLLOW_LEFT_TOP, QK_App::gRegularLargeFont);
    AddChildWithOptions(WithWidth(description, kDescriptionWidth), ALIGN_CENTER);
    const QK_String shortcut = ShortcutLabel(action.fKey, action.fModifiers);
    // A read-only row gets no key field, and ShowShortcut leaves such a row alone.
    if (!editable) {
        AddChildWithOptions(WithWidth(new QK_StaticText(shortcut), kShortcutWidth), ALIGN_CENTER);
        return;
    }
    fKeyField = new KeyBindingControl(kShortcutWidth, shortcut);
    fDuplicateCount = new QK_DynamicText("", kCountWidth);
    fDuplicateCount->SetColor(WarningColor());
    AddChildWithOptions(fKeyField, ALIGN_CENTER);
    AddChildWithOptions(fDuplicateCount, ALIGN_CENTER);
}

// The key travels as a string of one byte, and the receiver reads that byte back as a signed
// number. Key 0 would make an empty string, which the editor ignores.
QK_Message KeyBindingRow::KeyMessage(int key, unsigned modifiers) {
    const char text[] = {static_cast<char>(key), '\0'};
    QK_Message message(KeyBindingEditor::kKeyPressed);
    message.Set("Key", text);
    message.Set("Modifiers", static_cast<int>(modifiers));
    return message;
}

// `sharers` must not include this row's own action, because the count below adds it.
void KeyBindingRow::ShowShortcut(const std::vector<QK_KeyBinding*>& sharers) {
    if (!fKeyField)
        return;
    fKeyField->SetValue(ShortcutLabel(fBinding.fKey, fBinding.fModifiers).c_str());
    // Clears a number and tooltip left from before the last edit.
    if (sharers.empty()) {
        fDuplicateCount->SetValue("");
        fDuplicateCount->SetToolTip("");
        return;
    }
    QK_StringList names;
    for (const QK_KeyBinding* other : sharers)
        names.Add(other->fActionDesc);
    const QK_String comma = QK_String(AppString("/Dialogs/KeyBindings/Comma=,")) + ' ';
    // Counts this action as well, while the tooltip names only the others: two sharers show as 3.
    fDuplicateCount->SetValue(names.Count() + 1);
    fDuplicateCount->SetToolTip(
        FilledText("/Dialogs/KeyBindings/ThisShortcutIsAlsoUsedBy=This shortcut is also used by: %s",
                   {QK_String::Join(names, comma)}));
}
