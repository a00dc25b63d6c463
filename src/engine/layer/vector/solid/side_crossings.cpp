#include "engine/layer/vector/solid/side_crossings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "base/math/numeric.h"

namespace {

/// Sides are sorted into a grid of about as many cells as sides, each into every cell that its box meets.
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
        for (size_t k = 0; k < sides.size(); ++k) {
            const Side& side = sides[k];
            const Range& range =
                fRanges.emplace_back(Range{Column(std::min(side.a.x, side.b.x)), Row(std::min(side.a.y, side.b.y)),
                                           Column(std::max(side.a.x, side.b.x)), Row(std::max(side.a.y, side.b.y))});
            for (int y = range.fLowRow; y <= range.fHighRow; ++y) {
                for (int x = range.fLowColumn; x <= range.fHighColumn; ++x)
                    fCells[size_t(y) * size_t(fColumns) + size_t(x)].push_back(uint32_t(k));
            }
        }
    }

    /// The first cell that holds both sides, where their pair is looked at once.
    size_t FirstSharedCell(uint32_t one, uint32_t other) const {
        const Range& a = fRanges[one];
        const Range& b = fRanges[other];
        return size_t(std::max(a.fLowRow, b.fLowRow)) * size_t(fColumns) + size_t(std::max(a.fLowColumn, b.fLowColumn));
    }

    int Column(double x) const { return std::clamp(FloorToInt((x - fLow.x) / fCellWidth), 0, fColumns - 1); }
    int Row(double y) const { return std::clamp(FloorToInt((y - fLow.y) / fCellHeight), 0, fRows - 1); }
    const std::vector<std::vector<uint32_t>>& Cells() const { return fCells; }

private:
    struct Range {
        int fLowColumn, fLowRow, fHighColumn, fHighRow;
    };
    QK_Vector2 fLow{kFar, kFar}, fHigh{-kFar, -kFar};
    int fColumns = 1, fRows = 1;
    double fCellWidth = 1, fCellHeight = 1;
    std::vector<std::vector<uint32_t>> fCells;  ///< Indices of the sides, row by row.
    std::vector<Range> fRanges;                 ///< Of the cells that each side is in.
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
                if (grid.FirstSharedCell(here[i], here[j]) != cell)
                    continue;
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
                const QK_Vector2 position(float(giver.a.x + (double(giver.b.x) - giver.a.x) * share),
                                          float(giver.a.y + (double(giver.b.y) - giver.a.y) * share));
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
