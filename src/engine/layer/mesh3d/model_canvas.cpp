#include "engine/layer/mesh3d/model_canvas.h"

#include <algorithm>

#include "base/math/qk_bbox.h"
#include "engine/mesh3d/m_material3d.h"
#include "gfx/raster/qk_raster3d.h"

namespace {

constexpr int kDeepestSplit = 4;
/// How far, in pixels, a shade or a texel may land from where perspective puts it before a face is split.
constexpr float kPerspectiveSlack = 1;

/// Whether spreading the values of `poly` evenly over the screen keeps them within kPerspectiveSlack of their
/// perspective places. Across a piece whose corners weigh from w0 to w1 and which spans L pixels, the even spread
/// strays by at most about L (w1 - w0) / 2 (w0 + w1), at its middle. Depth, divided by w, is spread evenly in
/// either case, so a flat face needs no splitting. A piece that reaches behind the eye is split as before, since
/// what lies in front of the eye may be drawn of it.
bool NearlyAffine(const QK_poly& poly, float halfHeight) {
    const auto [lightest, heaviest] = std::ranges::minmax(poly, {}, &QK_polyVertex::w);
    if (!(lightest.w > 0))
        return false;
    if (poly.type == kPolyFlat)
        return true;
    QK_BBox onScreen;
    for (const QK_polyVertex& vertex : poly)
        onScreen.AccumulatePoint(QK_Vector3(vertex.x / vertex.w, vertex.y / vertex.w, 0));
    const float pixels = std::max(onScreen.Extent().x, onScreen.Extent().y) * halfHeight;
    return pixels * (heaviest.w - lightest.w) <= 2 * kPerspectiveSlack * (heaviest.w + lightest.w);
}

QK_polyVertex Midpoint(const QK_polyVertex& a, const QK_polyVertex& b) {
    QK_polyVertex middle;
    for (int value = 0; value < kPolyValueCount; ++value)
        middle[value] = (a[value] + b[value]) / 2;
    return middle;
}

}  // namespace

void ModelCanvas::ClearDepths() {
    fRaster.ClearZ();
}

void ModelCanvas::SetBackfaceRemoval(bool remove, bool clockwise) {
    if (remove)
        fRaster.EnableBackfaceRemoval(clockwise);
    else
        fRaster.DisableBackfaceRemoval();
}

void ModelCanvas::SetImages(M_Material3D* material) {
    fRaster.AllowRepeatingTextures(true);
    fRaster.SetTexture(material ? material->textureImage.Image() : nullptr);
    fRaster.SetOpacityMap(material ? material->opacityImage.Image() : nullptr);
}

void ModelCanvas::SetColor(rgb_color color) {
    fRaster.SetColor(color.r, color.g, color.b);
}

void ModelCanvas::SetLineWidth(int pixels) {
    fRaster.SetLineWidth(pixels);
}

float ModelCanvas::HalfHeightInPixels() const {
    return float(fRaster.Dest().height) / 2;
}

void ModelCanvas::Draw(QK_poly& poly) {
    fRaster.DrawPoly(&poly);
}

void ModelCanvas::DrawPoly(QK_poly& poly, float threshold, int level) {
    const auto [farthest, nearest] = std::ranges::minmax(poly, {}, &QK_polyVertex::z);
    if (level > kDeepestSplit || poly.count < 3 || !(nearest.z - farthest.z >= threshold) ||
        NearlyAffine(poly, HalfHeightInPixels()))
        return Draw(poly);

    const auto drawPiece = [&](std::initializer_list<QK_polyVertex> corners) {
        QK_poly piece;
        piece.type = poly.type;
        piece.count = int(corners.size());
        std::ranges::copy(corners, piece.vertices);
        DrawPoly(piece, threshold, level + 1);
    };
    const auto sideMiddle = [&](int side) {
        return Midpoint(poly.vertices[side % poly.count], poly.vertices[(side + 1) % poly.count]);
    };
    for (int corner = 0; corner < poly.count; ++corner) {
        const QK_polyVertex before = sideMiddle(corner + poly.count - 1);
        if (poly.count == 3)
            drawPiece({poly.vertices[corner], sideMiddle(corner), before});
        else
            drawPiece({poly.vertices[corner], sideMiddle(corner), Midpoint(sideMiddle(0), sideMiddle(2)), before});
    }
    if (poly.count == 3)
        drawPiece({sideMiddle(0), sideMiddle(1), sideMiddle(2)});
}
