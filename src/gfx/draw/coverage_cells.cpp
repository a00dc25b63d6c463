#include "gfx/draw/coverage_cells.h"

#include <agg_basics.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kShift = 8;
constexpr int kScale = 1 << kShift;
constexpr int kMask = kScale - 1;

/// `p / d` rounded down, and what is left over (0 to d - 1), for the steps of an edge across cells; `d` is positive.
/// Both fit in 32 bits, as in AGG, since a line is halved until it spans fewer than 16384 pixels across, so the
/// division is the narrow one, which takes the processor fewer cycles.
struct FloorQuotient {
    int quotient;
    int remainder;
};
FloorQuotient FloorDivide(long long p, long long d) {
    FloorQuotient step{int(p) / int(d), int(p) % int(d)};
    if (step.remainder < 0) {
        --step.quotient;
        step.remainder += int(d);
    }
    return step;
}
static_assert(kShift == agg::poly_subpixel_shift);

}  // namespace

bool CoverageCells::Begin(const QK_Rect& cells, int64_t pictureCells) {
    const int64_t count = int64_t{cells.Width()} * cells.Height();
    if (!cells.IsNormal() || count > kMostCells)
        return false;
    if (fCellCount < size_t(count)) {
        const int64_t most = count <= kMostCellsOfMost ? kMostCellsOfMost : kMostCells;
        // Room at once for as many cells as the picture's outlines may ask, within the same bounds, of which only those
        // in use are zeroed: a grid grown by halves over the first frame's larger outlines zeroed each smaller block
        // in turn, and each whole.
        const size_t wanted =
            std::max({size_t(count), 2 * fCellCount, size_t(std::clamp<int64_t>(pictureCells, 0, most))});
        const size_t grown = std::min(wanted, size_t(most));
        fCells.reset();
        fCellCount = 0;
        fZeroedCells = 0;
        fCells.reset(static_cast<Cell*>(std::malloc(grown * sizeof(Cell))));
        if (!fCells)
            return false;
        fCellCount = grown;
    }
    if (fZeroedCells < size_t(count)) {
        std::memset(static_cast<void*>(fCells.get() + fZeroedCells), 0, (size_t(count) - fZeroedCells) * sizeof(Cell));
        fZeroedCells = size_t(count);
    }
    fBounds = cells;
    fStride = cells.Width();
    if (fReaches.size() < size_t(cells.Height()))
        fReaches.resize(size_t(cells.Height()));
    if (fCovers.size() < size_t(fStride))
        fCovers.resize(size_t(fStride));
    return true;
}

struct CoverageCells::Pen {
    Cell* const cells;
    RowReach* const reaches;
    const int top;
    const int left;
    const ptrdiff_t stride;
    Cell* current = nullptr;
    Cell* rowCells = nullptr;   ///< the current row's, from the grid's left column on
    RowReach* reach = nullptr;  ///< the current row's

    /// Makes the row current.
    void EnterRow(int row) {
        rowCells = cells + (row - top) * stride;
        reach = reaches + (row - top);
    }
    /// Makes the row `step` rows from the current one current.
    void StepRow(int step) {
        rowCells += step * stride;
        reach += step;
    }
    /// Widens the current row's reach over the column.
    void Reach(int column) {
        reach->first = std::min(reach->first, column);
        reach->last = std::max(reach->last, column);
    }
    /// Makes the current row's cell current, and widens the row's reach over it.
    void MoveTo(int column) {
        current = rowCells + (column - left);
        Reach(column);
    }
    [[gnu::always_inline]] void RenderRow(int x1, int y1, int x2, int y2);
    /// RenderRow's first test alone where the line stays in one cell of the row, as most do.
    [[gnu::always_inline]] void AddRow(int x1, int y1, int x2, int y2);
};

// The steps below are AGG's (rasterizer_cells_aa::render_hline and line), but for adding to the grid's cells where
// AGG starts a cell of its own, and for a long line, which it halves, being drawn once rather than again whole.

inline void CoverageCells::Pen::RenderRow(int x1, int y1, int x2, int y2) {
    int ex1 = x1 >> kShift;
    const int ex2 = x2 >> kShift;
    const int fx1 = x1 & kMask;
    const int fx2 = x2 & kMask;

    if (y1 == y2) {
        MoveTo(ex2);
        return;
    }
    if (ex1 == ex2) {
        const int delta = y2 - y1;
        current->cover += delta;
        current->area += (fx1 + fx2) * delta;
        return;
    }

    int p = (kScale - fx1) * (y2 - y1);
    int first = kScale;
    int incr = 1;
    long long dx = (long long)x2 - (long long)x1;
    if (dx < 0) {
        p = fx1 * (y2 - y1);
        first = 0;
        incr = -1;
        dx = -dx;
    }
    // The cells from here to ex2 lie side by side in the row, whose reach already holds this one.
    Reach(ex2);
    const FloorQuotient start = FloorDivide(p, dx);
    int delta = start.quotient;
    int mod = start.remainder;
    current->cover += delta;
    current->area += (fx1 + first) * delta;
    ex1 += incr;
    current += incr;
    y1 += delta;

    if (ex1 != ex2) {
        p = kScale * (y2 - y1 + delta);
        const FloorQuotient step = FloorDivide(p, dx);
        const int lift = step.quotient, rem = step.remainder;
        mod -= int(dx);
        while (ex1 != ex2) {
            delta = lift;
            mod += rem;
            if (mod >= 0) {
                mod -= int(dx);
                delta++;
            }
            current->cover += delta;
            current->area += kScale * delta;
            y1 += delta;
            ex1 += incr;
            current += incr;
        }
    }
    delta = y2 - y1;
    current->cover += delta;
    current->area += (fx2 + kScale - first) * delta;
}

inline void CoverageCells::Pen::AddRow(int x1, int y1, int x2, int y2) {
    if (y1 != y2 && (x1 >> kShift) == (x2 >> kShift)) {
        const int delta = y2 - y1;
        current->cover += delta;
        current->area += ((x1 & kMask) + (x2 & kMask)) * delta;
        return;
    }
    RenderRow(x1, y1, x2, y2);
}

void CoverageCells::line(int x1, int y1, int x2, int y2) {
    constexpr long long kLongest = 16384 << kShift;
    long long dx = (long long)x2 - (long long)x1;
    if (dx >= kLongest || dx <= -kLongest) {
        const int cx = int(((long long)x1 + (long long)x2) >> 1);
        const int cy = int(((long long)y1 + (long long)y2) >> 1);
        line(x1, y1, cx, cy);
        line(cx, cy, x2, y2);
        return;
    }

    long long dy = (long long)y2 - (long long)y1;
    const int ex1 = x1 >> kShift;
    int ey1 = y1 >> kShift;
    const int ey2 = y2 >> kShift;
    const int fy1 = y1 & kMask;
    const int fy2 = y2 & kMask;

    Pen pen{fCells.get(), fReaches.data(), fBounds.top, fBounds.left, fStride};
    pen.EnterRow(ey1);
    pen.MoveTo(ex1);
    if (ey1 == ey2) {
        pen.AddRow(x1, fy1, x2, fy2);
        return;
    }

    int incr = 1;
    if (dx == 0) {
        const int ex = x1 >> kShift;
        const int twoFx = (x1 - (ex << kShift)) << 1;
        int first = kScale;
        if (dy < 0) {
            first = 0;
            incr = -1;
        }
        int delta = first - fy1;
        pen.current->cover += delta;
        pen.current->area += twoFx * delta;
        ey1 += incr;
        pen.StepRow(incr);
        pen.MoveTo(ex);
        delta = first + first - kScale;
        const int area = twoFx * delta;
        while (ey1 != ey2) {
            pen.current->cover += delta;
            pen.current->area += area;
            ey1 += incr;
            pen.StepRow(incr);
            pen.MoveTo(ex);
        }
        delta = fy2 - kScale + first;
        pen.current->cover += delta;
        pen.current->area += twoFx * delta;
        return;
    }

    long long p = (kScale - fy1) * dx;
    int first = kScale;
    if (dy < 0) {
        p = fy1 * dx;
        first = 0;
        incr = -1;
        dy = -dy;
    }
    const FloorQuotient start = FloorDivide(p, dy);
    int delta = start.quotient;
    int mod = start.remainder;
    int xFrom = x1 + delta;
    pen.AddRow(x1, fy1, xFrom, first);
    ey1 += incr;
    pen.StepRow(incr);
    pen.MoveTo(xFrom >> kShift);

    if (ey1 != ey2) {
        p = kScale * dx;
        const FloorQuotient step = FloorDivide(p, dy);
        const int lift = step.quotient, rem = step.remainder;
        mod -= int(dy);
        while (ey1 != ey2) {
            delta = lift;
            mod += rem;
            if (mod >= 0) {
                mod -= int(dy);
                delta++;
            }
            const int xTo = xFrom + delta;
            pen.AddRow(xFrom, kScale - first, xTo, first);
            xFrom = xTo;
            ey1 += incr;
            pen.StepRow(incr);
            pen.MoveTo(xFrom >> kShift);
        }
    }
    pen.AddRow(xFrom, kScale - first, x2, fy2);
}
