/*
 * Gives each line two numbers: its position in fLines and, if it passes the filter, its index in
 * fShown. The selection is an index, so inserting and filtering first note the selected position
 * and afterwards look up its new index. ItemRect places a row by the scroll bar's value and
 * IndexAt reverses that; drawing, clicks and scrolling to a line rely on the pair. A change in the
 * number of shown lines, the height or the enabled state has to be followed by UpdateScrollRange.
 */
#include "gui/widgets/qk_text_list.h"

#include <algorithm>

#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/list_message.h"
#include "gui/widgets/qk_scroll_bar.h"
#include "gui/widgets/widget_paint.h"

namespace {

/// Around the lines.
constexpr int kMargin = 4;
constexpr int kLinesPerNotch = 2;

QK_String LowerCase(QK_String text) {
    text.ToLower();
    return text;
}

}  // namespace

QK_TextList::QK_TextList(int message, unsigned resizingMode)
    : QK_BaseWidget(true, resizingMode),
      fMessage(message),
      fScrollBar(new QK_ScrollBar(Height(), true, MSG_VERTICAL_SCROLL, FOLLOW_ALL & ~FOLLOW_LEFT)) {
    fScrollBar->SetLocation(Width() - fScrollBar->Width(), 0);
    AddChild(fScrollBar);
    UpdateScrollRange();
}

// The lines

const char* QK_TextList::GetItem(int index) const {
    return HasIndex(index) ? fLines[fShown[index]].Buffer() : nullptr;
}

// Walks the lines from front to back, which keeps fShown ascending for IndexOfPosition. It leaves
// fSelected alone, though that index may now mean another line, so the callers set it afterwards.
void QK_TextList::UpdateFilteredList() {
    fShown.clear();
    for (int position = 0; position < std::ssize(fLines); ++position) {
        if (fFilter.IsEmpty() || LowerCase(fLines[position]).Contains(fFilter))
            fShown.push_back(position);
    }
    UpdateScrollRange();
}

int QK_TextList::SelectedPosition() const {
    return HasIndex(fSelected) ? fShown[fSelected] : -1;
}

int QK_TextList::IndexOfPosition(int position) const {
    // The search finds the first shown position that is not below the wanted one. With 0, 3 and 5
    // shown, position 3 gives index 1, while 4 finds the 5 and so gives -1.
    const auto found = std::ranges::lower_bound(fShown, position);
    return found != fShown.end() && *found == position ? static_cast<int>(found - fShown.begin()) : -1;
}

void QK_TextList::Insert(int position, const char* text, bool redraw) {
    const int selected = SelectedPosition();
    fLines.insert(fLines.begin() + position, QK_String(text));
    UpdateFilteredList();
    // A line put at or before the selected one pushes it down: with position 2 selected, an
    // insertion at 1 makes it 3. A selection of -1 finds no index, so the last shown line is
    // taken.
    fSelected = IndexOfPosition(selected >= position ? selected + 1 : selected);
    if (fSelected < 0)
        fSelected = CountItems() - 1;
    if (redraw)
        Redraw();
}

void QK_TextList::AddItem(const char* text, bool redraw) {
    Insert(static_cast<int>(fLines.size()), text, redraw);
}

void QK_TextList::AddItemAlphabetically(const char* text, bool redraw) {
    // Stops at the first greater line, so a duplicate goes after its equals.
    const auto next = std::ranges::find_if(fLines, [text](const QK_String& line) { return line > text; });
    Insert(static_cast<int>(next - fLines.begin()), text, redraw);
}

void QK_TextList::RemoveItem(int index, bool redraw) {
    if (!HasIndex(index))
        return;
    // Needs the count from before the removal. Of three lines with the last selected, removing the
    // first keeps the same line selected, now as index 1, and removing the last selects the one
    // before it. A selected line further up hands the selection to the line after it.
    if (index < fSelected || fSelected == CountItems() - 1)
        --fSelected;
    fLines.erase(fLines.begin() + fShown[index]);
    fShown.erase(fShown.begin() + index);
    // As fShown ascends, only the entries from here on point behind the erased line.
    std::for_each(fShown.begin() + index, fShown.end(), [](int& position) { --position; });
    UpdateScrollRange();
    if (redraw)
        Redraw();
}

void QK_TextList::SetItemLabel(int index, const char* text) {
    if (!HasIndex(index))
        return;
    fLines[fShown[index]] = QK_String(text);
    Redraw();
}

void QK_TextList::SetFilterString(const char* filter) {
    const int selected = SelectedPosition();
    fFilter = LowerCase(filter);
    UpdateFilteredList();
    // Back to the top first, so that SetSelItem scrolls down only as far as the selected line
    // needs. If the filter hides that line, the index is -1 and the first shown line is selected.
    fScrollBar->SetValue(0);
    SetSelItem(IndexOfPosition(selected));
}

// The selection

void QK_TextList::SetSelItem(int index, bool redraw) {
    // Taking the minimum last gives -1 for an empty list; std::clamp does not allow an upper limit
    // below the lower one.
    fSelected = std::min(std::max(index, 0), CountItems() - 1);
    const QK_Rect inner = Inset(Bounds(), kMargin, kMargin);
    const QK_Rect row = ItemRect(fSelected);
    if (row.top < inner.top)
        fScrollBar->SetValue(fScrollBar->Value() + row.top - inner.top);
    else if (row.bottom > inner.bottom)
        fScrollBar->SetValue(fScrollBar->Value() + row.bottom - inner.bottom);
    if (redraw)
        Redraw();
}

template <class Test>
bool QK_TextList::SelectFirst(Test test, bool redraw) {
    const auto found = std::ranges::find_if(fShown, [&](int position) { return test(fLines[position]); });
    if (found == fShown.end())
        return false;
    SetSelItem(static_cast<int>(found - fShown.begin()), redraw);
    return true;
}

bool QK_TextList::SetSelItem(const char* text, bool redraw) {
    return SelectFirst([text](const QK_String& line) { return line == text; }, redraw);
}

// Geometry

int QK_TextList::LineHeight() const {
    // In a tightly spaced face the frame of the selection would cut into the letters.
    constexpr float kLeastHeight = 14;
    return std::max(ScaledToFont(kLeastHeight), Font() ? Font()->LineToLineHeight() : 0);
}

QK_Rect QK_TextList::LineArea() const {
    return RectAt({}, {Width() - fScrollBar->Width(), Height()});
}

QK_Rect QK_TextList::ItemRect(int index) const {
    return RectAt({kMargin, kMargin - fScrollBar->Value() + index * LineHeight()},
                  {LineArea().Width() - 2 * kMargin, LineHeight()});
}

int QK_TextList::IndexAt(int y) const {
    return std::max(0, y - ItemRect(0).top) / LineHeight();
}

void QK_TextList::UpdateScrollRange() {
    // Ten lines of 14 and both margins take 148, so in a height of 100 the offset may reach 48.
    const int excess = CountItems() * LineHeight() + 2 * kMargin - Height();
    fScrollBar->SetRange(0, std::max(0, excess));
    fScrollBar->SetStepSize(LineHeight(), Height() - LineHeight());
    if (const bool needed = excess > 0 && IsEnabled(); needed != fScrollBar->IsEnabled())
        fScrollBar->Enable(needed);
}

void QK_TextList::OnResize(QK_Point oldSize, QK_Point newSize) {
    QK_BaseWidget::OnResize(oldSize, newSize);
    UpdateScrollRange();
}

void QK_TextList::OnEnable(bool) {
    UpdateScrollRange();
    Redraw();
}

// Input

void QK_TextList::HandleMessage(QK_Message* message) {
    if (message->fWhat == MSG_VERTICAL_SCROLL)
        Redraw();
    else
        QK_BaseWidget::HandleMessage(message);
}

void QK_TextList::OnMouseDown(QK_Point where, unsigned, unsigned, QK_Message* message) {
    if (!IsEnabled() || !LineArea().Contains(where) || !HasIndex(IndexAt(where.y)))
        return;
    // Set directly, since SetSelItem would scroll a line cut off at the edge away from under the
    // pointer.
    fSelected = IndexAt(where.y);
    SetValueChanged(true);
    Redraw();
    SendSelectionMessage(*this, fMessage, message);
}

void QK_TextList::OnMouseWheel(float distance, QK_Point, unsigned, QK_Message*) {
    const int step = kLinesPerNotch * LineHeight();
    if (distance != 0)
        fScrollBar->SetValueWithMessage(fScrollBar->Value() + (distance > 0 ? -step : step));
}

void QK_TextList::OnKeyDown(int key, unsigned, int) {
    fTypeAhead.Add(key);
    // At either end the clamp keeps the same line, and the message is still reported.
    if (key == KEY_UP || key == KEY_DOWN)
        SetSelItem(fSelected + (key == KEY_UP ? -1 : 1), false);
    else if (!SelectFirst([this](const QK_String& line) { return fTypeAhead.Matches(line); }, false))
        return;
    ReportChange(fMessage);
}

// Drawing

void QK_TextList::PaintLine(QK_Graphics* g, int index) const {
    constexpr int kTextInset = 2;
    rgb_color color = IsEnabled() ? QK_ColorOps::EditableText : QK_ColorOps::DisabledText;
    if (IsEnabled() && index == fSelected) {
        PaintSelection(g, ItemRect(index));
        color = QK_ColorOps::SelectedText;
    }
    PaintText(g, GetItem(index), Inset(ItemRect(index), kTextInset, 0), kTextLeft, color);
}

void QK_TextList::RedrawMe(QK_Graphics* g) {
    const QK_Rect area = LineArea();
    PaintRect(g, Inset(area, 1, 1), QK_ColorOps::TextBackground, BigCornerRadius());
    PaintRing(g, area, BigCornerRadius(), IsEnabled());
    g->SetClipRect(Inset(area, 2, 2));
    // An empty list makes this -1, so nothing is drawn.
    const int last = std::min(IndexAt(area.bottom), CountItems() - 1);
    for (int index = IndexAt(area.top); index <= last; ++index)
        PaintLine(g, index);
    g->ClearClipRect();
    fScrollBar->Redraw(false);
}
