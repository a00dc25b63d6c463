#include "engine/layer/vector/solid/side_crossings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>

#include "base/math/numeric.h"

namespace {

constexpr int kMostCellsOnAnAxis = 4096;
constexpr float kFar = std::numeric_limits<float>::max();
/// A cell with more sides than this is split further where that cuts the pairs to compare.
constexpr size_t kFewSides = 64;
constexpr int kDeepest = 40;

struct Side {
    QK_Vector2 a, b;
    uint32_t index;
    uint32_t next;      ///< The side that starts at b.
    QK_Vector2 beyond;  ///< Where that side ends.
};

/// Twice the area of the triangle, positive when it turns anticlockwise; exact in sign for points of floats that lie
/// near one another, and zero where `c` is `a` or `b`.
double Turn(QK_Vector2 a, QK_Vector2 b, QK_Vector2 c) {
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

/// Columns and rows of equal cells over a box; each side goes into the cells that it passes through, with a little
/// to spare on every side so that a place on it is always in one of its cells.
struct Cells {
    double lowX = 0, lowY = 0, cellWidth = 1, cellHeight = 1;
    int columns = 1, rows = 1;

    int Column(double x) const { return std::clamp(FloorToInt((x - lowX) / cellWidth), 0, columns - 1); }
    int Row(double y) const { return std::clamp(FloorToInt((y - lowY) / cellHeight), 0, rows - 1); }
    size_t CellOf(double x, double y) const { return size_t(Row(y)) * size_t(columns) + size_t(Column(x)); }

    /// Calls `into(cell, k)` for each cell that side `k` of `which` passes through, the sides in the order given.
    template <typename Into>
    void Sort(const std::vector<Side>& sides, const std::vector<uint32_t>& which, double spare, Into&& into) const {
        for (const uint32_t k : which) {
            const Side& side = sides[k];
            const double lowY = std::min(side.a.y, side.b.y), highY = std::max(side.a.y, side.b.y);
            for (int row = Row(lowY - spare); row <= Row(highY + spare); ++row) {
                // The part of the side within the row, as far as x goes.
                // The first and last rows reach on without end, for a grid over part of the sides.
                const double bottom = row == 0 ? lowY : std::max(lowY, this->lowY + row * cellHeight - spare);
                const double top =
                    row == rows - 1 ? highY : std::min(highY, this->lowY + (row + 1) * cellHeight + spare);
                double left = std::min(side.a.x, side.b.x), right = std::max(side.a.x, side.b.x);
                if (highY - lowY > 0 && bottom <= top) {
                    const auto xAt = [&side](double y) {
                        return side.a.x +
                               (double(side.b.x) - side.a.x) * (y - side.a.y) / (double(side.b.y) - side.a.y);
                    };
                    left = std::min(xAt(bottom), xAt(top));
                    right = std::max(xAt(bottom), xAt(top));
                }
                for (int column = Column(left - spare); column <= Column(right + spare); ++column)
                    into(size_t(row) * size_t(columns) + size_t(column), k);
            }
        }
    }

    /// Cells over the part of `cell` where the ends of the sides `which` lie, or all of it.
    Cells Within(size_t cell, const std::vector<Side>& sides, const std::vector<uint32_t>& which, int splitColumns,
                 int splitRows) const {
        const int column = int(cell % size_t(columns)), row = int(cell / size_t(columns));
        const double left = lowX + column * cellWidth, bottom = lowY + row * cellHeight;
        const double right = left + cellWidth, top = bottom + cellHeight;
        double fromX = right, toX = left, fromY = top, toY = bottom;
        for (const uint32_t k : which) {
            for (const QK_Vector2 end : {sides[k].a, sides[k].b}) {
                fromX = std::min(fromX, std::max(double(end.x), left));
                toX = std::max(toX, std::min(double(end.x), right));
                fromY = std::min(fromY, std::max(double(end.y), bottom));
                toY = std::max(toY, std::min(double(end.y), top));
            }
        }
        if (!(toX - fromX > 0))
            fromX = left, toX = right;
        if (!(toY - fromY > 0))
            fromY = bottom, toY = top;
        return {fromX, fromY, (toX - fromX) / splitColumns, (toY - fromY) / splitRows, splitColumns, splitRows};
    }
};

/// Compares the sides of each cell pair by pair, splitting a crowded cell in two or four first where that leaves
/// fewer pairs, so that long sides packed close in a thin band are not all compared with one another. A pair counts
/// only in the cell where it crosses, at every depth.
class CrossingSearch {
public:
    CrossingSearch(const std::vector<Side>& sides, double spare, uint64_t& pairs)
        : fSides(sides), fSpare(spare), fPairs(pairs) {}

    void Search(const Cells& grid, const std::vector<uint32_t>& which, int depth) {
        std::vector<std::vector<uint32_t>> cells(size_t(grid.columns) * size_t(grid.rows));
        grid.Sort(fSides, which, fSpare, [&cells](size_t cell, uint32_t k) { cells[cell].push_back(k); });
        fPath.push_back({&grid, 0});
        for (size_t cell = 0; cell < cells.size(); ++cell) {
            fPath.back().second = cell;
            const std::vector<uint32_t>& here = cells[cell];
            int splitColumns = 1, splitRows = 1;
            if (here.size() > kFewSides && depth < kDeepest)
                std::tie(splitColumns, splitRows) = BestSplit(grid, cell, here);
            if (splitColumns * splitRows > 1) {
                const size_t start = fFound.size();
                Search(grid.Within(cell, fSides, here, splitColumns, splitRows), here, depth + 1);
                // In the order of the sides, as the whole cell gives them.
                std::vector<std::array<SideCrossing, 2>> pairs;
                for (size_t k = start; k < fFound.size(); k += 2)
                    pairs.push_back({fFound[k], fFound[k + 1]});
                std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
                    return std::tie(a[0].fSide, a[1].fSide) < std::tie(b[0].fSide, b[1].fSide);
                });
                for (size_t k = 0; k < pairs.size(); ++k)
                    std::tie(fFound[start + 2 * k], fFound[start + 2 * k + 1]) = std::tie(pairs[k][0], pairs[k][1]);
            } else
                Compare(here);
        }
        fPath.pop_back();
    }

    /// The crossings, and after them the points where the outline touches a side and turns back, where that is
    /// plain: the point is no other pass's, no run of sides lies along that side, and the outline does not fold
    /// back on itself there. Elsewhere the cutter may take such a point or not.
    std::vector<SideCrossing>& Crossings() {
        if (fTouches.empty())
            return fFound;
        std::vector<QK_Vector2> places;
        for (const SideCrossing& found : fFound)
            places.push_back(found.fPosition);
        for (const Touch& touch : fTouches)
            places.push_back(touch.point);
        const auto byPlace = [](QK_Vector2 a, QK_Vector2 b) { return std::tie(a.x, a.y) < std::tie(b.x, b.y); };
        std::sort(places.begin(), places.end(), byPlace);
        const auto once = [&](QK_Vector2 point) {
            const auto [from, to] = std::equal_range(places.begin(), places.end(), point, byPlace);
            return to - from == 1;
        };
        std::sort(fRunLines.begin(), fRunLines.end());
        for (const Touch& touch : fTouches) {
            if (!once(touch.point) || std::binary_search(fRunLines.begin(), fRunLines.end(), touch.line))
                continue;
            fFound.push_back({touch.line, touch.share, 0, touch.point});
            fFound.push_back({touch.next, 0, 0, touch.point});
        }
        fTouches.clear();
        return fFound;
    }

private:
    /// Of halves across, halves up and quarters, the one that leaves the fewest pairs, if it leaves clearly fewer.
    std::pair<int, int> BestSplit(const Cells& grid, size_t cell, const std::vector<uint32_t>& here) const {
        const auto pairsOf = [](size_t n) { return double(n) * double(n - (n > 0)) / 2; };
        double fewest = pairsOf(here.size()) * 0.7;
        std::pair<int, int> best{1, 1};
        for (const auto& split : {std::pair{2, 1}, std::pair{1, 2}, std::pair{2, 2}}) {
            size_t counts[4] = {};
            grid.Within(cell, fSides, here, split.first, split.second)
                .Sort(fSides, here, fSpare, [&counts](size_t part, uint32_t) { ++counts[part]; });
            double left = 0;
            for (const size_t count : counts)
                left += pairsOf(count);
            if (left < fewest) {
                fewest = left;
                best = split;
            }
        }
        return best;
    }

    bool InCells(double x, double y) const {
        for (const auto& [grid, cell] : fPath)
            if (grid->CellOf(x, y) != cell)
                return false;
        return true;
    }

    void Compare(const std::vector<uint32_t>& here) {
        fPairs += here.size() * (here.size() - (here.size() > 0)) / 2;
        const Side* sides = fSides.data();
        for (size_t i = 0; i < here.size(); ++i) {
            for (size_t j = i + 1; j < here.size(); ++j) {
                const Side& one = sides[here[i]];
                const Side& other = sides[here[j]];
                const double fromOther = Turn(other.a, other.b, one.a), toOther = Turn(other.a, other.b, one.b);
                const double fromOne = Turn(one.a, one.b, other.a), toOne = Turn(one.a, one.b, other.b);
                if (!(fromOther * toOther < 0 && fromOne * toOne < 0)) {
                    AddMeeting(one, other);
                    AddPassThrough(one, other, toOne);
                    AddPassThrough(other, one, toOther);
                    continue;
                }
                const double along = fromOther / (fromOther - toOther);
                const double alongOther = fromOne / (fromOne - toOne);
                // The earlier side gives the place, so that it does not hang on the order in a cell.
                const bool oneFirst = one.index < other.index;
                const Side& giver = oneFirst ? one : other;
                const double share = oneFirst ? along : alongOther;
                const double x = giver.a.x + (double(giver.b.x) - giver.a.x) * share;
                const double y = giver.a.y + (double(giver.b.y) - giver.a.y) * share;
                if (!InCells(x, y))
                    continue;
                const QK_Vector2 position{float(x), float(y)};
                if (AddAtPoint(one, other, position, along) || AddAtPoint(other, one, position, alongOther))
                    continue;
                fFound.push_back({one.index, float(along), 0, position});
                fFound.push_back({other.index, float(alongOther), 0, position});
            }
        }
    }

    /// Where two sides start at one place, as where an outline comes back through one of its points: the cutter
    /// takes that point as where they cross. Points repeated along the outline, or a cluster of them within a float
    /// step or two, have sides shorter than the walls' vertices are told apart by, and do not cross.
    void AddMeeting(const Side& one, const Side& other) {
        const auto longEnough = [](const Side& side) { return (side.b - side.a).SquaredMag() > kEpsilon * kEpsilon; };
        if (one.a != other.a || !longEnough(one) || !longEnough(other) || !InCells(one.a.x, one.a.y))
            return;
        fFound.push_back({one.index, 0, 0, one.a});
        fFound.push_back({other.index, 0, 0, one.a});
    }

    /// A crossing of two sides that lies, in floats, at an end of `pass`: there the outline's point is where the
    /// sides cross, and the walls of both share its vertex, as the cutter has one corner there. `along` is the share
    /// of `line` to it.
    bool AddAtPoint(const Side& line, const Side& pass, QK_Vector2 position, double along) {
        if (position != pass.a && position != pass.b)
            return false;
        fFound.push_back({line.index, float(along), 0, position});
        fFound.push_back({position == pass.a ? pass.index : pass.next, 0, 0, position});
        return true;
    }

    /// Where the outline goes through a point `pass.b` that lies on `line`, between its ends, from one side of it to
    /// the other: the cutter splits `line` at that point, and the walls there share its vertex as at a crossing.
    /// Where it touches `line` there and turns back, the cutter splits `line` too; that is kept for `Crossings`.
    /// `turnToEnd` is the turn from `line` to `pass.b`. A run of sides along `line` does not count.
    void AddPassThrough(const Side& line, const Side& pass, double turnToEnd) {
        if (turnToEnd != 0 || pass.next == line.index || pass.index == line.index)
            return;
        const QK_Vector2 point = pass.b;
        const double wayX = double(line.b.x) - line.a.x, wayY = double(line.b.y) - line.a.y;
        const double length = wayX * wayX + wayY * wayY;
        const double share = ((double(point.x) - line.a.x) * wayX + (double(point.y) - line.a.y) * wayY) / length;
        if (!(share > 0 && share < 1) || point == line.a || point == line.b || !InCells(point.x, point.y))
            return;
        const double fromTurn = Turn(line.a, line.b, pass.a), beyondTurn = Turn(line.a, line.b, pass.beyond);
        if (fromTurn * beyondTurn < 0) {
            fFound.push_back({line.index, float(share), 0, point});
            fFound.push_back({pass.next, 0, 0, point});
        } else if (fromTurn == 0 || beyondTurn == 0) {
            fRunLines.push_back(line.index);
        } else if (!FoldsBack(pass)) {
            fTouches.push_back({line.index, pass.next, float(share), point});
        }
    }

    /// Whether the outline turns back at `pass.b` along the way it came, or within a hair of it, as a spike does.
    static bool FoldsBack(const Side& pass) {
        constexpr double kLeastSine = 1e-5;
        const double in = std::hypot(double(pass.b.x) - pass.a.x, double(pass.b.y) - pass.a.y);
        const double out = std::hypot(double(pass.beyond.x) - pass.b.x, double(pass.beyond.y) - pass.b.y);
        return std::abs(Turn(pass.a, pass.b, pass.beyond)) <= kLeastSine * in * out;
    }

    /// A point where the outline touches a side, and the side that starts at it.
    struct Touch {
        uint32_t line, next;
        float share;
        QK_Vector2 point;
    };

    const std::vector<Side>& fSides;
    const double fSpare;
    uint64_t& fPairs;
    std::vector<std::pair<const Cells*, size_t>> fPath;  ///< The cell at each depth of the one being compared.
    std::vector<SideCrossing> fFound;                    ///< Both sides of each crossing, one after the other.
    std::vector<Touch> fTouches;
    std::vector<uint32_t> fRunLines;  ///< Sides along which a run of the outline lies.
};

}  // namespace

std::vector<SideCrossing> FindSideCrossings(const std::vector<std::vector<QK_Vector2>>& contours, uint64_t* pairs) {
    uint64_t compared = 0;
    std::vector<Side> sides;
    uint32_t first = 0;
    for (const auto& contour : contours) {
        const size_t count = contour.size();
        for (size_t k = 0; k < count; ++k) {
            sides.push_back({contour[k], contour[(k + 1) % count], first + uint32_t(k),
                             first + uint32_t((k + 1) % count), contour[(k + 2) % count]});
        }
        first += uint32_t(contour.size());
    }
    std::vector<SideCrossing> crossings;
    if (sides.size() >= 3) {
        // About as many cells as sides over the sides' box.
        QK_Vector2 low{kFar, kFar}, high{-kFar, -kFar};
        for (const Side& side : sides) {
            low = {std::min({low.x, side.a.x, side.b.x}), std::min({low.y, side.a.y, side.b.y})};
            high = {std::max({high.x, side.a.x, side.b.x}), std::max({high.y, side.a.y, side.b.y})};
        }
        const double width = std::max(double(high.x) - low.x, 1e-30);
        const double height = std::max(double(high.y) - low.y, 1e-30);
        const double count = double(sides.size());
        Cells grid;
        grid.lowX = low.x;
        grid.lowY = low.y;
        grid.columns = std::clamp(int(std::sqrt(count * width / height)), 1, kMostCellsOnAnAxis);
        grid.rows = std::clamp(int(count / grid.columns), 1, kMostCellsOnAnAxis);
        grid.cellWidth = width / grid.columns;
        grid.cellHeight = height / grid.rows;
        // Of the box's larger side: far more than a place reckoned in doubles strays from its sides.
        const double spare = 1e-7 * std::max(width, height);

        std::vector<uint32_t> all(sides.size());
        for (uint32_t k = 0; k < all.size(); ++k)
            all[k] = k;
        CrossingSearch search(sides, spare, compared);
        search.Search(grid, all, 0);
        // Numbered in the order of the first grid's cells and in each of the pair's sides.
        crossings = std::move(search.Crossings());
        for (size_t k = 0; k < crossings.size(); ++k)
            crossings[k].fCrossing = uint32_t(k / 2);
        std::sort(crossings.begin(), crossings.end(), [](const SideCrossing& a, const SideCrossing& b) {
            return std::tie(a.fSide, a.fShare, a.fCrossing) < std::tie(b.fSide, b.fShare, b.fCrossing);
        });
    }
    if (pairs)
        *pairs = compared;
    return crossings;
}
