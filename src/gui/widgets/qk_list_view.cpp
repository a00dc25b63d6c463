#include "gui/widgets/qk_list_view.h"

#include <algorithm>

#include "base/util/list_algorithms.h"

QK_ListView::QK_ListView(int message, int width, int height, unsigned resizingMode, unsigned direction,
                         unsigned scrollBars)
    : QK_ScrollingView(width, height, resizingMode, scrollBars),
      fMessage(message),
      fDirection(direction),
      fContainer(new QK_LayoutView(direction, 0)) {
    EnableFocus(true);
    fContainer->SetShape(1, 1);
    AddScrollingChild(fContainer);
}

QK_ListView::~QK_ListView() = default;

QK_ListEntry* QK_ListView::Entry(int position) const {
    return HasPosition(position) ? fRows[position].entry.get() : nullptr;
}

int QK_ListView::IndexForEntry(const QK_ListEntry* entry) const {
    const auto found = std::ranges::find_if(fRows, [entry](const Row& row) { return row.entry.get() == entry; });
    return found == fRows.end() ? -1 : static_cast<int>(found - fRows.begin());
}

int QK_ListView::PositionAt(QK_Point where) const {
    if (!ViewportFrame().Contains(where))
        return -1;
    where -= ViewportFrame().LeftTop() + fContainer->Location();
    for (int position = 0; position < CountEntries(); ++position) {
        if (Entry(position)->Parent() && Entry(position)->Frame().Contains(where))
            return position;
    }
    return -1;
}

QK_ListEntry* QK_ListView::EntryForPoint(const QK_Point& where) const {
    QK_Point inView = where;
    WndToView(inView);
    return Entry(PositionAt(inView));
}

// Adding, removing and moving

void QK_ListView::InsertEntry(QK_ListEntry* entry, int position, bool relayout) {
    if (!entry)
        return;
    if (!HasPosition(position))
        position = CountEntries();
    fRows.insert(fRows.begin() + position, Row{std::unique_ptr<QK_ListEntry>(entry)});
    if (entry->fSelectable)
        RequireSelectionNear(position);
    if (relayout)
        UpdateLayout();
}

void QK_ListView::AddEntries(const std::vector<QK_ListEntry*>& entries, bool relayout) {
    for (QK_ListEntry* entry : entries)
        AddEntry(entry, false);
    if (relayout)
        UpdateLayout();
}

void QK_ListView::RemoveEntries(int first, int count, bool relayout) {
    if (!HasPosition(first))
        return;
    const auto begin = fRows.begin() + first;
    const auto end = begin + std::clamp(count, 0, CountEntries() - first);
    // The list is whole again before the entries leave, as a field that loses the focus reports its text.
    const std::vector<Row> removed(std::make_move_iterator(begin), std::make_move_iterator(end));
    fRows.erase(begin, end);
    for (const Row& row : removed)
        fContainer->RemoveChild(row.entry.get());
    RequireSelectionNear(first);
    if (relayout)
        UpdateLayout();
}

void QK_ListView::MoveEntry(QK_ListEntry* entry, QK_ListEntry* target, bool relayout) {
    MoveEntry(IndexForEntry(entry), target ? IndexForEntry(target) : CountEntries() - 1, relayout);
}

void QK_ListView::MoveEntry(int from, int to, bool relayout) {
    if (!HasPosition(from) || !HasPosition(to))
        return;
    MoveItem(fRows, from, to);
    if (relayout)
        UpdateLayout();
}

void QK_ListView::SwapEntries(int first, int second) {
    if (!HasPosition(first) || !HasPosition(second) || first == second)
        return;
    std::swap(fRows[first], fRows[second]);
    UpdateLayout();
}

// Layout

int QK_ListView::LeastEntryWidth() const {
    return fDirection == LAYOUT_COLUMN ? std::max(fContainer->Width(), ScrollingBounds().Width()) : 0;
}

/// The entries that are in their places stay, and so keep the focus and their timers.
void QK_ListView::FillContainer() {
    int inPlace = 0;
    while (HasPosition(inPlace) && fContainer->GetChild(inPlace) == Entry(inPlace))
        ++inPlace;
    while (fContainer->CountChildren() > inPlace)
        fContainer->RemoveChild(fContainer->GetChild(fContainer->CountChildren() - 1));
    for (int position = inPlace; position < CountEntries(); ++position)
        fContainer->AddChild(Entry(position));
}

void QK_ListView::UpdateLayout() {
    FillContainer();
    // The first pass finds the widest entry, and the second widens the others to it.
    fContainer->SetShapeEventless(1, 1);
    fContainer->DoLayout();
    if (LeastEntryWidth() > ScrollingBounds().Width())
        fContainer->DoLayout();
    UpdateScrollbars();
    RedrawViewport();
}

void QK_ListView::OnResize(QK_Point oldSize, QK_Point newSize) {
    QK_ScrollingView::OnResize(oldSize, newSize);
    if (oldSize.x != newSize.x)
        UpdateLayout();
}

void QK_ListView::ScrollItemIntoView(int position, bool toStart) {
    if (!HasPosition(position))
        return;
    const QK_Rect frame = Shifted(Entry(position)->Frame(), fContainer->Location());
    const QK_Rect visible = ScrollingBounds();
    const bool column = fDirection == LAYOUT_COLUMN;
    const int start = column ? frame.top : frame.left;
    const int overhang = column ? frame.bottom - visible.bottom : frame.right - visible.right;
    if (start < 0 || overhang > 0)
        ScrollBy(column ? GetVScroll() : GetHScroll(), start < 0 || toStart ? start : overhang);
}
