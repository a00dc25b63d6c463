#include "engine/layer/vector/shape_buffer.h"

#include "engine/draw/x_graphics.h"
#include "gfx/image/pixel_loops.h"

ShapeBuffer::ShapeBuffer(XGraphics& g)
    : fGraphics(g), fOwnImage(*g.Image()), fOwnTouched(g.TouchedRect()), fImage(g.Width(), g.Height()) {
    g.AttachToImage(fImage.Image());
}

ShapeBuffer::~ShapeBuffer() {
    NoteDrawnPixels();
    fGraphics.AttachToImage(&fOwnImage);
    if (fOwnTouched)
        fGraphics.Touch(*fOwnTouched);
}

QK_image ShapeBuffer::Claim(const QK_Rect& pixels) {
    NoteDrawnPixels();
    fImage.Touch(pixels);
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
