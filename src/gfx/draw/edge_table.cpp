/*
 * Gathers a shape's edges as crossings per pixel row, ready to be read as fill spans. AddEdge
 * passes each crossing to Insert and widens the range fFirstRow to fLastRow, which bounds the
 * later walks over the rows. The first SortRows orders the rows, and Insert then keeps that order
 * until Clear.
 */
#include "gfx/draw/edge_table.h"

#include <cmath>
#include <utility>

namespace {

/// The first pixel to the right of x.
int PixelAfter(double x) {
    return RoundToPixel(x + 0.5);
}

}  // namespace

void EdgeTable::Clear() {
    for (int y = fFirstRow; y <= fLastRow; ++y)
        fRows[y].clear();
    fFirstRow = kMaxPixelCoordinate;
    fLastRow = -1;
    fSorted = false;
}

void EdgeTable::AddEdge(QK_Vector2 from, QK_Vector2 to, const QK_Rect& clip, bool smooth) {
    const auto [top, bottom] = std::minmax<double>({from.y, to.y});
    // A row counts when y + 0.5 is greater than top and at most bottom, so an edge that carries on
    // down from another's end never repeats its row: 1.2 to 3.7 takes rows 1 to 3, and 3.7 onwards
    // starts at row 4.
    const int firstRow = std::max({FloorToPixel(top + 0.5), clip.top - 1, 0});
    const int lastRow = std::min(FloorToPixel(bottom + 0.5) - 1, clip.bottom);
    if (firstRow > lastRow)
        return;
    if (fRows.size() <= static_cast<size_t>(lastRow))
        fRows.resize(lastRow + 1);
    fFirstRow = std::min(fFirstRow, firstRow);
    fLastRow = std::max(fLastRow, lastRow);

    const auto [left, right] = std::minmax<double>({from.x, to.x});
    // A level edge has returned by now, its first row being past its last, so the divisor is not
    // 0.
    const double slope = (double{to.x} - from.x) / (double{to.y} - from.y);
    const double halfRun = std::abs(slope) * 0.5;
    const bool flat = bottom - top < 1.0;
    const bool reaches = smooth && bottom - top > kEpsilon;
    for (int y = firstRow; y <= lastRow; ++y) {
        const double x = from.x + (y - double{from.y}) * slope;
        const int center = PixelAfter(flat ? (left + right) * 0.5 : x);
        if (reaches) {
            Insert(y, {center, PixelAfter(std::clamp(x - halfRun, left, right)),
                       PixelAfter(std::clamp(x + halfRun, left, right))});
        } else {
            Insert(y, {center, center, center});
        }
    }
}

void EdgeTable::Insert(int y, const Crossing& crossing) {
    std::vector<Crossing>& row = fRows[y];
    if (!fSorted) {
        row.push_back(crossing);
        return;
    }
    const auto isLeftOf = [](const Crossing& a, const Crossing& b) { return a.center < b.center; };
    row.insert(std::lower_bound(row.begin(), row.end(), crossing, isLeftOf), crossing);
}

void EdgeTable::SortRows() const {
    if (std::exchange(fSorted, true))
        return;
    for (int y = fFirstRow; y <= fLastRow; ++y) {
        std::vector<Crossing>& row = fRows[y];
        // Reversing first makes the stable sort leave later crossings ahead of earlier equal ones,
        // as lower_bound does in Insert.
        std::ranges::reverse(row);
        std::ranges::stable_sort(row, {}, &Crossing::center);
    }
}

bool EdgeTable::HasOddRow(int lastRow) const {
    for (int y = fFirstRow; y <= std::min(fLastRow, lastRow); ++y) {
        if (fRows[y].size() % 2 != 0)
            return true;
    }
    return false;
}
