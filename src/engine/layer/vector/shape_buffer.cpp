#include "engine/layer/vector/shape_buffer.h"

#include <algorithm>
#include <vector>

#include "engine/draw/x_graphics.h"
#include "gfx/image/coverage_plane.h"
#include "gfx/image/pixel_loops.h"
#include "gfx/image/qk_image_ops.h"

namespace {

constexpr int kPlaneBits = 8;

/// Planes that went back, all zero; the most recently used comes last.
thread_local std::vector<QK_BaseImage> gSparePlanes;

/// Zeroes what was gathered, and keeps the plane for the next buffer of its size.
void GivePlaneBack(QK_BaseImage plane, const std::optional<QK_Rect>& gathered) {
    if (!plane.IsValid())
        return;
    if (gathered) {
        for (int y = gathered->top; y <= gathered->bottom; ++y)
            std::fill_n(plane.PixelPtr(gathered->left, y), gathered->Width(), uint8_t{0});
    }
    constexpr size_t kMostSparePlanes = 2;
    if (gSparePlanes.size() == kMostSparePlanes)
        gSparePlanes.erase(gSparePlanes.begin());
    gSparePlanes.push_back(std::move(plane));
}

}  // namespace

ShapeBuffer::ShapeBuffer(XGraphics& g)
    : fGraphics(g), fOwnImage(*g.Image()), fOwnTouched(g.TouchedRect()), fImage(g.Width(), g.Height()) {
    g.AttachToImage(fImage.Image());
    if (fImage.IsValid()) {
        fPlane = TakeZeroImage(gSparePlanes, g.Width(), g.Height(), kPlaneBits);
        g.CollectCoverage(fPlane.Image());
    }
}

ShapeBuffer::~ShapeBuffer() {
    NoteDrawnPixels();
    GivePlaneBack(std::move(fPlane), Gathered());
    fGraphics.AttachToImage(&fOwnImage);
    if (fOwnTouched)
        fGraphics.Touch(*fOwnTouched);
}

std::optional<QK_Rect> ShapeBuffer::Painted() const {
    return fGraphics.TouchedRect();
}

std::optional<QK_Rect> ShapeBuffer::Gathered() const {
    return fGraphics.CollectedRect();
}

QK_image ShapeBuffer::Claim(const QK_Rect& pixels) {
    NoteDrawnPixels();
    fImage.Touch(pixels);
    if (const std::optional<QK_Rect> gathered = Gathered()) {
        const QK_image plane = fPlane.View(*gathered);
        MergeCoveragePlane(&plane, fImage.Image(), gathered->left, gathered->top);
        fImage.Touch(*gathered);
        const QK_Rect merged = *gathered;
        fGraphics.CollectCoverage(nullptr);
        GivePlaneBack(std::move(fPlane), merged);
    }
    return fImage.View(pixels);
}

void ShapeBuffer::NoteDrawnPixels() {
    if (const std::optional<QK_Rect> drawn = fGraphics.TouchedRect())
        fImage.Touch(*drawn);
}

void BlitCoverage(const QK_image* coverage, rgb_color color, const QK_image* target, int x, int y) {
    const PixelQuad paint = RepeatWord(PackPixel32(color));
    CombineQuads(Overlap(coverage, target, x, y), [paint](PixelQuad drawn, PixelQuad under) {
        const PixelQuad reds = drawn >> 8;
        if (AllTransparent(reds))
            return under;
        const auto weights =
            MulAlphaLanes(reinterpret_cast<ShortLanes>(AlphasOf(reds)), reinterpret_cast<ShortLanes>(AlphasOf(paint)));
        return MixQuads(reinterpret_cast<PixelQuad>(weights), paint | kAlphaBits, under);
    });
}
