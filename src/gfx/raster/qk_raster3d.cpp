#include "gfx/raster/qk_raster3d.h"

#include <algorithm>

#include "base/math/qk_vector3.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/raster/line_walk.h"
#include "gfx/raster/pixel_coordinates.h"

namespace {

/// How far behind a surface a line still shows, in the units of kPolyDepthRange.
constexpr int kLineDepthAllowance = 20;
/// Lines that reach further than this beyond the destination are shortened before they are walked.
constexpr int kLineGuardBand = 4096;

/// Keeps the vertices with w + sign × coordinate >= 0.
///
/// Distances and cuts are worked out in double: a face that reaches far beyond the view has coordinates many orders
/// above w, and in float the cut of such an edge loses w altogether, which folds the face into a line.
struct ClipPlane {
    PolyValue coordinate;
    double sign;

    double Distance(const QK_polyVertex& vertex) const { return vertex.w + sign * vertex[coordinate]; }
};

// The spans clip x.
constexpr ClipPlane kClipPlanes[] = {{kPolyZ, -1}, {kPolyZ, 1}, {kPolyY, -1}, {kPolyY, 1}};

QK_polyVertex Interpolated(const QK_polyVertex& from, const QK_polyVertex& to, double t) {
    QK_polyVertex vertex;
    for (int i = 0; i < kPolyValueCount; ++i)
        vertex[i] = static_cast<float>(from[i] + (double{to[i]} - from[i]) * t);
    return vertex;
}

void ClipToPlane(QK_poly& poly, const ClipPlane& plane) {
    if (std::all_of(poly.begin(), poly.end(), [&](const auto& vertex) { return plane.Distance(vertex) >= 0; }))
        return;
    QK_poly clipped;
    clipped.type = poly.type;
    const auto keep = [&](const QK_polyVertex& vertex) {
        if (clipped.count < QK_poly::kMaxVertices)
            clipped.vertices[clipped.count++] = vertex;
    };
    // A line is open: its one edge is walked once and its end kept, or its cut would be added twice, making a
    // polygon of no area where a line was.
    const bool line = poly.count == 2;
    for (int i = 0; i < (line ? 1 : poly.count); ++i) {
        const QK_polyVertex& from = poly.vertices[i];
        const QK_polyVertex& to = poly.vertices[(i + 1) % poly.count];
        const double fromDistance = plane.Distance(from);
        const double toDistance = plane.Distance(to);
        if (fromDistance >= 0)
            keep(from);
        if (fromDistance * toDistance < 0)
            keep(Interpolated(from, to, fromDistance / (fromDistance - toDistance)));
    }
    if (line && plane.Distance(poly.vertices[1]) >= 0)
        keep(poly.vertices[1]);
    poly = clipped;
}

/// Negative for a counter-clockwise face.
float Winding(const QK_poly& poly) {
    const QK_polyVertex* v = poly.vertices;
    return (v[0].x - v[1].x) * (v[2].y - v[1].y) - (v[0].y - v[1].y) * (v[2].x - v[1].x);
}

}  // namespace

void QK_Raster3D::SetDest(const QK_image* image, const QK_palette* palette) {
    SetDestFixed(image, palette, true);
}

void QK_Raster3D::SetDestFixed(const QK_image* image, const QK_palette* palette, bool integerDepth) {
    QK_Raster::SetDest(image, palette);
    const bool allocated = integerDepth ? !fDepth.empty() : !fFloatDepth.empty();
    if (allocated && fDepthWidth == fDest.width && fDepthHeight == fDest.height)
        return;
    fDepthWidth = fDest.width;
    fDepthHeight = fDest.height;
    const size_t size = static_cast<size_t>(fDepthWidth) * fDepthHeight;
    fDepth = std::vector<int32_t>(integerDepth ? size : 0);
    fFloatDepth = std::vector<float>(integerDepth ? 0 : size);
    if (fZClear)
        ClearZ();
}

void QK_Raster3D::ClearZ() {
    std::fill(fDepth.begin(), fDepth.end(), kClearedDepth);
    std::fill(fFloatDepth.begin(), fFloatDepth.end(), kClearedFloatDepth);
}

int32_t* QK_Raster3D::GetZRow(int y) {
    return fDepth.empty() ? nullptr : fDepth.data() + static_cast<size_t>(y) * fDepthWidth;
}

float* QK_Raster3D::GetZRow_f(int y) {
    return fFloatDepth.empty() ? nullptr : fFloatDepth.data() + static_cast<size_t>(y) * fDepthWidth;
}

void QK_Raster3D::SetColor(uint8_t r, uint8_t g, uint8_t b) {
    fBaseColor = {r, g, b, 255};
    QK_Raster::SetColor(r, g, b);
}

void QK_Raster3D::SetPerspectiveMatrix(const QK_Matrix& projection) {
    fProjection = projection;
    fInverseProjection = projection.Inverse();
}

void QK_Raster3D::EnableBackfaceRemoval(bool reversed) {
    fRemoveBackfaces = true;
    fReversedWinding = reversed;
}

void QK_Raster3D::SetToonModeOn(bool reversed, const QK_Matrix& projection, rgb_color outline, float edgeOffset) {
    fToonMode = true;
    fReversedWinding = reversed;
    SetPerspectiveMatrix(projection);
    fOutlineColor = outline;
    fEdgeOffset = edgeOffset;
}

bool QK_Raster3D::DrawPoly(QK_poly* poly) {
    if (poly->count > QK_poly::kMaxVertices)
        return false;
    const bool isLine = poly->count == 2;
    ClipHomogeneous(poly);
    if (poly->count <= 2) {
        if (isLine && poly->count == 2)
            DrawLine(poly);
        return true;
    }

    if (!fDest.Is32Bit() && poly->type == kPolyPerspectiveFiltered)
        poly->type = kPolyPerspectiveTexture;
    else if (!fDest.Is32Bit() && poly->type == kPolyTextureAlphaTest)
        poly->type = kPolyTexture;
    Project(*poly);
    if ((fRemoveBackfaces || fToonMode) && !PrepareFace(*poly))
        return false;
    if (!fDepth.empty())
        return QK_Raster::DrawPoly(poly);
    return !fFloatDepth.empty() && DrawPoly_f(poly);
}

void QK_Raster3D::ClipHomogeneous(QK_poly* poly) const {
    if (!poly->HasValidCount())
        return;
    // A line is cut by the same planes as a face, so that no outline shows beyond the far plane where the faces
    // that it borders are cut away.
    const int fewest = poly->count == 2 ? 2 : 3;
    for (const ClipPlane& plane : kClipPlanes) {
        ClipToPlane(*poly, plane);
        if (poly->count < fewest)
            return;
    }
}

/// Divides by w. Perspective textures keep u / w, v / w and 1 / w, which are linear on the screen.
void QK_Raster3D::Project(QK_poly& poly) const {
    const bool perspectiveTexture = poly.type == kPolyPerspectiveTexture || poly.type == kPolyPerspectiveFiltered;
    for (QK_polyVertex& vertex : poly) {
        vertex.w = 1.0f / vertex.w;
        vertex.x *= vertex.w;
        vertex.y *= vertex.w;
        vertex.z *= vertex.w;
        if (perspectiveTexture) {
            vertex.u *= static_cast<float>(fTexture.width) * vertex.w;
            vertex.v *= static_cast<float>(fTexture.height) * vertex.w;
        }
    }
}

/// Chooses the colour of a face by the side that it shows, or returns false to leave it out.
bool QK_Raster3D::PrepareFace(QK_poly& poly) {
    if (fReversedWinding ? Winding(poly) > 0 : Winding(poly) < 0) {
        QK_Raster::SetColor(fBaseColor.r, fBaseColor.g, fBaseColor.b);
        return true;
    }
    if (fRemoveBackfaces || fEdgeOffset < kEpsilon)
        return false;

    poly.type = kPolyFlat;
    QK_Raster::SetColor(fOutlineColor.r, fOutlineColor.g, fOutlineColor.b);
    for (QK_polyVertex& vertex : poly) {
        QK_Vector3 position(vertex.x, vertex.y, vertex.z);
        fInverseProjection.TransformHomo(position);
        position.z += fEdgeOffset;
        fProjection.TransformHomo(position);
        vertex.z = position.z;
    }
    return true;
}

void QK_Raster3D::DrawLine(QK_poly* poly) {
    if (!fDest.Is32Bit() || poly->count != 2)
        return;
    poly->type = kPolyFlat;
    Project(*poly);
    if (!ConvertPolyToPixels(*poly, fDest))
        return;
    const QK_polyVertex& from = poly->vertices[0];
    const QK_polyVertex& to = poly->vertices[1];
    const QK_Point start = RoundToPixel({from.x, from.y});
    const QK_Point end = RoundToPixel({to.x, to.y});
    const auto stepsTo = [start](QK_Point p) { return std::max(std::abs(p.x - start.x), std::abs(p.y - start.y)); };
    const float depthStep = (to.z - from.z) / static_cast<float>(std::max(stepsTo(end), 1));

    QK_Rect guard = fDest.Bounds();
    guard.InsetBy(-kLineGuardBand, -kLineGuardBand);
    QK_Point first = start;
    QK_Point last = end;
    if (!guard.Clip(first, last))
        return;
    // Every point is weighed against the surfaces before any of the line's own depths is written, so that a point
    // beside one that showed is not taken for a point at a surface's outline.
    fLinePoints.clear();
    WalkLine(first, last, [&](QK_Point pixel) {
        const float depth = from.z + depthStep * static_cast<float>(stepsTo(pixel));
        if (fDest.Bounds().Contains(pixel) && LineShowsAt(pixel.x, pixel.y, depth))
            fLinePoints.push_back({pixel, depth});
    });
    for (const auto& [pixel, depth] : fLinePoints)
        PlotLinePoint(pixel.x, pixel.y, depth);
}

bool QK_Raster3D::LineShowsAt(int x, int y, float depth) {
    // A line along a surface's outline, where the surface turns edge-on, lies a rounding of its pixel beside the
    // surface, which there comes nearer by far more than the allowance from one pixel to the next: it shows where the
    // surface at the pixel or at one beside it does not lie in front of it, as outside the outline. A sphere's
    // outline was cut into dashes so.
    const auto behind = [&](int column, int row) {
        if (column < 0 || row < 0 || column >= fDepthWidth || row >= fDepthHeight)
            return true;
        if (const int32_t* depths = GetZRow(row))
            return depths[column] >= int64_t{ToFixed(depth)} + kLineDepthAllowance * kFixedOne;
        if (const float* floatDepths = GetZRow_f(row))
            return floatDepths[column] >= depth + kLineDepthAllowance;
        return false;
    };
    return !behind(x, y) || !behind(x - 1, y) || !behind(x + 1, y) || !behind(x, y - 1) || !behind(x, y + 1);
}

void QK_Raster3D::PlotLinePoint(int x, int y, float depth) {
    if (int32_t* depths = GetZRow(y))
        depths[x] = ToFixed(depth);
    else if (float* floatDepths = GetZRow_f(y))
        floatDepths[x] = depth;

    if (fLineWidth < 2) {
        RowOf<uint32_t>(fDest, y)[x] = fColor32;
        return;
    }
    const int left = x - fLineWidth / 2;
    const int top = y - fLineWidth / 2;
    QK_ImageOps::FillRect(&fDest, {left, top, left + fLineWidth - 1, top + fLineWidth - 1}, fBaseColor);
}
