#pragma once

#include "base/math/rgb_color.h"
#include "gui/widgets/qk_list_entry.h"
#include "gui/widgets/qk_text_control.h"

class QK_DynamicText;
class QK_KeyBinding;

/// Red, but light enough to be read in a dark theme.
rgb_color WarningColor();

/// The field that shows an action's shortcut. A key that is pressed in it types nothing, but is reported to the editor.
class KeyBindingControl : public QK_TextControl {
public:
    KeyBindingControl(int width, const char* text);

    void OnFocus(bool focused) override;
    void OnMouseDown(QK_Point, unsigned, unsigned, QK_Message*) override { SetValue(QK_String(Value())); }
    void OnMouseMove(QK_Point, unsigned, QK_Message*) override {}
    void OnMouseWheel(float, QK_Point, unsigned, QK_Message*) override {}
    void OnKeyDown(int key, unsigned modifiers, int rawKey) override;
    void RedrawMe(QK_Graphics* g) override;
};

/// A row of the shortcut editor: the heading of a group, or an action with its shortcut.
class KeyBindingRow : public QK_ListEntry {
public:
    KeyBindingRow(QK_ListView* list, QK_KeyBinding& group, const QK_String& heading);
    KeyBindingRow(QK_ListView* list, QK_KeyBinding& action, bool editable);

    /// What a field sends for a key.
    static QK_Message KeyMessage(int key, unsigned modifiers);

    /// Takes the shortcut from the action again, and shows with which others that shares it.
    void ShowShortcut(const std::vector<QK_KeyBinding*>& sharers);

    QK_KeyBinding& fBinding;
    // Null unless the row can be edited.
    KeyBindingControl* fKeyField = nullptr;
    QK_DynamicText* fDuplicateCount = nullptr;
};
