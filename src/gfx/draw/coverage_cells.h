#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "gfx/raster/pixel_coordinates.h"

/// The cells of an outline's exact coverage, in 1/256 pixel, laid out as a dense grid over the outline's bounds: each
/// line adds to the cells it crosses by the integer steps of AGG's own cell rasterizer, so that the coverage is the
/// same to the bit, but no cell is stored apart, sorted or looked for. Only the cells of each row between the first
/// and the last that a line reached are swept, and each is zero again once swept.
class CoverageCells {
public:
    /// The most cells a grid may hold, 4 MB of them; an outline whose bounds hold more is left to AGG's sparse cells.
    static constexpr int64_t kMostCells = 1 << 19;
    /// The most that a grid grows to for an outline of this many cells or fewer, 1 MB. Most larger outlines cross few
    /// of their cells, which AGG's sorted cells sweep as fast as the grid's whole rows, and for them a larger grid
    /// would only cost fresh memory, a thread's first frames and each worker's peak; the rasterizer hands the grid
    /// only those that cross many (GridSuits, coverage_rasterizer.cpp).
    static constexpr int64_t kMostCellsOfMost = 1 << 17;

    /// Prepares for lines within these cells; false when there are too many. `pictureCells`, the cells of the
    /// picture that the outline is drawn in, is how large the grid may grow for the picture's other outlines, which it
    /// is then given at once (within the grid's own bounds).
    bool Begin(const QK_Rect& cells, int64_t pictureCells = 0);
    /// Adds a line between two points in 1/256 pixel, inside the bounds given to Begin. AGG's clippers call it so.
    void line(int x1, int y1, int x2, int y2);

    /// The columns of all the lines' ends since Begin, whether they covered anything or not; known once swept.
    int MinColumn() const { return fMinColumn; }
    int MaxColumn() const { return fMaxColumn; }

    /// Hands each row below `rows` its coverage under the even-odd rule, 0 to 255, in columns below `columns`:
    /// `sink.Covers(y, x, covers, count)` for the cells that lines crossed (or each as it is found, where the sink
    /// takes them so: kLaysEachCell), `sink.Run(y, x, count, cover)` for the stretches between them that share one
    /// coverage. Returns the first and the last row that got any, the first above the last when none did. Leaves
    /// every cell zero.
    template <class Sink>
    std::pair<int, int> Sweep(int rows, int columns, const Sink& sink);

private:
    struct Cell {
        int cover = 0;
        int area = 0;
    };

    /// Where a line is in the grid while it is added (coverage_cells.cpp): a value of its own, which the stores to
    /// the cells cannot be taken to change, so that it stays in registers.
    struct Pen;
    /// Whether the sink takes the crossed cells one by one in place of Covers: `sink.RowFrom(y, x)` gives what lays
    /// them in row y from column x on (x below `columns`), whose `Cover(column, coverage)` lays a cell's coverage
    /// as Covers would have. Most crossed cells come a few at a time, for which gathering them costs more than it
    /// saves.
    template <class Sink>
    static constexpr bool kLaysEachCell = requires(const Sink& sink) {
        sink.RowFrom(0, 0).Cover(0, uint8_t{0});
    };
    /// The even-odd coverage of a cell whose running cover and area are these.
    static uint8_t Coverage(int cover, int area);
    /// The first index from `x` to `last` whose cell is not zero, or one past `last` (x itself when x is already).
    static int SkipZeroCells(const Cell* cells, int x, int last);
    /// Sweeps one row's cells from column `first` to `last` into the sink; false when it handed nothing.
    template <class Sink>
    bool SweepRow(int y, int first, int last, int columns, const Sink& sink);

    struct FreeCells {
        void operator()(Cell* cells) const { std::free(cells); }
    };

    QK_Rect fBounds;
    int fStride = 0;
    /// Zero between outlines as far as fZeroedCells, so a larger grid is a new block, which nothing needs to be
    /// copied into, zeroed only as far as outlines use it, and whose pages beyond that the system hands out only when
    /// they are reached.
    std::unique_ptr<Cell[], FreeCells> fCells;
    size_t fCellCount = 0;
    size_t fZeroedCells = 0;
    /// Of each row, the first and the last column that a line reached, the ends of every line among them; the
    /// first above the last when none, as every row is outside Begin and Sweep.
    struct RowReach {
        int first = std::numeric_limits<int>::max();
        int last = std::numeric_limits<int>::min();
    };
    std::vector<RowReach> fReaches;
    std::vector<uint8_t> fCovers;
    int fMinColumn = 0;
    int fMaxColumn = 0;
};

inline uint8_t CoverageCells::Coverage(int cover, int area) {
    constexpr int kShift = 8;  // AGG's 1/256 pixel
    // AGG takes the magnitude before the lowest nine bits, but the fold below gives the same for a value and its
    // negative, whose nine bits are 512 less these (or both 0), so the sign can stay.
    int coverage = (((cover << (kShift + 1)) - area) >> (2 * kShift + 1 - 8)) & 511;
    if (coverage > 256)
        coverage = 512 - coverage;
    return static_cast<uint8_t>(coverage > 255 ? 255 : coverage);
}

inline int CoverageCells::SkipZeroCells(const Cell* cells, int x, int last) {
    // Eight cells, a cache line, a step: the inside of a shape is long runs of them. The loads go straight into
    // vector registers; an array of words would pass through the stack.
    using Lanes = uint64_t __attribute__((vector_size(16)));
    constexpr int kStep = 8;
    const auto lanes = [cells](int at) {
        Lanes value;
        std::memcpy(&value, cells + at, sizeof(value));
        return value;
    };
    for (; x + kStep - 1 <= last; x += kStep) {
        const Lanes any = lanes(x) | lanes(x + 2) | lanes(x + 4) | lanes(x + 6);
        if ((any[0] | any[1]) != 0)
            break;
    }
    while (x <= last && (cells[x].cover | cells[x].area) == 0)
        ++x;
    return x;
}

template <class Sink>
std::pair<int, int> CoverageCells::Sweep(int rows, int columns, const Sink& sink) {
    int top = rows;
    int bottom = -1;
    // Locals, which the sink's stores cannot be taken to change.
    int minColumn = kMaxPixelCoordinate;
    int maxColumn = -kMaxPixelCoordinate;
    RowReach* const reaches = fReaches.data();
    const int firstRow = fBounds.top;
    const int lastRow = fBounds.bottom;
    for (int y = firstRow; y <= lastRow; ++y) {
        RowReach& reach = reaches[y - firstRow];
        const int first = reach.first;
        const int last = reach.last;
        if (first > last)
            continue;
        reach = {};
        minColumn = std::min(minColumn, first);
        maxColumn = std::max(maxColumn, last);
        if (SweepRow(y, first, last, y < rows ? columns : 0, sink)) {
            top = std::min(top, y);
            bottom = y;
        }
    }
    fMinColumn = minColumn;
    fMaxColumn = maxColumn;
    return {top, bottom};
}

template <class Sink>
bool CoverageCells::SweepRow(int y, int first, int last, int columns, const Sink& sink) {
    // Indexed by column from here on: the row's cells, as far left as the grid reaches.
    Cell* const row = fCells.get() + size_t(y - fBounds.top) * size_t(fStride);
    const auto cells = [row, left = fBounds.left](int column) -> Cell& { return row[column - left]; };
    // A pointer of its own, which the stores of coverage below cannot be taken to change.
    uint8_t* const covers = fCovers.data();
    // What lays each crossed cell as it comes, for a sink that takes them so; columns from `columns` on get nothing.
    const auto laid = [&] {
        if constexpr (kLaysEachCell<Sink>)
            return first < columns ? sink.RowFrom(y, first) : decltype(sink.RowFrom(y, first)){};
        else
            return 0;
    }();
    bool handed = false;
    int cover = 0;
    int x = first;
    while (x <= last) {
        // The cells that lines crossed, one after the other.
        int count = 0;
        uint8_t any = 0;
        if constexpr (kLaysEachCell<Sink>) {
            // Laid as they come, which is what Covers would make of them, without gathering them first.
            for (; x <= last && (cells(x).cover | cells(x).area) != 0; ++x, ++count) {
                Cell& cell = cells(x);
                cover += cell.cover;
                const uint8_t coverage = Coverage(cover, cell.area);
                if (x < columns)
                    laid.Cover(x, coverage);
                any |= coverage;
                cell = {};
            }
        } else {
            for (; x <= last && (cells(x).cover | cells(x).area) != 0; ++x, ++count) {
                Cell& cell = cells(x);
                cover += cell.cover;
                const uint8_t coverage = Coverage(cover, cell.area);
                covers[count] = coverage;
                any |= coverage;
                cell = {};
            }
        }
        const int start = x - count;
        if (any != 0 && start < columns) {
            if constexpr (!kLaysEachCell<Sink>)
                sink.Covers(y, start, covers, std::min(count, columns - start));
            handed = true;
        }
        // And the stretch up to the next, all of the running cover, from the cell that ended the crossed ones, which
        // is zero.
        const int from = x;
        x = fBounds.left + SkipZeroCells(row, x + 1 - fBounds.left, last - fBounds.left);
        const int end = std::min(x <= last ? x : last + 1, columns);
        if (const uint8_t coverage = Coverage(cover, 0); coverage != 0 && end > from) {
            sink.Run(y, from, end - from, coverage);
            handed = true;
        }
    }
    return handed;
}
