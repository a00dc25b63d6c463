#pragma once

#include <vector>

#include "gui/widgets/qk_base_widget.h"
#include "gui/widgets/type_ahead.h"

class QK_ScrollBar;

/// A scrolling list of lines, one of which is selected. Its owner gives it a size. It sends its message whenever the
/// user selects, with "doubleclick" for a double click.
///
/// A filter may hide lines; indices count only those that show.
class QK_TextList : public QK_BaseWidget {
public:
    explicit QK_TextList(int message, unsigned resizingMode = FOLLOW_LEFT_TOP);

    int CountItems() const { return static_cast<int>(fShown.size()); }
    int CountFilteredItems() const { return CountItems(); }
    /// Null when out of range.
    const char* GetItem(int index) const;
    /// A list without a selection selects its last line.
    void AddItem(const char* text, bool redraw = true);
    /// In byte order.
    void AddItemAlphabetically(const char* text, bool redraw = true);
    /// These two ignore an index out of range.
    void RemoveItem(int index, bool redraw = true);
    void SetItemLabel(int index, const char* text);
    /// Shows only the lines that contain the text, in any case.
    void SetFilterString(const char* filter);

    /// Clamps the index, and scrolls to the line.
    void SetSelItem(int index, bool redraw = true);
    /// False when no line has just this text.
    bool SetSelItem(const char* text, bool redraw = true);
    /// -1 and null without a selection.
    int SelItem() const { return fSelected; }
    const char* SelItemLabel() const { return GetItem(fSelected); }
    /// Where a line is at present, which may be outside the list's bounds.
    QK_Rect ItemRect(int index) const;

    void HandleMessage(QK_Message* message) override;
    void SetShapeEventless(int width, int height) override { SetShape(width, height); }
    void OnResize(QK_Point oldSize, QK_Point newSize) override;
    void DoLayout() override {}
    bool AcceptsFocus() override { return true; }
    void OnEnable(bool enabled) override;
    void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseWheel(float distance, QK_Point where, unsigned modifiers, QK_Message* message) override;
    void OnKeyDown(int key, unsigned modifiers, int rawKey) override;
    void RedrawMe(QK_Graphics* g) override;

private:
    bool HasIndex(int index) const { return index >= 0 && index < CountItems(); }
    int LineHeight() const;
    QK_Rect LineArea() const;
    /// May be out of range.
    int IndexAt(int y) const;
    /// Positions are those of fLines. Both give -1 for none.
    int SelectedPosition() const;
    int IndexOfPosition(int position) const;
    void Insert(int position, const char* text, bool redraw);
    template <class Test>
    bool SelectFirst(Test test, bool redraw);
    void UpdateFilteredList();
    void UpdateScrollRange();
    void PaintLine(QK_Graphics* g, int index) const;

    int fMessage;
    std::vector<QK_String> fLines;
    std::vector<int> fShown;  ///< Positions in fLines, ascending.
    QK_String fFilter;        ///< In lower case.
    int fSelected = -1;
    QK_ScrollBar* fScrollBar;  ///< Its value is the scroll offset.
    TypeAhead fTypeAhead;
};
