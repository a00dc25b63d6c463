#pragma once

#include <vector>

#include "gui/window/qk_view.h"

enum : unsigned { LAYOUT_ROW = 0, LAYOUT_COLUMN = 1 };

constexpr int DEFAULT_PADDING = 8;
constexpr int DEFAULT_INDENT = 16;

/// Places its children one after another in a row or a column. Push opens a nested row or column, which takes the
/// children that are added until the matching Pop.
class QK_LayoutView : public QK_View {
public:
    /// `padding` lies between the children, `margin` on both sides of them.
    explicit QK_LayoutView(unsigned direction, int padding = DEFAULT_PADDING, QK_Point margin = {},
                           unsigned resizingMode = FOLLOW_LEFT_TOP);
    ~QK_LayoutView() override;

    void AddChild(QK_View* child) override { AddChildWithOptions(child, ALIGN_LEFT, 0); }
    /// Both the alignment and the indent act across the row or column. Returns how many children that then has.
    virtual int AddChildWithOptions(QK_View* child, unsigned alignment, int indent = 0);
    void RemoveChild(QK_View* child) override;
    /// A gap along the open row or column.
    void AddPadding(int pixels);
    /// For the children that are added from now on.
    void Indent(int pixels) { fChildIndent += pixels; }
    void Unindent(int pixels) { fChildIndent -= pixels; }
    using QK_View::Indent;

    QK_LayoutView* Push(unsigned direction, unsigned alignment, int padding, QK_Point margin, unsigned resizingMode);
    QK_LayoutView* PushH(unsigned alignment = ALIGN_LEFT, int padding = DEFAULT_PADDING, QK_Point margin = {},
                         unsigned resizingMode = FOLLOW_LEFT_TOP);
    QK_LayoutView* PushV(unsigned alignment = ALIGN_TOP, int padding = DEFAULT_PADDING, QK_Point margin = {},
                         unsigned resizingMode = FOLLOW_LEFT_TOP);
    /// A negative padding is this layout's own.
    QK_LayoutView* PushH2(unsigned alignment = ALIGN_LEFT, int padding = -1);
    QK_LayoutView* PushV2(unsigned alignment = ALIGN_TOP, int padding = -1);
    /// Does nothing when none is open.
    void Pop();

    /// Takes one of this layout's own children out of sight, or puts it back in its place, and lays out again.
    /// The layout still owns a hidden child.
    void SetPlaceholder(QK_View* child, bool hide);
    bool IsPlaceholder(const QK_View* child) const;

    QK_Point PreferredSize() override;
    void DoLayout() override;
    void DoReLayout() override;

private:
    struct Slot {
        WeakPtr<QK_View> view;
        bool hidden = false;
    };

    QK_LayoutView* Innermost();
    /// Between (x, y) and (along, across); it is its own inverse.
    QK_Point Oriented(QK_Point point) const;
    int StackChildren();
    void AlignChildren(int space, bool relayoutFilled);
    void ShowNewLayout();

    unsigned fDirection;
    int fPadding;
    QK_Point fMargin;
    int fChildIndent = 0;
    std::vector<WeakPtr<QK_LayoutView>> fOpenLayouts;
    /// The children and the hidden ones, in order.
    std::vector<Slot> fSlots;
};
