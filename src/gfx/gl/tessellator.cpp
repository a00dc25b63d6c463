#include "gfx/gl/tessellator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

#include "gfx/gl/opengl.h"

namespace {

using Contour = OutlineContours::Contour;

template <class Function>
void SetCallback(GLUtesselator* tess, GLenum which, Function* function) {
    gluTessCallback(tess, which, reinterpret_cast<void (*)()>(function));
}

/// Asking for edge flags makes GLU send separate triangles, rather than fans and strips.
void IgnoreEdgeFlag(GLboolean) {}

/// Where the side from `a` to `b` crosses the line at `y`, which lies between them. Reckoned from the lower end, so
/// that the strips on both sides of the line find the same place.
QK_Vector2 Crossing(QK_Vector2 a, QK_Vector2 b, float y) {
    if (b.y < a.y || (b.y == a.y && b.x < a.x))
        std::swap(a, b);
    const double share = (double(y) - a.y) / (double(b.y) - a.y);
    return {float(a.x + (double(b.x) - a.x) * share), y};
}

/// No side of the outline: a stretch along a border, from one place where the outline left a strip to another.
constexpr uint32_t kAlongBorder = UINT32_MAX;

/// Part of an outline cut at the borders of cells, with the side of the outline that each of its own sides lies on.
struct Piece {
    Contour fPoints;
    std::vector<uint32_t> fSides;  ///< Of the side from the point before, as Tessellator::BorderPlace::fSide counts.

    void Add(QK_Vector2 point, uint32_t side) {
        fPoints.push_back(point);
        fSides.push_back(side);
    }
};

/// The parts of closed contours between the lines at `low` and `high`, joined into closed contours by stretches of the
/// two lines between the places where they left it. They fill each place of the strip as the contours did by the
/// even-odd rule. Each side's crossings are reckoned from the side itself, as the neighbouring strips reckon them, and
/// with `places` noted with the outline's side that they lie on; `transposed` says that x and y are swapped.
///
/// Where the contours left the strip, joining each place back to the next one along the line would lay the stretches
/// over one another, as many deep as the outline crosses the line, and the cutter would split every stretch at every
/// place inside it. The places on each line are joined in turn instead, first to second, third to fourth: the stretches
/// cover the line as often, by even and odd, without overlapping.
std::vector<Piece> ClipToStrip(const std::vector<Piece>& contours, float low, float high, bool transposed,
                               std::vector<Tessellator::BorderPlace>* places) {
    const auto crosses = [](QK_Vector2 from, QK_Vector2 to, float y) {
        return (from.y < y && to.y > y) || (from.y > y && to.y < y);
    };
    std::vector<Piece> kept;
    std::vector<Piece> runs;  ///< From where a contour came into the strip to where it next left it.
    for (const Piece& contour : contours) {
        Piece points;
        size_t firstEntry = SIZE_MAX;
        std::vector<bool> isCrossing;
        const size_t count = contour.fPoints.size();
        for (size_t index = 0; index < count; ++index) {
            const QK_Vector2 from = contour.fPoints[index == 0 ? count - 1 : index - 1];
            const QK_Vector2 to = contour.fPoints[index];
            const uint32_t side = contour.fSides[index];
            const bool upwards = to.y > from.y;
            for (const float y : {upwards ? low : high, upwards ? high : low}) {
                if (crosses(from, to, y)) {
                    const bool entry = upwards ? y == low : y == high;
                    if (entry && firstEntry == SIZE_MAX)
                        firstEntry = points.fPoints.size();
                    const QK_Vector2 place = Crossing(from, to, y);
                    points.Add(place, side);
                    if (places && side != kAlongBorder)
                        places->push_back({side, transposed, y, place.x});
                    isCrossing.push_back(true);
                }
            }
            if (to.y >= low && to.y <= high) {
                points.Add(to, side);
                isCrossing.push_back(false);
            }
        }
        if (firstEntry == SIZE_MAX) {
            if (points.fPoints.size() >= 3)
                kept.push_back(std::move(points));
            continue;
        }
        // From the first place where the contour came in, each crossing in turn ends a run or starts the next.
        Piece run;
        for (size_t step = 0; step < points.fPoints.size(); ++step) {
            const size_t at = (firstEntry + step) % points.fPoints.size();
            run.Add(points.fPoints[at], points.fSides[at]);
            if (isCrossing[at] && run.fPoints.size() >= 2) {
                runs.push_back(std::move(run));
                run = {};
            }
        }
    }
    if (runs.empty())
        return kept;

    // The ends of the runs on each line, in order along it; each is joined to its neighbour in the pair.
    struct End {
        size_t run;
        bool last;
    };
    std::vector<End> ends;
    for (size_t run = 0; run < runs.size(); ++run) {
        ends.push_back({run, false});
        ends.push_back({run, true});
    }
    const auto place = [&](const End& end) {
        return end.last ? runs[end.run].fPoints.back() : runs[end.run].fPoints.front();
    };
    std::ranges::sort(ends, [&](const End& one, const End& other) {
        const QK_Vector2 a = place(one), b = place(other);
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    std::vector<size_t> partner(ends.size());  // Of the end at 2 × run + last, as that index.
    for (size_t index = 0; index + 1 < ends.size(); index += 2) {
        const size_t one = 2 * ends[index].run + ends[index].last;
        const size_t other = 2 * ends[index + 1].run + ends[index + 1].last;
        partner[one] = other;
        partner[other] = one;
    }
    std::vector<bool> used(runs.size(), false);
    for (size_t start = 0; start < runs.size(); ++start) {
        if (used[start])
            continue;
        Piece joined;
        size_t end = 2 * start;  // Come in at the run's first end.
        while (!used[end / 2]) {
            const size_t run = end / 2;
            used[run] = true;
            // Each run is come to along the border. Taken backwards, the side to a point is the one from it before.
            const Piece& taken = runs[run];
            const size_t count = taken.fPoints.size();
            for (size_t step = 0; step < count; ++step) {
                const size_t at = end % 2 == 0 ? step : count - 1 - step;
                joined.Add(taken.fPoints[at], step == 0 ? kAlongBorder : taken.fSides[end % 2 == 0 ? at : at + 1]);
            }
            end = partner[end ^ 1];
        }
        if (joined.fPoints.size() >= 3)
            kept.push_back(std::move(joined));
    }
    return kept;
}

double Turn(QK_Vector2 a, QK_Vector2 b, QK_Vector2 c) {
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

struct Side {
    QK_Vector2 from, to;
};

/// Whether two sides cross, other than where they meet end to end.
bool Cross(const Side& one, const Side& other) {
    const auto [a, b] = one;
    const auto [c, d] = other;
    return Turn(a, b, c) * Turn(a, b, d) < 0 && Turn(c, d, a) * Turn(c, d, b) < 0;
}

/// The sides of the contours in a tree of boxes: each node holds a run of sides, split at its middle across the longer
/// extent of their centres, so that a leaf holds a few neighbouring sides however they crowd the outline's box.
class SideTree {
public:
    explicit SideTree(const std::vector<Contour>& contours) {
        for (const Contour& contour : contours) {
            for (size_t index = 0; index < contour.size(); ++index)
                fSides.push_back({contour[index == 0 ? contour.size() - 1 : index - 1], contour[index]});
        }
        if (!fSides.empty())
            Build(0, fSides.size());
    }

    /// Whether two sides cross. The sides within each leaf are compared first, where an outline that crosses itself
    /// often shows it, then those of every two nodes whose boxes overlap. Past a budget of comparisons the answer is
    /// no: an outline whose sides all reach across one another, as the spokes of a star do, spends it.
    bool CrossesItself() {
        fBudget = 64 * fSides.size();
        for (const Node& node : fNodes) {
            if (node.fLow == kLeaf && Compare(node, node))
                return true;
        }
        return !fNodes.empty() && Among(fNodes[0]);
    }

private:
    static constexpr size_t kSidesInALeaf = 32;
    static constexpr size_t kLeaf = 0;  ///< No child is the root.

    struct Node {
        QK_Vector2 fLeast, fMost;  ///< Of the ends of its sides.
        size_t fFirst, fEnd;       ///< Its run of sides.
        size_t fLow = kLeaf, fHigh = kLeaf;
    };

    static QK_Vector2 Centre(const Side& side) {
        return {side.from.x * 0.5f + side.to.x * 0.5f, side.from.y * 0.5f + side.to.y * 0.5f};
    }

    size_t Build(size_t first, size_t end) {
        const size_t at = fNodes.size();
        Node node{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}, first, end};
        QK_Vector2 least(INFINITY, INFINITY), most(-INFINITY, -INFINITY);
        for (size_t index = first; index < end; ++index) {
            for (const QK_Vector2 point : {fSides[index].from, fSides[index].to}) {
                node.fLeast = {std::min(node.fLeast.x, point.x), std::min(node.fLeast.y, point.y)};
                node.fMost = {std::max(node.fMost.x, point.x), std::max(node.fMost.y, point.y)};
            }
            const QK_Vector2 centre = Centre(fSides[index]);
            least = {std::min(least.x, centre.x), std::min(least.y, centre.y)};
            most = {std::max(most.x, centre.x), std::max(most.y, centre.y)};
        }
        fNodes.push_back(node);
        if (end - first > kSidesInALeaf) {
            const bool across = double(most.x) - least.x >= double(most.y) - least.y;
            const size_t middle = first + (end - first) / 2;
            std::nth_element(fSides.begin() + ptrdiff_t(first), fSides.begin() + ptrdiff_t(middle),
                             fSides.begin() + ptrdiff_t(end), [across](const Side& one, const Side& other) {
                                 return across ? Centre(one).x < Centre(other).x : Centre(one).y < Centre(other).y;
                             });
            const size_t low = Build(first, middle);
            const size_t high = Build(middle, end);
            fNodes[at].fLow = low;
            fNodes[at].fHigh = high;
        }
        return at;
    }

    /// Whether a side of one leaf crosses a side of the other, or of the same. False too when the budget runs out.
    bool Compare(const Node& one, const Node& other) {
        for (size_t first = one.fFirst; first < one.fEnd; ++first) {
            for (size_t second = &one == &other ? first + 1 : other.fFirst; second < other.fEnd; ++second) {
                if (fBudget == 0)
                    return false;
                --fBudget;
                if (Cross(fSides[first], fSides[second]))
                    return true;
            }
        }
        return false;
    }

    /// Whether sides in different children of the node cross, at any depth.
    bool Among(const Node& node) {
        if (node.fLow == kLeaf || fBudget == 0)
            return false;
        return Between(fNodes[node.fLow], fNodes[node.fHigh]) || Among(fNodes[node.fLow]) || Among(fNodes[node.fHigh]);
    }

    bool Between(const Node& one, const Node& other) {
        if (fBudget == 0 || one.fMost.x < other.fLeast.x || other.fMost.x < one.fLeast.x ||
            one.fMost.y < other.fLeast.y || other.fMost.y < one.fLeast.y)
            return false;
        --fBudget;  // The walk over overlapping nodes costs too, where the sides reach across one another.
        if (one.fLow == kLeaf && other.fLow == kLeaf)
            return Compare(one, other);
        const bool splitOne =
            other.fLow == kLeaf || (one.fLow != kLeaf && one.fEnd - one.fFirst >= other.fEnd - other.fFirst);
        if (splitOne)
            return Between(fNodes[one.fLow], other) || Between(fNodes[one.fHigh], other);
        return Between(one, fNodes[other.fLow]) || Between(one, fNodes[other.fHigh]);
    }

    std::vector<Side> fSides;
    std::vector<Node> fNodes;  ///< The root first.
    size_t fBudget = 0;
};

/// Borders for cells along one axis, from the sorted coordinates of the points, the outermost exactly at the extremes,
/// so that no point is left out. An inner border that would pass through points moves halfway to the next, as a side
/// along a border would be cut on both sides of it, each time differently.
class Borders {
public:
    explicit Borders(std::vector<float> coordinates) : fSorted(std::move(coordinates)) { std::ranges::sort(fSorted); }

    /// Cells of the same size.
    std::vector<float> Even(size_t cells) const {
        const float low = fSorted.front(), high = fSorted.back();
        return Place(cells, [&](size_t cell) { return low + (high - low) * float(cell) / float(cells); });
    }

    /// Cells that hold about as many of the coordinates each; repeated coordinates give fewer cells.
    std::vector<float> Sharing(size_t cells) const {
        return Place(cells, [&](size_t cell) { return fSorted[cell * fSorted.size() / cells]; });
    }

    bool Holds(float coordinate) const { return std::ranges::binary_search(fSorted, coordinate); }

private:
    template <class Border>
    std::vector<float> Place(size_t cells, const Border& border) const {
        std::vector<float> at{fSorted.front()};
        for (size_t cell = 1; cell < cells; ++cell) {
            float place = border(cell);
            if (const auto on = std::ranges::lower_bound(fSorted, place); on != fSorted.end() && *on == place) {
                const auto next = std::ranges::upper_bound(fSorted, place);
                place = next == fSorted.end() ? place : place * 0.5f + *next * 0.5f;
            }
            if (place > at.back() && place < fSorted.back() && !std::ranges::binary_search(fSorted, place))
                at.push_back(place);
        }
        at.push_back(fSorted.back());
        return at;
    }

    std::vector<float> fSorted;
};

/// About the most points that one cell of the grid holds once cut: its own, and two for each border that a side
/// ending in it crosses, where the cut adds a point on each side of the border.
size_t Fullest(const std::vector<Contour>& contours, const std::vector<float>& rows,
               const std::vector<float>& columns) {
    const auto cell = [](const std::vector<float>& borders, float at) {
        return size_t(std::upper_bound(borders.begin() + 1, borders.end() - 1, at) - borders.begin() - 1);
    };
    const auto apart = [](size_t one, size_t other) { return one > other ? one - other : other - one; };
    std::vector<size_t> counts((rows.size() - 1) * (columns.size() - 1));
    for (const Contour& contour : contours) {
        size_t row = contour.empty() ? 0 : cell(rows, contour.back().y);
        size_t column = contour.empty() ? 0 : cell(columns, contour.back().x);
        for (const QK_Vector2 point : contour) {
            const size_t nextRow = cell(rows, point.y), nextColumn = cell(columns, point.x);
            counts[nextRow * (columns.size() - 1) + nextColumn] +=
                1 + 2 * (apart(row, nextRow) + apart(column, nextColumn));
            row = nextRow;
            column = nextColumn;
        }
    }
    return std::ranges::max(counts);
}

/// Moves each inner column that a side crosses a row at, in `rowPlaces`, to the next float that neither a point nor
/// such a place is at. A side through a corner of cells ends on the column in the cells on both sides of it, and
/// each cell joined it to its neighbours along the borders its own way: the caps there were left open.
void MoveOffCorners(const std::vector<Tessellator::BorderPlace>& rowPlaces, const Borders& xs,
                    std::vector<float>& columns) {
    std::vector<float> taken;
    for (const Tessellator::BorderPlace& place : rowPlaces)
        taken.push_back(place.fAlong);
    std::ranges::sort(taken);
    for (size_t k = 1; k + 1 < columns.size(); ++k) {
        float moved = columns[k];
        while (moved < columns[k + 1] && (std::ranges::binary_search(taken, moved) || xs.Holds(moved)))
            moved = std::nextafter(moved, INFINITY);
        if (moved < columns[k + 1])
            columns[k] = moved;
    }
}

/// With x and y swapped, so that a strip across the other axis is clipped alike.
QK_Vector2 Transposed(QK_Vector2 point) {
    return {point.y, point.x};
}

Piece Transposed(Piece piece) {
    for (QK_Vector2& point : piece.fPoints)
        point = Transposed(point);
    return piece;
}

/// Clips the pieces to the strips between the borders `first` to `end` on y, halving the strips at each step, so
/// that pieces that leave a part of the outline's box leave its work too; `visit` gets each strip's pieces that
/// enclose something. Both halves find a side's crossing of their shared border in the same piece.
template <class Visit>
void CutInStrips(const std::vector<Piece>& pieces, const std::vector<float>& borders, size_t first, size_t end,
                 bool transposed, std::vector<Tessellator::BorderPlace>* places, const Visit& visit) {
    if (end - first == 1) {
        visit(pieces);
        return;
    }
    const size_t middle = first + (end - first) / 2;
    for (const auto& [low, high] : {std::pair{first, middle}, {middle, end}}) {
        const std::vector<Piece> kept = ClipToStrip(pieces, borders[low], borders[high], transposed, places);
        if (!kept.empty())
            CutInStrips(kept, borders, low, high, transposed, places, visit);
    }
}

}  // namespace

Tessellator::Tessellator() : fTess(gluNewTess()) {
    gluTessProperty(fTess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    gluTessNormal(fTess, 0, 0, 1);
    SetCallback(fTess, GLU_TESS_VERTEX_DATA, AddCorner);
    SetCallback(fTess, GLU_TESS_EDGE_FLAG, IgnoreEdgeFlag);
    SetCallback(fTess, GLU_TESS_COMBINE_DATA, Combine);
}

Tessellator::~Tessellator() {
    gluDeleteTess(fTess);
}

double* Tessellator::Store(double x, double y) {
    fVertices.push_back({x, y, 0});
    return fVertices.back().data();
}

void Tessellator::Combine(const double position[3], void* [4], const float[4], void** vertex, Tessellator* self) {
    *vertex = self->Store(position[0], position[1]);
}

void Tessellator::AddCorner(const double* vertex, Tessellator* self) {
    self->fCorners.emplace_back(static_cast<float>(vertex[0]), static_cast<float>(vertex[1]));
}

std::vector<Tessellator::Triangle> Tessellator::Triangulate(const std::vector<OutlineContours::Contour>& contours) {
    gluTessBeginPolygon(fTess, this);
    for (const OutlineContours::Contour& contour : contours) {
        gluTessBeginContour(fTess);
        for (const QK_Vector2& point : contour) {
            if (!point.IsFinite())
                continue;
            double* vertex = Store(point.x, point.y);
            gluTessVertex(fTess, vertex, vertex);
        }
        gluTessEndContour(fTess);
    }
    gluTessEndPolygon(fTess);
    fVertices.clear();

    std::vector<Triangle> triangles;
    for (size_t corner = 0; corner + 3 <= fCorners.size(); corner += 3)
        triangles.push_back({fCorners[corner], fCorners[corner + 1], fCorners[corner + 2]});
    fCorners.clear();
    return triangles;
}

std::vector<std::vector<OutlineContours::Contour>> Tessellator::Cells(const std::vector<Contour>& contours,
                                                                      size_t pointsPerCell, std::vector<float>* rowsOut,
                                                                      std::vector<float>* columnsOut,
                                                                      std::vector<BorderPlace>* places) {
    std::vector<Contour> finite;
    QK_Vector2 least(INFINITY, INFINITY);
    QK_Vector2 most(-INFINITY, -INFINITY);
    size_t points = 0;
    for (const Contour& contour : contours) {
        Contour& kept = finite.emplace_back();
        for (const QK_Vector2& point : contour) {
            if (point.IsFinite()) {
                kept.push_back(point);
                least = {std::min(least.x, point.x), std::min(least.y, point.y)};
                most = {std::max(most.x, point.x), std::max(most.y, point.y)};
            }
        }
        points += kept.size();
    }
    // An outline that does not cross itself costs the cutter no more as a whole, and is cut as before.
    const size_t perCell = std::max<size_t>(pointsPerCell, 1);
    if (points <= perCell || !(most.x > least.x) || !(most.y > least.y) || !SideTree(finite).CrossesItself())
        return {};

    // The cells follow the points, which along an outline crowd a part of its box. Borders of cells of the same size
    // and borders that share the points out evenly along each axis are tried, in twice as many cells each time, until
    // the fullest cell holds no more than its share; the fewest cells are kept unless more hold a quarter fewer points.
    // With as many rows as shares, each row holds about one share of the outline's own points.
    std::vector<float> along, up;
    for (const Contour& contour : finite) {
        for (const QK_Vector2 point : contour) {
            along.push_back(point.x);
            up.push_back(point.y);
        }
    }
    const Borders xs(std::move(along)), ys(std::move(up));
    const size_t mostCells = (points + perCell - 1) / perCell;
    std::vector<float> rows, columns;
    size_t fullest = SIZE_MAX;
    for (size_t cells = std::max<size_t>(2, size_t(std::ceil(std::sqrt(double(mostCells))))); fullest > perCell;
         cells *= 2) {
        const size_t across = std::min(cells, mostCells);
        // Fewer cells on one axis first: where the outline's sides run across it, as the steep sides of a long flat
        // ladder run across its rows, more borders there only cut every side more often.
        for (size_t other = 1;; other = std::min(2 * other, across)) {
            for (const auto& [rowCount, columnCount] : {std::pair{other, across}, {across, other}}) {
                for (const bool even : {true, false}) {
                    std::vector<float> tryRows = even ? ys.Even(rowCount) : ys.Sharing(rowCount);
                    std::vector<float> tryColumns = even ? xs.Even(columnCount) : xs.Sharing(columnCount);
                    if (const size_t full = Fullest(finite, tryRows, tryColumns); full < fullest / 4 * 3) {
                        fullest = full;
                        rows = std::move(tryRows);
                        columns = std::move(tryColumns);
                    }
                }
            }
            if (other == across)
                break;
        }
        if (across == mostCells)
            break;
    }

    std::vector<Piece> whole;
    uint32_t side = 0;
    for (const Contour& contour : contours) {
        Piece& piece = whole.emplace_back();
        for (const QK_Vector2& point : contour) {
            if (point.IsFinite())
                piece.Add(point, side);
            ++side;
        }
    }
    std::vector<BorderPlace> found;
    std::vector<std::vector<Piece>> strips;
    CutInStrips(whole, rows, 0, rows.size() - 1, false, &found,
                [&](const std::vector<Piece>& strip) { strips.push_back(strip); });
    MoveOffCorners(found, xs, columns);
    std::vector<std::vector<Contour>> cells;
    for (const std::vector<Piece>& strip : strips) {
        std::vector<Piece> across;
        for (const Piece& piece : strip)
            across.push_back(Transposed(piece));
        CutInStrips(across, columns, 0, columns.size() - 1, true, &found, [&](const std::vector<Piece>& parts) {
            std::vector<Contour>& cell = cells.emplace_back();
            for (const Piece& part : parts)
                cell.push_back(Transposed(part).fPoints);
        });
    }
    if (places) {
        *places = std::move(found);
        const auto key = [](const BorderPlace& place) {
            return std::tuple(place.fSide, place.fOnColumn, place.fBorder);
        };
        std::ranges::sort(*places, {}, key);
        const auto alike = [&](const BorderPlace& one, const BorderPlace& other) { return key(one) == key(other); };
        places->erase(std::unique(places->begin(), places->end(), alike), places->end());
    }
    if (rowsOut)
        *rowsOut = std::move(rows);
    if (columnsOut)
        *columnsOut = std::move(columns);
    return cells;
}

std::vector<Tessellator::Triangle> Tessellator::TriangulateInCells(const std::vector<Contour>& contours,
                                                                   size_t pointsPerCell) {
    const std::vector<std::vector<Contour>> cells = Cells(contours, pointsPerCell);
    return cells.empty() ? Triangulate(contours) : TriangulateCells(cells);
}

std::vector<Tessellator::Triangle> Tessellator::TriangulateCells(const std::vector<std::vector<Contour>>& cells) {
    std::vector<Triangle> triangles;
    for (const std::vector<Contour>& cell : cells) {
        // Triangles of no area stay, as in the whole cut: along a run of points in line they join those points to
        // the rest of the fill, and a model built on the triangles would have open edges there without them.
        const std::vector<Triangle> cut = Triangulate(cell);
        triangles.insert(triangles.end(), cut.begin(), cut.end());
    }
    return triangles;
}

void Tessellator::Fill(const std::vector<OutlineContours::Contour>& contours) {
    glBegin(GL_TRIANGLES);
    for (const Triangle& triangle : Triangulate(contours)) {
        for (const QK_Vector2& corner : triangle)
            glVertex2f(corner.x, corner.y);
    }
    glEnd();
}
