#include "base/math/point_grid.h"

#include <cmath>

namespace {

/// Far coordinates share the squares at the edge, which keeps the neighbours of every square countable.
constexpr double kFarthestSquare = 0x1p62;

int64_t SquareOf(float coordinate, float side) {
    return static_cast<int64_t>(std::clamp(std::floor(double{coordinate} / side), -kFarthestSquare, kFarthestSquare));
}

}  // namespace

void PointGrid::Add(const QK_Vector2& point, int item) {
    if (!point.IsFinite())
        return;
    fEntries.push_back({CellOf(point), item});
    fSorted = false;
}

PointGrid::Cell PointGrid::CellOf(const QK_Vector2& point) const {
    return {SquareOf(point.x, fSide), SquareOf(point.y, fSide)};
}

void PointGrid::SortOnce() {
    if (!fSorted)
        std::stable_sort(fEntries.begin(), fEntries.end(), ComesBefore);
    fSorted = true;
}
