/*
 * Manages a block of 32-bit pixels and, on request, a 3D context beside it. IPixMap sets up both
 * and has to come first, since the other methods work on the pixels it made. Without them, queries
 * and resizing report failure and drawing does nothing.
 */
#include "media/support/b_pix_map.h"

namespace {

constexpr int kHintPicking = 16;
constexpr int kPickByPosition = 1;
/// The context only keeps this one, for whoever asks.
constexpr int kHintKeptValue = 14;
constexpr int kUsualKeptValue = 12;

}  // namespace

void BPixMap::IPixMap(short width, short height, bool /*unused*/, short depth) {
    // Whatever an earlier call made is released first, so a zero side leaves neither pixels nor
    // context.
    Drop3dContext();
    fOffscreen.reset();
    if (width == 0 || height == 0)
        return;
    // The depth argument does not affect the pixels; it only decides whether a context is made.
    fOffscreen = std::make_unique<CPB_Offscreen>(width, height, GetDepth());
    if (depth == kDepthFor3d && gMake3dContext)
        f3dContext = gMake3dContext();
    if (f3dContext) {
        f3dContext->SetRenderHint(kHintPicking, kPickByPosition);
        f3dContext->SetRenderHint(kHintKeptValue, kUsualKeptValue);
    }
}

void BPixMap::Drop3dContext() {
    // The global pointer does not own the context and would dangle once it is destroyed.
    if (f3dContext && gCurrent3dContext == f3dContext.get())
        gCurrent3dContext = nullptr;
    f3dContext.reset();
}

int BPixMap::ChangeSize(short width, short height) {
    return fOffscreen && fOffscreen->Alloc(width, height, GetDepth()) ? 0 : -1;
}

void BPixMap::GetBounds(CPB_Rect* bounds) const {
    if (fOffscreen)
        fOffscreen->GetRect(bounds);
}

int BPixMap::GetPixel(int x, int y, PB_Pixel32* pixel) const {
    if (!Valid())
        return 0;
    fOffscreen->GetPixel_(x, y, *pixel);
    return 1;
}

void BPixMap::CopyTo(BPixMap* target, const CPB_Rect* from, const CPB_Rect* to, char) const {
    // Blit takes the destination rectangle before the source one, the reverse of this method.
    if (fOffscreen && target)
        fOffscreen->Blit(target->fOffscreen.get(), to, from);
}

void BPixMap::BlitToDC(const CPB_PixelBucket* target, const CPB_Rect* from, const CPB_Rect* to, char, char) const {
    if (fOffscreen)
        fOffscreen->Blit(target, to, from);
}
