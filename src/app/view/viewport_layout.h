#pragma once

#include <vector>

#include "base/math/qk_rect.h"

/// The dividers between edit views, as bits.
enum Dividers : unsigned { kNoDivider = 0, kVerticalDivider = 1, kHorizontalDivider = 2, kBothDividers = 3 };

/// How the edit views share their area.
struct ViewportLayout {
    static constexpr int kSmallestView = 64;

    struct Cell {
        QK_Rect fFrame;
        unsigned fResizingMode;
    };

    /// 1 is one view, 2 two side by side, 3 one above the other, and 4 two by two.
    static unsigned DividersFor(int count);
    /// With the dividers in the middle.
    ViewportLayout(const QK_Rect& bounds, unsigned dividers);

    /// Row by row.
    std::vector<Cell> Cells() const;
    unsigned DividersAt(QK_Point where) const;
    /// Takes some of the dividers towards a point, as far as leaves the views their smallest size.
    void Move(unsigned dividers, QK_Point where);
    /// Takes new bounds, and moves a divider that they have pushed too close to the far edge.
    void Resize(const QK_Rect& bounds);

    QK_Rect fBounds;
    unsigned fDividers;
    QK_Point fSplit;  ///< The middles of the dividers.
};
