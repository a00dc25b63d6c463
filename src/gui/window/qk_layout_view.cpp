/*
 * Lays out children in a row or column in two passes: StackChildren places them one after another
 * at their preferred sizes, then AlignChildren uses the room across to centre, shift or stretch
 * them. Both work on oriented points, so the same code serves both directions. fSlots keeps the
 * order of shown and hidden children, so a hidden one can return to its place. While nested
 * layouts are open, new children go to the innermost one.
 */
#include "gui/window/qk_layout_view.h"

#include <algorithm>

#include "gui/window/qk_layer.h"
#include "gui/window/qk_pad_view.h"

// Points named "oriented" hold the distance along the row or column in x, and the distance across it in y.

QK_LayoutView::QK_LayoutView(unsigned direction, int padding, QK_Point margin, unsigned resizingMode)
    : QK_View(resizingMode), fDirection(direction), fPadding(padding), fMargin(margin) {}

// Hiding took the child out of the view tree, so it has to be deleted here. One that has since
// gained a parent or a layer is left to them.
QK_LayoutView::~QK_LayoutView() {
    for (const Slot& slot : fSlots) {
        if (slot.hidden && slot.view && !slot.view->Parent() && !slot.view->Layer())
            delete slot.view.Get();
    }
}

QK_Point QK_LayoutView::Oriented(QK_Point point) const {
    return fDirection == LAYOUT_ROW ? point : QK_Point(point.y, point.x);
}

// If the layout on top of the stack was deleted, its empty entry makes this layout take the
// children until Pop removes it.
QK_LayoutView* QK_LayoutView::Innermost() {
    return !fOpenLayouts.empty() && fOpenLayouts.back() ? fOpenLayouts.back().Get() : this;
}

int QK_LayoutView::AddChildWithOptions(QK_View* child, unsigned alignment, int indent) {
    // Indents add up on the way in: with 16 here and 8 in the open layout, a child given 4 ends up
    // with 28.
    if (QK_LayoutView* open = Innermost(); open != this)
        return open->AddChildWithOptions(child, alignment, indent + fChildIndent);
    if (child) {
        child->SetAlignment(alignment);
        child->SetIndent(indent + fChildIndent);
        fSlots.push_back({child});
        QK_View::AddChild(child);
    }
    return CountChildren();
}

void QK_LayoutView::RemoveChild(QK_View* child) {
    // Slots of views deleted elsewhere go in the same pass.
    std::erase_if(fSlots, [child](const Slot& slot) { return slot.view == child || !slot.view; });
    QK_View::RemoveChild(child);
}

void QK_LayoutView::AddPadding(int pixels) {
    QK_LayoutView* open = Innermost();
    // The gap is a child like others, so padding surrounds it: with a padding of 8, 20 pixels put
    // neighbours 36 apart.
    const QK_Point size = open->Oriented({pixels, 1});
    open->AddChildWithOptions(new QK_PadView(size.x, size.y), ALIGN_LEFT);
}

QK_LayoutView* QK_LayoutView::Push(unsigned direction, unsigned alignment, int padding, QK_Point margin,
                                   unsigned resizingMode) {
    auto* nested = new QK_LayoutView(direction, padding, margin, resizingMode);
    // Add the nested layout before it goes on the stack; the other way round it would be added to
    // itself.
    Innermost()->AddChildWithOptions(nested, alignment);
    fOpenLayouts.emplace_back(nested);
    return nested;
}

QK_LayoutView* QK_LayoutView::PushH(unsigned alignment, int padding, QK_Point margin, unsigned resizingMode) {
    return Push(LAYOUT_ROW, alignment, padding, margin, resizingMode);
}

QK_LayoutView* QK_LayoutView::PushV(unsigned alignment, int padding, QK_Point margin, unsigned resizingMode) {
    return Push(LAYOUT_COLUMN, alignment, padding, margin, resizingMode);
}

QK_LayoutView* QK_LayoutView::PushH2(unsigned alignment, int padding) {
    return PushH(alignment, padding < 0 ? fPadding : padding);
}

QK_LayoutView* QK_LayoutView::PushV2(unsigned alignment, int padding) {
    return PushV(alignment, padding < 0 ? fPadding : padding);
}

void QK_LayoutView::Pop() {
    if (!fOpenLayouts.empty())
        fOpenLayouts.pop_back();
}

QK_Point QK_LayoutView::PreferredSize() {
    if (CountChildren() == 0)
        return QK_View::PreferredSize();
    // The extent starts at the near margin and gets the far one at the end. A row with margin (4,
    // 4), padding 8 and children of 30 by 10 and 20 by 12 reaches 34, then 62 along and 16 across,
    // which gives 66 by 20. The padding after the last child never enters the maximum.
    const QK_Point orientedMargin = Oriented(fMargin);
    QK_Point orientedExtent = orientedMargin;
    int along = orientedMargin.x;
    for (int index = 0; index < CountChildren(); ++index) {
        QK_View* child = GetChild(index);
        const QK_Point orientedSize = Oriented(child->PreferredSize());
        orientedExtent.x = std::max(orientedExtent.x, along + orientedSize.x);
        orientedExtent.y = std::max(orientedExtent.y, orientedMargin.y + child->Indent() + orientedSize.y);
        along += orientedSize.x + fPadding;
    }
    return Oriented(orientedExtent) + fMargin;
}

/// Returns the room that the children take across.
int QK_LayoutView::StackChildren() {
    const QK_Point orientedMargin = Oriented(fMargin);
    int along = orientedMargin.x;
    int across = 0;
    for (int index = 0; index < CountChildren(); ++index) {
        QK_View* child = GetChild(index);
        const QK_Point place = Oriented({along, orientedMargin.y + child->Indent()});
        const QK_Point size = child->PreferredSize();
        child->SetLocation(place.x, place.y);
        child->SetShapeEventless(size.x, size.y);
        along += Oriented(size).x + fPadding;
        // Read the shape back rather than use `size`, in case the child took another one.
        across = std::max(across, child->Indent() + Oriented(child->Shape()).y);
    }
    return across;
}

void QK_LayoutView::AlignChildren(int space, bool relayoutFilled) {
    for (int index = 0; index < CountChildren(); ++index) {
        QK_View* child = GetChild(index);
        const QK_Point orientedSize = Oriented(child->Shape());
        // With a space of 40, a child of 10 leaves 30: centred it starts 15 past the margin,
        // right-aligned 30 past it. Both replace the indent, while a filled child keeps it and
        // gives up that much size.
        const int spare = space - orientedSize.y;
        const unsigned alignment = child->Alignment();
        if (spare <= 0)
            continue;
        if (alignment == ALIGN_FILL) {
            const QK_Point size = Oriented({orientedSize.x, space - child->Indent()});
            child->SetShapeEventless(size.x, size.y);
            if (relayoutFilled)
                child->DoReLayout();
        } else if (alignment == ALIGN_CENTER || alignment == ALIGN_RIGHT) {
            const int across = Oriented(fMargin).y + (alignment == ALIGN_CENTER ? spare / 2 : spare);
            const QK_Point place = Oriented({Oriented(child->Location()).x, across});
            child->SetLocation(place.x, place.y);
        }
    }
}

void QK_LayoutView::DoLayout() {
    // Children go first, because a nested layout sets itself to its preferred size and would undo
    // the stretching done by AlignChildren.
    for (int index = 0; index < CountChildren(); ++index)
        GetChild(index)->DoLayout();
    AlignChildren(StackChildren(), true);
    const QK_Point size = PreferredSize();
    SetShapeEventless(size.x, size.y);
}

void QK_LayoutView::DoReLayout() {
    QK_View::DoReLayout();
    // The space comes from the layout's present size, not from what the children need: an edge at
    // 100 with a margin of 10 leaves 80.
    AlignChildren(Oriented(Bounds().RightBottom()).y - 2 * Oriented(fMargin).y, false);
}

bool QK_LayoutView::IsPlaceholder(const QK_View* child) const {
    return std::ranges::any_of(fSlots, [child](const Slot& slot) { return slot.view == child && slot.hidden; });
}

void QK_LayoutView::SetPlaceholder(QK_View* child, bool hide) {
    const auto slot = std::ranges::find_if(fSlots, [child](const Slot& each) { return each.view == child; });
    if (!child || slot == fSlots.end())
        return;
    if (slot->hidden != hide) {
        slot->hidden = hide;
        // Only shown children count towards the index. With A shown, B and C hidden and D shown, C
        // goes back at index 1, between A and D.
        const auto showsHere = [this](const Slot& each) { return each.view && each.view->Parent() == this; };
        // The base version is called on purpose: this class's RemoveChild would also drop the
        // slot.
        if (hide)
            QK_View::RemoveChild(child);
        else
            InsertChild(child, static_cast<int>(std::count_if(fSlots.begin(), slot, showsHere)));
    }
    ShowNewLayout();
}

void QK_LayoutView::ShowNewLayout() {
    // A new size here moves the neighbours in the enclosing layouts, so the outermost one does the
    // work.
    if (auto* outer = dynamic_cast<QK_LayoutView*>(Parent())) {
        outer->ShowNewLayout();
        return;
    }
    DoLayout();
    if (QK_Layer* layer = Layer()) {
        layer->InitBackground();
        layer->Refresh();
    }
}
