#pragma once

#include <algorithm>
#include <vector>

#include "base/math/qk_vector2.h"
#include "gfx/raster/pixel_coordinates.h"

/// Where the edges of a shape cross each row of pixels, for filling by the even-odd rule. Rows keep their storage from
/// one shape to the next, and only those that a shape touches are visited.
class EdgeTable {
public:
    /// Which columns bound the spans: those at the rows' centres, or the furthest that each edge reaches in its row.
    enum class Extent { kCenters, kReach };

    void Clear();

    /// Adds a finite edge, in pixels, to the rows in and just above `clip`. Unless `smooth`, it reaches no further
    /// than its centre crossings.
    void AddEdge(QK_Vector2 from, QK_Vector2 to, const QK_Rect& clip, bool smooth);

    /// Whether a row up to `lastRow` has an odd number of crossings, which a closed outline never gives.
    bool HasOddRow(int lastRow) const;

    /// Calls `span(y, begin, end)` for each run of inside pixels within `clip`; `end` is exclusive. The last crossing
    /// of an odd row extends the run before it.
    template <class Span>
    void ForEachSpan(const QK_Rect& clip, Extent extent, Span&& span) const;

private:
    /// Each is the first pixel to the right of the edge.
    struct Crossing {
        int center;
        int open;
        int close;
    };

    void Insert(int y, const Crossing& crossing);
    /// Orders each row by centre, a later crossing before an earlier one of the same centre. Sorting a row once, rather
    /// than inserting each crossing in its place, keeps a scribble that crosses a row thousands of times from costing
    /// the square of that.
    void SortRows() const;

    /// Until SortRows, each row holds its crossings in the order they came; after it, one that comes is put in its
    /// place.
    mutable std::vector<std::vector<Crossing>> fRows;
    mutable bool fSorted = false;
    int fFirstRow = kMaxPixelCoordinate;
    int fLastRow = -1;
};

template <class Span>
void EdgeTable::ForEachSpan(const QK_Rect& clip, Extent extent, Span&& span) const {
    const auto open = extent == Extent::kReach ? &Crossing::open : &Crossing::center;
    const auto close = extent == Extent::kReach ? &Crossing::close : &Crossing::center;
    SortRows();
    for (int y = std::max(fFirstRow, clip.top); y <= std::min(fLastRow, clip.bottom); ++y) {
        const std::vector<Crossing>& row = fRows[y];
        int position = clip.left;  // never moves back, so that overlapping runs blend a pixel only once
        for (size_t i = 0; i + 1 < row.size(); i += 2) {
            const size_t closing = i + 3 == row.size() ? i + 2 : i + 1;
            const int begin = std::max(row[i].*open, position);
            const int end = std::min(row[closing].*close, clip.right + 1);
            if (begin < end) {
                span(y, begin, end);
                position = end;
            }
        }
    }
}
