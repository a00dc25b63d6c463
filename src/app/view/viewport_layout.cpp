/*
 * Divides a rectangle into one, two or four view frames by up to two dividers, and handles hits on
 * the dividers and drags of them. Its whole state is the bounds, the divider bits and the split
 * point. Cells works out the frames afresh on each call, so a change made by Move or Resize shows
 * up the next time it is called.
 */
#include "app/view/viewport_layout.h"

#include <algorithm>
#include <cstdlib>

#include "gui/window/view_geometry.h"

namespace {

/// From the middle of a divider to the view on either side.
constexpr int kHalfGap = 3;

/// A view's extent along one axis.
struct Stretch {
    int fFirst;
    int fLast;
    bool fGrows;
};

std::vector<Stretch> Stretches(int first, int last, bool isDivided, int split) {
    // With the split at 100, the near view ends at 97 and the far one starts at 103. DividersAt
    // finds the divider at 98 to 102, exactly the strip between them, because both go by kHalfGap.
    if (isDivided)
        return {{first, split - kHalfGap, false}, {split + kHalfGap, last, true}};
    return {{first, last, true}};
}

int KeptInside(int split, int first, int last) {
    // The far limit is applied last, so it wins when there is no room for both: from 0 to 100 the
    // limits are 64 and 36, and the split lands on 36. std::clamp would be undefined with limits
    // crossed like that.
    return std::min(std::max(split, first + ViewportLayout::kSmallestView), last - ViewportLayout::kSmallestView);
}

}  // namespace

unsigned ViewportLayout::DividersFor(int count) {
    constexpr unsigned kDividers[] = {kNoDivider, kVerticalDivider, kHorizontalDivider, kBothDividers};
    // The count picks an arrangement and is not always the number of cells: 3 gives two. Below 1
    // counts as 1, above 4 as 4.
    return kDividers[std::clamp(count, 1, 4) - 1];
}

ViewportLayout::ViewportLayout(const QK_Rect& bounds, unsigned dividers)
    : fBounds(bounds),
      fDividers(dividers),
      fSplit(bounds.left + bounds.Width() / 2 + 1, bounds.top + bounds.Height() / 2 + 1) {}

std::vector<ViewportLayout::Cell> ViewportLayout::Cells() const {
    std::vector<Cell> cells;
    for (const Stretch& row : Stretches(fBounds.top, fBounds.bottom, fDividers & kHorizontalDivider, fSplit.y)) {
        for (const Stretch& column : Stretches(fBounds.left, fBounds.right, fDividers & kVerticalDivider, fSplit.x)) {
            // Docked panels may leave no room at all, and a view needs a pixel.
            const QK_Rect frame(column.fFirst, row.fFirst, std::max(column.fLast, column.fFirst),
                                std::max(row.fLast, row.fFirst));
            cells.push_back(
                {frame, FOLLOW_LEFT_TOP | (column.fGrows ? FOLLOW_RIGHT : 0u) | (row.fGrows ? FOLLOW_BOTTOM : 0u)});
        }
    }
    return cells;
}

unsigned ViewportLayout::DividersAt(QK_Point where) const {
    if (!fBounds.Contains(where))
        return kNoDivider;
    return fDividers & ((std::abs(where.x - fSplit.x) < kHalfGap ? kVerticalDivider : kNoDivider) |
                        (std::abs(where.y - fSplit.y) < kHalfGap ? kHorizontalDivider : kNoDivider));
}

void ViewportLayout::Move(unsigned dividers, QK_Point where) {
    if (dividers & kVerticalDivider)
        fSplit.x = KeptInside(where.x, fBounds.left, fBounds.right);
    if (dividers & kHorizontalDivider)
        fSplit.y = KeptInside(where.y, fBounds.top, fBounds.bottom);
}

void ViewportLayout::Resize(const QK_Rect& bounds) {
    fBounds = bounds;
    // The split is its own target here, so it stays put if the new bounds allow it. They must be
    // stored first, since Move clamps against them.
    Move(fDividers, fSplit);
}
