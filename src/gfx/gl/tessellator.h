#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "gfx/gl/outline_contours.h"

class GLUtesselator;

/// Cuts any outline into triangles, by the even-odd rule.
class Tessellator {
public:
    using Triangle = std::array<QK_Vector2, 3>;

    Tessellator();
    ~Tessellator();
    Tessellator(const Tessellator&) = delete;
    Tessellator& operator=(const Tessellator&) = delete;

    /// Needs no OpenGL context.
    std::vector<Triangle> Triangulate(const std::vector<OutlineContours::Contour>& contours);
    /// The same area, with an outline of many points cut first into a grid of cells of about `pointsPerCell` points
    /// each, each cell triangulated on its own. Neighbouring cells meet in the same corners, so that no side ends
    /// inside another.
    ///
    /// Each time that the cutter splits or joins a region, it walks the region's whole boundary: for an outline that
    /// crosses itself many times, the regions inside and outside it border on every crossing, and the cost grows as
    /// the product of points and crossings. In cells it grows with their share of each.
    std::vector<Triangle> TriangulateInCells(const std::vector<OutlineContours::Contour>& contours,
                                             size_t pointsPerCell);
    /// Where a side of the outline crosses an inner border of the cells, as the cells' pieces have it. A piece's side
    /// is reckoned from what the borders before left of the outline's side, and differs from the whole side's place
    /// by a last bit, which along a steep side is more than the two sides of a narrow tip lie apart.
    struct BorderPlace {
        uint32_t fSide;  ///< The side to point fSide of the contours' points counted one after another.
        bool fOnColumn;  ///< The border is on x, and fAlong is y; else the other way round.
        float fBorder;
        float fAlong;
    };

    /// The pieces of the outline in each of those cells, or none where it is cut whole. Needs no OpenGL context.
    /// `rows` and `columns` get the borders of the cells on y and x, the outer ones included, and `places` where the
    /// outline's sides cross the inner ones, once each, in the order of side, axis and border.
    static std::vector<std::vector<OutlineContours::Contour>> Cells(
        const std::vector<OutlineContours::Contour>& contours, size_t pointsPerCell, std::vector<float>* rows = nullptr,
        std::vector<float>* columns = nullptr, std::vector<BorderPlace>* places = nullptr);
    /// Cuts the pieces of each cell from Cells.
    std::vector<Triangle> TriangulateCells(const std::vector<std::vector<OutlineContours::Contour>>& cells);
    /// Sends the triangles to the current context.
    void Fill(const std::vector<OutlineContours::Contour>& contours);

private:
    static void Combine(const double position[3], void* neighbours[4], const float weights[4], void** vertex,
                        Tessellator* self);
    static void AddCorner(const double* vertex, Tessellator* self);
    double* Store(double x, double y);

    GLUtesselator* fTess;
    /// GLU keeps pointers to the vertices until the shape ends, and a deque grows without moving them.
    std::deque<std::array<double, 3>> fVertices;
    std::vector<QK_Vector2> fCorners;  ///< Of the triangles so far.
};
