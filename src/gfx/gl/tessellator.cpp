#include "gfx/gl/tessellator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

/// The part of a closed contour between the lines at `low` and `high`, with stretches of the two lines where the
/// contour left it, as a closed contour. It winds around each place of the strip as the contour did. Each side's
/// crossings are reckoned from the side itself, as the neighbouring strips reckon them.
Contour ClipToStrip(const Contour& contour, float low, float high) {
    Contour kept;
    const auto crosses = [](QK_Vector2 from, QK_Vector2 to, float y) {
        return (from.y < y && to.y > y) || (from.y > y && to.y < y);
    };
    for (size_t index = 0; index < contour.size(); ++index) {
        const QK_Vector2 from = contour[index == 0 ? contour.size() - 1 : index - 1];
        const QK_Vector2 to = contour[index];
        const bool upwards = to.y > from.y;
        for (const float y : {upwards ? low : high, upwards ? high : low}) {
            if (crosses(from, to, y))
                kept.push_back(Crossing(from, to, y));
        }
        if (to.y >= low && to.y <= high)
            kept.push_back(to);
    }
    return kept;
}

double Turn(QK_Vector2 a, QK_Vector2 b, QK_Vector2 c) {
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

/// Whether two sides of the contours cross, other than where they meet end to end. Sides are sorted into a grid of
/// about one a cell, and compared within each cell. Past a budget the answer is no, and the outline is cut whole as
/// it always was: an outline that crosses itself often shows it in the first cells, and one that crosses itself rarely
/// costs the cutter little as a whole. The budget is of comparisons, which run out where many sides crowd into a few
/// cells, and of places in the grid, which sides that reach across many cells fill, as the spokes of a star do.
bool CrossesItself(const std::vector<Contour>& contours, QK_Vector2 least, QK_Vector2 most, size_t points) {
    struct Side {
        QK_Vector2 from, to;
    };
    std::vector<Side> sides;
    for (const Contour& contour : contours) {
        for (size_t index = 0; index < contour.size(); ++index)
            sides.push_back({contour[index == 0 ? contour.size() - 1 : index - 1], contour[index]});
    }
    const int side = std::max(1, int(std::sqrt(double(points))));
    const QK_Vector2 cell((most.x - least.x) / float(side), (most.y - least.y) / float(side));
    const auto column = [&](float x) { return std::clamp(int((x - least.x) / cell.x), 0, side - 1); };
    const auto row = [&](float y) { return std::clamp(int((y - least.y) / cell.y), 0, side - 1); };
    std::vector<std::vector<uint32_t>> cells(size_t(side) * size_t(side));
    size_t places = 16 * sides.size();
    for (uint32_t index = 0; index < sides.size(); ++index) {
        const auto [from, to] = sides[index];
        const int left = column(std::min(from.x, to.x));
        const int right = column(std::max(from.x, to.x));
        const int bottom = row(std::min(from.y, to.y));
        const int top = row(std::max(from.y, to.y));
        const size_t extent = size_t(right - left + 1) * size_t(top - bottom + 1);
        if (extent > places)
            return false;
        places -= extent;
        for (int y = bottom; y <= top; ++y) {
            for (int x = left; x <= right; ++x)
                cells[size_t(y) * size_t(side) + size_t(x)].push_back(index);
        }
    }
    size_t budget = 64 * sides.size();
    for (const std::vector<uint32_t>& within : cells) {
        for (size_t first = 0; first < within.size(); ++first) {
            for (size_t second = first + 1; second < within.size(); ++second) {
                if (budget-- == 0)
                    return false;
                const auto [a, b] = sides[within[first]];
                const auto [c, d] = sides[within[second]];
                if (Turn(a, b, c) * Turn(a, b, d) < 0 && Turn(c, d, a) * Turn(c, d, b) < 0)
                    return true;
            }
        }
    }
    return false;
}

/// With x and y swapped, so that a strip across the other axis is clipped alike.
Contour Transposed(Contour contour) {
    for (QK_Vector2& point : contour)
        std::swap(point.x, point.y);
    return contour;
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

std::vector<Tessellator::Triangle> Tessellator::TriangulateInCells(const std::vector<Contour>& contours,
                                                                   size_t pointsPerCell) {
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
    const int side = int(std::ceil(std::sqrt(double(points) / double(std::max<size_t>(pointsPerCell, 1)))));
    // An outline that does not cross itself costs the cutter no more as a whole, and is cut as before.
    if (side < 2 || !(most.x > least.x) || !(most.y > least.y) || !CrossesItself(finite, least, most, points))
        return Triangulate(contours);

    // The cells' borders, the outermost exactly at the extremes, so that no point is left out.
    const auto borders = [side](float low, float high) {
        std::vector<float> at{low};
        for (int cell = 1; cell < side; ++cell)
            at.push_back(low + (high - low) * float(cell) / float(side));
        at.push_back(high);
        return at;
    };
    const std::vector<float> rows = borders(least.y, most.y);
    const std::vector<float> columns = borders(least.x, most.x);
    std::vector<Triangle> triangles;
    for (int row = 0; row < side; ++row) {
        std::vector<Contour> strip;
        for (const Contour& contour : finite) {
            if (Contour piece = ClipToStrip(contour, rows[row], rows[row + 1]); piece.size() >= 3)
                strip.push_back(Transposed(std::move(piece)));
        }
        for (int column = 0; column < side && !strip.empty(); ++column) {
            std::vector<Contour> cell;
            for (const Contour& piece : strip) {
                if (Contour part = ClipToStrip(piece, columns[column], columns[column + 1]); part.size() >= 3)
                    cell.push_back(Transposed(std::move(part)));
            }
            // The cell's own sides along its borders overlap where the outline left it, which leaves the cutter
            // triangles of no area there.
            std::ranges::copy_if(Triangulate(cell), std::back_inserter(triangles), [](const Triangle& triangle) {
                return (triangle[1] - triangle[0]).Cross(triangle[2] - triangle[0]) != 0;
            });
        }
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
