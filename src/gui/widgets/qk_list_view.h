#pragma once

#include <memory>
#include <vector>

#include "gui/widgets/qk_list_entry.h"
#include "gui/widgets/qk_scrolling_view.h"

/// A scrolling column or row of entries that are whole views, and which it owns. It sends its message whenever the
/// user selects, with "doubleclick" for a double click. Positions out of range are ignored.
class QK_ListView : public QK_ScrollingView {
public:
    QK_ListView(int message, int width, int height, unsigned resizingMode = FOLLOW_LEFT_TOP,
                unsigned direction = LAYOUT_COLUMN, unsigned scrollBars = SCROLL_VERTICAL);
    ~QK_ListView() override;

    // The entries (qk_list_view.cpp). Without `relayout` a change shows at the next UpdateLayout. An entry that moves
    // stays selected.

    int CountEntries() const { return static_cast<int>(fRows.size()); }
    /// Null and -1 when there is none.
    QK_ListEntry* Entry(int position) const;
    int IndexForEntry(const QK_ListEntry* entry) const;
    /// Takes a point of the window.
    QK_ListEntry* EntryForPoint(const QK_Point& where) const;

    void AddEntry(QK_ListEntry* entry, bool relayout = true) { InsertEntry(entry, CountEntries(), relayout); }
    void AddEntries(const std::vector<QK_ListEntry*>& entries, bool relayout = true);
    /// A position out of range is the end.
    void InsertEntry(QK_ListEntry* entry, int position, bool relayout = true);
    void RemoveEntry(int position, bool relayout = true) { RemoveEntries(position, 1, relayout); }
    void RemoveEntries(int first, int count, bool relayout = true);
    /// To the position of `target`; to the end for null.
    void MoveEntry(QK_ListEntry* entry, QK_ListEntry* target, bool relayout = true);
    void MoveEntry(int from, int to, bool relayout = true);
    void SwapEntries(int first, int second);
    void UpdateLayout();
    /// With `toStart`, an entry that is scrolled up to comes to the top.
    void ScrollItemIntoView(int position, bool toStart = false);

    // The selection (qk_list_view_selection.cpp). At first one entry is always selected.

    void SetAllowsSelection(bool allow);
    void SetAllowsEmptySelection(bool allow);
    /// -1 when there is none.
    int FirstSelectedItem() const;
    /// Ascending.
    std::vector<int> SelectedItems() const;
    virtual void SelectEntry(int position, bool select, bool redraw);
    /// Makes it the only selected entry, whatever the flags say.
    virtual void SelectEntry(QK_ListEntry* entry, bool select, bool redraw);
    virtual void SelectOnlyEntry(int position);
    virtual void SelectEntries(int first, int count, bool select, bool redraw);
    /// Even where an empty selection is not allowed. Nothing is redrawn.
    virtual void ClearSelection();
    /// As a click with these modifiers does: Command toggles, and Shift selects a run.
    virtual void UpdateSelection(int position, unsigned modifiers);
    /// Changes how the entry looks, but not what the list has selected.
    void UpdateEntrySelection(QK_ListEntry* entry, bool selected);
    virtual void EntrySelectionChanged(QK_ListEntry*, bool /*selected*/) {}

    // Input (qk_list_view_input.cpp). The entries get the mouse too.

    void _OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void _OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) override;
    void _OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnKeyDown(int key, unsigned modifiers, int rawKey) override;

    void DoLayout() override { UpdateLayout(); }
    void OnResize(QK_Point oldSize, QK_Point newSize) override;

    bool fAllowsMultipleSelection = false;

private:
    friend class QK_ListEntry;

    struct Row {
        std::unique_ptr<QK_ListEntry> entry;
        bool selected = false;
    };

    bool HasPosition(int position) const { return position >= 0 && position < CountEntries(); }
    int PositionAt(QK_Point where) const;
    int LeastEntryWidth() const;
    void FillContainer();

    bool IsSelectable(int position) const { return HasPosition(position) && fRows[position].entry->fSelectable; }
    /// The first that is met from `from` on in steps of 1 or -1; -1 when there is none.
    int FindSelectable(int from, int step) const;
    void SetSelected(int position, bool selected);
    /// Where a selection is required and there is none, selects the entry at or after `position`, or else before it.
    void RequireSelectionNear(int position);

    void PressEntries(QK_Point where, unsigned modifiers, const QK_Message* press);
    void PressBesideEntries();
    int StepSelection(int step, bool extend);

    int fMessage;
    unsigned fDirection;
    std::vector<Row> fRows;
    QK_LayoutView* fContainer;
    bool fAllowsSelection = true;
    bool fAllowsEmptySelection = false;
    bool fTracking = false;
    int fTrackedPosition = -1;  ///< The entry that the present drag has last been over.
    int fLastKeyStep = 0;       ///< 1 for down and -1 for up; 0 after a press.
};
