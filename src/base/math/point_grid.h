#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/math/qk_vector2.h"

/// Finds the items placed near a point without looking at the others. The plane is cut into squares of one side;
/// an item less than a side away from a point in both axes lies in the point's square or in one of the eight around
/// it, which are all that is looked at.
class PointGrid {
public:
    explicit PointGrid(float side) : fSide(side) {}

    /// A point that is not finite is near nothing, and is not placed.
    void Add(const QK_Vector2& point, int item);

    /// Calls `visit(item)` for each item placed less than a side away from `point` in both axes, for some a little
    /// further, and twice for an item placed twice there. The order is no order.
    template <class Visit>
    void ForEachNear(const QK_Vector2& point, Visit&& visit) {
        if (!point.IsFinite())
            return;
        SortOnce();
        const Cell center = CellOf(point);
        for (int64_t column = center.column - 1; column <= center.column + 1; ++column) {
            // The three squares of a column lie together, in the order of their rows.
            const Entry first{{column, center.row - 1}, 0};
            for (auto entry = std::lower_bound(fEntries.begin(), fEntries.end(), first, ComesBefore);
                 entry != fEntries.end() && entry->cell.column == column && entry->cell.row <= center.row + 1; ++entry)
                visit(entry->item);
        }
    }

private:
    struct Cell {
        int64_t column;
        int64_t row;
    };
    struct Entry {
        Cell cell;
        int item;
    };

    static bool ComesBefore(const Entry& a, const Entry& b) {
        return a.cell.column != b.cell.column ? a.cell.column < b.cell.column : a.cell.row < b.cell.row;
    }
    Cell CellOf(const QK_Vector2& point) const;
    void SortOnce();

    float fSide;
    std::vector<Entry> fEntries;
    bool fSorted = true;
};
