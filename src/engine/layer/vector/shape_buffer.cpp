/*
 * Redirects a graphics context to an image of its own, then hands it back its former target. The
 * constructor attaches the image and a coverage window, Claim merges that window into the image
 * for a caller who needs real pixels, and the destructor restores the context. Windows are
 * recycled through a list for each thread. The context must outlive the buffer, and nested buffers
 * must end in reverse order.
 */
#include "engine/layer/vector/shape_buffer.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/draw/x_graphics.h"
#include "gfx/draw/coverage_window.h"
#include "gfx/image/coverage_plane.h"
#include "gfx/image/pixel_loops.h"
#include "gfx/image/qk_image_ops.h"

namespace {

/// Windows that went back, all zero; the most recently used comes last. A buffer inside another takes a second one.
thread_local std::vector<std::unique_ptr<CoverageWindow>> gSpareWindows;

std::unique_ptr<CoverageWindow> TakeWindow(int width, int height) {
    std::unique_ptr<CoverageWindow> window;
    if (gSpareWindows.empty()) {
        window = std::make_unique<CoverageWindow>();
    } else {
        window = std::move(gSpareWindows.back());
        gSpareWindows.pop_back();
    }
    window->Begin(width, height);
    return window;
}

/// Zeroes what was gathered, and keeps the window for the next buffer.
void GiveWindowBack(std::unique_ptr<CoverageWindow> window) {
    if (!window)
        return;
    window->End();
    constexpr size_t kMostSpareWindows = 2;
    // The front one has lain unused longest, so a third window pushes it out.
    if (gSpareWindows.size() == kMostSpareWindows)
        gSpareWindows.erase(gSpareWindows.begin());
    gSpareWindows.push_back(std::move(window));
}

}  // namespace

ShapeBuffer::ShapeBuffer(XGraphics& g)
    : fGraphics(g), fOwnImage(*g.Image()), fOwnTouched(g.TouchedRect()), fImage(g.Width(), g.Height()) {
    g.AttachToImage(fImage.Image());
    if (fImage.IsValid()) {
        fWindow = TakeWindow(g.Width(), g.Height());
        // Without a valid image fWindow stays null, which the other methods allow for.
        g.CollectCoverage(fWindow.get());
    }
}

ShapeBuffer::~ShapeBuffer() {
    NoteDrawnPixels();
    GiveWindowBack(std::move(fWindow));
    fGraphics.AttachToImage(&fOwnImage);
    // Attaching starts a new record of touched pixels, so the earlier one is added again
    // afterwards.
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
        const QK_image plane = fWindow->View(*gathered);
        MergeCoveragePlane(&plane, fImage.Image(), gathered->left, gathered->top);
        fImage.Touch(*gathered);
        // The context must let go of the window before it returns to the spares, where another
        // buffer may take it. From here on fWindow is null: PlaneView gives an empty image and
        // Reserve does nothing.
        fGraphics.CollectCoverage(nullptr);
        GiveWindowBack(std::move(fWindow));
    }
    return fImage.View(pixels);
}

QK_image ShapeBuffer::PlaneView(const QK_Rect& pixels) const {
    return fWindow ? fWindow->View(pixels) : QK_image{};
}

void ShapeBuffer::Reserve(const QK_Rect& pixels) {
    if (fWindow)
        fWindow->Reserve(pixels);
}

void ShapeBuffer::NoteDrawnPixels() {
    if (const std::optional<QK_Rect> drawn = fGraphics.TouchedRect())
        fImage.Touch(*drawn);
}

void BlitCoverage(const QK_image* coverage, rgb_color color, const QK_image* target, int x, int y) {
    const PixelQuad paint = RepeatWord(PackPixel32(color));
    CombineQuads(Overlap(coverage, target, x, y), [paint](PixelQuad drawn, PixelQuad under) {
        // The shift brings red to where AlphasOf and AllTransparent read alpha.
        const PixelQuad reds = drawn >> 8;
        if (AllTransparent(reds))
            return under;
        const auto weights =
            MulAlphaLanes(reinterpret_cast<ShortLanes>(AlphasOf(reds)), reinterpret_cast<ShortLanes>(AlphasOf(paint)));
        // A red of 128 under a paint alpha of 128 gives a weight of about 64. The paint goes in
        // opaque because its alpha is already in that weight and would otherwise count twice.
        return MixQuads(reinterpret_cast<PixelQuad>(weights), paint | kAlphaBits, under);
    });
}
