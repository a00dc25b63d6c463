#pragma once

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "app/dialogs/form/control_binding.h"
#include "base/math/rgb_color.h"
#include "base/text/qk_string.h"

class QK_CheckBox;
class QK_ColorSwatch;
class QK_LayoutView;
class QK_PopupMenu;
class QK_TextControl;
class QK_View;

/// Lays out the usual rows of a dialog tab (a label and its control) and binds each control to the value that it
/// edits, so that the tab's Store writes only what the user changed. Labels are texts as shown, already translated.
class DialogForm {
public:
    static constexpr int kLabelWidth = 140;  ///< Points; labels of one column line up their controls.
    static constexpr int kNumberWidth = 56;
    static constexpr int kTextWidth = 200;
    static constexpr int kMenuWidth = 160;

    DialogForm(QK_LayoutView& layout, ControlBindings& bindings) : fLayout(layout), fBindings(bindings) {}

    QK_LayoutView& Layout() { return fLayout; }
    ControlBindings& Bindings() { return fBindings; }

    /// A label, a field and, when given, a unit after it. The field shows `shown` as the field rounds it, and
    /// `write` gets the field's number when the user changed it.
    QK_TextControl* AddFloat(const char* label, float shown, std::function<void(float)> write,
                             const char* unit = nullptr, int width = kNumberWidth);
    QK_TextControl* AddInt(const char* label, int shown, std::function<void(int)> write, const char* unit = nullptr,
                           int width = kNumberWidth);
    QK_TextControl* AddText(const char* label, const QK_String& shown, std::function<void(const QK_String&)> write,
                            int width = kTextWidth);
    QK_CheckBox* AddCheck(const char* label, bool shown, std::function<void(bool)> write);
    /// A field of choices; `write` gets the index of the chosen item, `shown` is checked (none when out of range).
    QK_PopupMenu* AddChoice(const char* label, std::initializer_list<const char*> items, int shown,
                            std::function<void(int)> write, int width = kMenuWidth);
    QK_ColorSwatch* AddColor(const char* label, rgb_color shown, std::function<void(rgb_color)> write,
                             bool allowAlpha = true);

    /// A line of text across the column, such as a group's heading or a hint.
    void AddNote(const char* text);
    void AddGap(int points);

    /// Opens a row with a label of the label column's width; the caller adds controls, then calls EndRow.
    QK_LayoutView* BeginRow(const char* label);
    void EndRow();

    // For layouts of their own, as in boxes side by side.

    /// A titled box at the end of `parent`, around a column (with a margin of 8) to which the caller adds.
    static QK_LayoutView& AddSection(QK_LayoutView& parent, const char* title, int padding = 8);
    /// Rows of a label (or a check box) and its control. The labels take the width of the widest, so that the
    /// controls line up.
    static void AddLabelledRows(QK_LayoutView& column, const std::vector<std::pair<QK_View*, QK_View*>>& rows);

private:
    QK_LayoutView& fLayout;
    ControlBindings& fBindings;
};
