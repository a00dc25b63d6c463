#include "engine/draw/brush_stamper.h"

#include <algorithm>

#include "engine/draw/x_graphics.h"
#include "gfx/image/qk_mip_map.h"
#include "gfx/raster/qk_poly.h"

namespace {

/// A stamp's side, in stroke widths: brush pictures fade out towards their edges.
constexpr float kStampScale = 1.25f;
/// In the order of the corners: counter-clockwise from the top right.
constexpr QK_Vector2 kCornerTexels[] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};

int CountFrames(const QK_image* brush) {
    return brush && brush->IsValid() ? std::max(brush->height / brush->width, 1) : 1;
}

}  // namespace

BrushStamper::BrushStamper(XGraphics& graphics, const BrushStroke& stroke)
    : fGraphics(graphics),
      fStroke(stroke),
      // Not from the texture when there is a mip map: that is the last stamp's level, whose sides are rounded.
      fFrameCount(CountFrames(graphics.fMipMap ? graphics.fMipMap->FullImage() : &graphics.fTexture)) {
    fGraphics.StippleByDrawMode();
}

BrushStamper::~BrushStamper() {
    fGraphics.DisableGPUStipple();
}

int BrushStamper::NextFrame() {
    if (fFrameCount < 2)
        return 0;
    const uint32_t pick = fStroke.randomFrames ? fGraphics.fRandom.genrand_int32() : fStampsDrawn++;
    return static_cast<int>(pick % fFrameCount);
}

void BrushStamper::Stamp(QK_Vector2 center, QK_Vector2 direction, float width, bool visible) {
    const float heading = fStroke.followPath ? std::atan2(direction.x, direction.y) + kPiF : 0;
    const float angle = heading + fStroke.angleJitter * 0.5f * fGraphics.fRandom.FRandomSgn();
    if (!visible)
        return;

    const float halfWidth = static_cast<float>(fGraphics.Width()) / 2;
    const float halfHeight = static_cast<float>(fGraphics.Height()) / 2;
    const QK_Vector2 middle = QK_Vector2(center.x - halfWidth, halfHeight - center.y) / halfHeight;
    QK_Vector2 toCorner = QK_Vector2(1, 1) * (width * kStampScale / 2 / halfHeight);
    toCorner.Rotate(angle);

    const auto frame = static_cast<float>(NextFrame());
    QK_poly stamp;
    stamp.type = kPolyTextureFiltered;
    for (const QK_Vector2& texel : kCornerTexels) {
        QK_polyVertex& vertex = stamp.vertices[stamp.count++];
        vertex.x = middle.x + toCorner.x;
        vertex.y = middle.y + toCorner.y;
        vertex.u = texel.x;
        vertex.v = (frame + texel.y) / static_cast<float>(fFrameCount);
        toCorner = toCorner.GetOrthogonal();
    }
    if (fGraphics.fRenderQuality)
        fGraphics.DrawPoly_f(&stamp, true);
    else
        fGraphics.DrawPoly(&stamp, true);
}
