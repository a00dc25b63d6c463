/*
 * Builds dialog rows one control at a time and pairs each control with two functions: one that
 * reads its value and the caller's, which writes it back. Fields, choices and colours go between
 * BeginRow and EndRow, while a check box is placed straight in the layout. Each control shows its
 * value before it is bound, so its reader returns that value from the first call. The readers
 * capture raw widget pointers and the form holds only references to the layout and the bindings,
 * so a binding must not be read once its widgets are gone.
 */
#include "app/dialogs/form/dialog_form.h"

#include <algorithm>

#include "gui/widgets/qk_box.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_color_swatch.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_layout_view.h"
#include "gui/window/qk_pad_view.h"

namespace {

// AddCheck counts this gap into its indent too, so check boxes keep lining up when it changes.
constexpr int kRowPadding = 6;

/// The first message of a choice field's items; the index is added. Their messages only check the item.
constexpr int kFirstChoiceMessage = 8600;

}  // namespace

QK_LayoutView* DialogForm::BeginRow(const char* label) {
    QK_LayoutView* row = fLayout.PushH(ALIGN_CENTER, kRowPadding);
    // A null label becomes an empty text that still takes the label column's width, so the control
    // does not slide left.
    auto* text = new QK_StaticText(label ? label : "");
    fLayout.AddChild(text);
    // Only the height follows the text. The width is 140 however long the label is, so a long
    // translation gets no more room.
    text->SetShape(kLabelWidth, text->PreferredSize().y);
    return row;
}

void DialogForm::EndRow() {
    // Closes what BeginRow pushed. Without it, the next row would be nested inside this one.
    fLayout.Pop();
}

QK_TextControl* DialogForm::AddFloat(const char* label, float shown, std::function<void(float)> write, const char* unit,
                                     int width) {
    BeginRow(label);
    auto* field = new QK_TextControl(width, "", 0, FIELD_FLOAT);
    fLayout.AddChild(field);
    field->SetValue(shown);
    if (unit)
        fLayout.AddChild(new QK_StaticText(unit));
    EndRow();
    fBindings.Bind<float>([field] { return field->FloatValue(); }, std::move(write));
    return field;
}

QK_TextControl* DialogForm::AddInt(const char* label, int shown, std::function<void(int)> write, const char* unit,
                                   int width) {
    BeginRow(label);
    auto* field = new QK_TextControl(width, "", 0, FIELD_INT);
    fLayout.AddChild(field);
    field->SetValue(shown);
    if (unit)
        fLayout.AddChild(new QK_StaticText(unit));
    EndRow();
    fBindings.Bind<int>([field] { return field->IntValue(); }, std::move(write));
    return field;
}

QK_TextControl* DialogForm::AddText(const char* label, const QK_String& shown,
                                    std::function<void(const QK_String&)> write, int width) {
    BeginRow(label);
    auto* field = new QK_TextControl(width, shown.Buffer());
    fLayout.AddChild(field);
    EndRow();
    fBindings.Bind<QK_String>([field] { return QK_String(field->Value()); }, std::move(write));
    return field;
}

QK_CheckBox* DialogForm::AddCheck(const char* label, bool shown, std::function<void(bool)> write) {
    auto* box = new QK_CheckBox(label, 0);
    // The box carries its own label, so no row is opened; 140 + 6 = 146 puts it where the other
    // rows' controls begin.
    fLayout.AddChildWithOptions(box, ALIGN_LEFT, kLabelWidth + kRowPadding);
    box->SetValue(shown);
    fBindings.Bind<bool>([box] { return box->Value(); }, std::move(write));
    return box;
}

QK_PopupMenu* DialogForm::AddChoice(const char* label, std::initializer_list<const char*> items, int shown,
                                    std::function<void(int)> write, int width) {
    BeginRow(label);
    auto* popup = new QK_PopupMenu(width, true);
    auto* menu = new QK_Menu("");
    int index = 0;
    for (const char* item : items)
        menu->AddItem(item, 0, kFirstChoiceMessage + index++);
    menu->SetCheckedAtIndex(shown, true);
    popup->SetMenu(menu);
    fLayout.AddChild(popup);
    EndRow();
    // The value read is a position in the menu, not a message, so reordering `items` changes what
    // the numbers given to `write` mean.
    fBindings.Bind<int>([popup] { return popup->Menu()->FirstChecked(); }, std::move(write));
    return popup;
}

QK_ColorSwatch* DialogForm::AddColor(const char* label, rgb_color shown, std::function<void(rgb_color)> write,
                                     bool allowAlpha) {
    BeginRow(label);
    auto* swatch = new QK_ColorSwatch(shown, 0, allowAlpha);
    fLayout.AddChild(swatch);
    EndRow();
    fBindings.Bind<rgb_color>([swatch] { return swatch->Value(); }, std::move(write));
    return swatch;
}

QK_LayoutView& DialogForm::AddSection(QK_LayoutView& parent, const char* title, int padding) {
    constexpr QK_Point kSectionMargin(8, 8);
    auto* column = new QK_LayoutView(LAYOUT_COLUMN, padding, kSectionMargin);
    auto* box = new QK_Box(title);
    box->AddChild(column);
    parent.AddChild(box);
    return *column;
}

void DialogForm::AddLabelledRows(QK_LayoutView& column, const std::vector<std::pair<QK_View*, QK_View*>>& rows) {
    // The widest label must be known before the first row is built, hence two passes over the
    // rows.
    int labelWidth = 0;
    for (const auto& [label, control] : rows)
        labelWidth = std::max(labelWidth, label->PreferredSize().x);
    for (const auto& [label, control] : rows) {
        column.PushH(ALIGN_LEFT, kRowPadding);
        // The inner row has no padding, so label and filler add up to exactly labelWidth. With
        // labels 60 and 90 wide, the first gets a filler of 30 and the second none.
        column.PushH(ALIGN_CENTER, 0);
        column.AddChildWithOptions(label, ALIGN_CENTER);
        if (const int gap = labelWidth - label->PreferredSize().x; gap > 0)
            column.AddChildWithOptions(new QK_PadView(gap, 1), ALIGN_CENTER);
        column.Pop();
        column.AddChildWithOptions(control, ALIGN_CENTER);
        column.Pop();
    }
}

void DialogForm::AddNote(const char* text) {
    fLayout.AddChild(new QK_StaticText(text));
}

void DialogForm::AddGap(int points) {
    fLayout.AddPadding(points);
}
