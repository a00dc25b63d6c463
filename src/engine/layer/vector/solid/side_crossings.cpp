#include "engine/layer/vector/solid/side_crossings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "base/math/numeric.h"

namespace {

constexpr int kMostCellsOnAnAxis = 4096;
constexpr float kFar = std::numeric_limits<float>::max();

struct Side {
    QK_Vector2 a, b;
    uint32_t index;
};

/// Twice the area of the triangle, positive when it turns anticlockwise; exact in sign for points of floats that lie
/// near one another, and zero where `c` is `a` or `b`.
double Turn(QK_Vector2 a, QK_Vector2 b, QK_Vector2 c) {
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

/// Sides are sorted into a grid of about as many cells as sides, each into the cells that it passes through, row by
/// row, with a little to spare on every side so that a place on it is always in one of its cells.
class SideGrid {
public:
    explicit SideGrid(const std::vector<Side>& sides) {
        for (const Side& side : sides) {
            fLow = {std::min({fLow.x, side.a.x, side.b.x}), std::min({fLow.y, side.a.y, side.b.y})};
            fHigh = {std::max({fHigh.x, side.a.x, side.b.x}), std::max({fHigh.y, side.a.y, side.b.y})};
        }
        const double width = std::max(double(fHigh.x) - fLow.x, 1e-30);
        const double height = std::max(double(fHigh.y) - fLow.y, 1e-30);
        const double cells = double(sides.size());
        fColumns = std::clamp(int(std::sqrt(cells * width / height)), 1, kMostCellsOnAnAxis);
        fRows = std::clamp(int(cells / fColumns), 1, kMostCellsOnAnAxis);
        fCellWidth = width / fColumns;
        fCellHeight = height / fRows;
        fCells.resize(size_t(fColumns) * size_t(fRows));
        const double spare = kSpare * std::max(width, height);
        for (size_t k = 0; k < sides.size(); ++k) {
            const Side& side = sides[k];
            const double lowY = std::min(side.a.y, side.b.y), highY = std::max(side.a.y, side.b.y);
            for (int row = Row(lowY - spare); row <= Row(highY + spare); ++row) {
                // The part of the side within the row, as far as x goes.
                const double bottom = std::max(lowY, fLow.y + row * fCellHeight - spare);
                const double top = std::min(highY, fLow.y + (row + 1) * fCellHeight + spare);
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
                    fCells[size_t(row) * size_t(fColumns) + size_t(column)].push_back(uint32_t(k));
            }
        }
    }

    size_t CellOf(double x, double y) const { return size_t(Row(y)) * size_t(fColumns) + size_t(Column(x)); }
    const std::vector<std::vector<uint32_t>>& Cells() const { return fCells; }

private:
    /// Of the grid's larger side: far more than a place reckoned in doubles strays from its sides.
    static constexpr double kSpare = 1e-7;

    int Column(double x) const { return std::clamp(FloorToInt((x - fLow.x) / fCellWidth), 0, fColumns - 1); }
    int Row(double y) const { return std::clamp(FloorToInt((y - fLow.y) / fCellHeight), 0, fRows - 1); }

    QK_Vector2 fLow{kFar, kFar}, fHigh{-kFar, -kFar};
    int fColumns = 1, fRows = 1;
    double fCellWidth = 1, fCellHeight = 1;
    std::vector<std::vector<uint32_t>> fCells;  ///< Indices of the sides, row by row.
};

}  // namespace

std::vector<SideCrossing> FindSideCrossings(const std::vector<std::vector<QK_Vector2>>& contours) {
    std::vector<Side> sides;
    uint32_t first = 0;
    for (const auto& contour : contours) {
        for (size_t k = 0; k < contour.size(); ++k)
            sides.push_back({contour[k], contour[(k + 1) % contour.size()], first + uint32_t(k)});
        first += uint32_t(contour.size());
    }
    std::vector<SideCrossing> crossings;
    if (sides.size() < 3)
        return crossings;
    const SideGrid grid(sides);
    uint32_t count = 0;
    for (size_t cell = 0; cell < grid.Cells().size(); ++cell) {
        const std::vector<uint32_t>& here = grid.Cells()[cell];
        for (size_t i = 0; i < here.size(); ++i) {
            for (size_t j = i + 1; j < here.size(); ++j) {
                const Side& one = sides[here[i]];
                const Side& other = sides[here[j]];
                const double fromOther = Turn(other.a, other.b, one.a), toOther = Turn(other.a, other.b, one.b);
                const double fromOne = Turn(one.a, one.b, other.a), toOne = Turn(one.a, one.b, other.b);
                if (!(fromOther * toOther < 0 && fromOne * toOne < 0))
                    continue;
                const double along = fromOther / (fromOther - toOther);
                const double alongOther = fromOne / (fromOne - toOne);
                // The earlier side gives the place, so that it does not hang on the order in a cell.
                const bool oneFirst = one.index < other.index;
                const Side& giver = oneFirst ? one : other;
                const double share = oneFirst ? along : alongOther;
                const double x = giver.a.x + (double(giver.b.x) - giver.a.x) * share;
                const double y = giver.a.y + (double(giver.b.y) - giver.a.y) * share;
                // A pair in several cells counts in the one where it crosses.
                if (grid.CellOf(x, y) != cell)
                    continue;
                const QK_Vector2 position{float(x), float(y)};
                crossings.push_back({one.index, float(along), count, position});
                crossings.push_back({other.index, float(alongOther), count, position});
                ++count;
            }
        }
    }
    std::sort(crossings.begin(), crossings.end(), [](const SideCrossing& a, const SideCrossing& b) {
        return std::tie(a.fSide, a.fShare, a.fCrossing) < std::tie(b.fSide, b.fShare, b.fCrossing);
    });
    return crossings;
}
