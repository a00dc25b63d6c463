#include <algorithm>

#include "media/support/pb_offscreen.h"
#include "raster3d/pb_bucket.h"
#include "raster3d/pb_host.h"
#include "raster3d/pb_pixel_fx.h"
#include "raster3d/pb_window.h"

namespace {

constexpr int kDefaultDepth = 32;
constexpr int kMostScreens = 16;

bool Contains(const CPB_Rect& r, CPB_Point p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool Overlap(const CPB_Rect& a, const CPB_Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

int PB_GetScreenDepth() {
    IPB_Host* host = PB_GetHost();
    return host ? host->ScreenDepth() : kDefaultDepth;
}

int PB_GetScreenDepthShift(int& r, int& g, int& b) {
    const int depth = PB_GetScreenDepth();
    r = g = b = depth == 16 ? 5 : 8;
    return depth;
}

bool PB_GetScreenClientRect(CPB_Rect* rect) {
    IPB_Host* host = PB_GetHost();
    if (!rect || !host || host->ScreenCount() < 1)
        return false;
    *rect = host->ScreenFrame(0);
    return true;
}

bool PB_GetScreenWindowRect(CPB_Rect* rect) {
    return PB_GetScreenClientRect(rect);
}

bool PB_GetVirtualScreenRect(CPB_Rect* rect) {
    if (!rect)
        return false;
    *rect = {};
    IPB_Host* host = PB_GetHost();
    const int count = host ? host->ScreenCount() : 0;
    for (int i = 0; i < count; ++i) {
        const CPB_Rect usable = host->ScreenUsableFrame(i);
        *rect = i == 0 ? usable
                       : CPB_Rect{std::min(rect->left, usable.left), std::min(rect->top, usable.top),
                                  std::max(rect->right, usable.right), std::max(rect->bottom, usable.bottom)};
    }
    return true;
}

bool PB_ForceRectIntoNearestMonitor(CPB_Rect* rect, CPB_Point*) {
    IPB_Host* host = PB_GetHost();
    if (!rect || !host || host->ScreenCount() < 1)
        return false;
    const CPB_Point centre{static_cast<int32_t>((int64_t{rect->left} + rect->right) / 2),
                           static_cast<int32_t>((int64_t{rect->top} + rect->bottom) / 2)};
    const int count = std::min(host->ScreenCount(), kMostScreens);
    for (int i = 0; i < count; ++i) {
        const CPB_Rect bounds = host->ScreenFrame(i);
        if (Overlap(bounds, *rect) && Contains(bounds, centre)) {
            FitRectInRect(rect, &bounds);
            return true;
        }
    }
    const CPB_Rect main = host->ScreenFrame(0);
    FitRectInRect(rect, &main);
    return true;
}

bool PB_GetScreenPixel(int x, int y, int& r, int& g, int& b) {
    IPB_Host* host = PB_GetHost();
    uint32_t rgb = 0;
    if (!host || !host->ScreenPixel({x, y}, &rgb))
        return false;
    r = static_cast<int>((rgb >> 16) & 0xFF);
    g = static_cast<int>((rgb >> 8) & 0xFF);
    b = static_cast<int>(rgb & 0xFF);
    return true;
}

bool PB_DCBlit(CPB_PixelBucket* context, CPB_Rect& dst, CPB_Rect& src) {
    return PB_DCBlit(context, context, dst, src);
}

bool PB_DCBlit(CPB_PixelBucket* context, const CPB_PixelBucket* source, CPB_Rect& dst, CPB_Rect& src) {
    if (!context || !source || !source->mValid || src.Width() <= 0 || src.Height() <= 0)
        return false;
    // Through a copy of the source rectangle, as the two may overlap in one bucket.
    CPB_Offscreen copy(static_cast<unsigned>(src.Width()), static_cast<unsigned>(src.Height()),
                       static_cast<unsigned>(source->mDepth));
    CPB_PixelBucket picture = copy.Bucket();
    CPB_PixelFX fx;
    return copy.Valid() && fx.BucketBlit(&picture, nullptr, source, &src, false, false) &&
           fx.BucketBlit(context, &dst, &picture, nullptr, true, false);
}

bool PB_BucketBlit(CPB_PixelBucket*, CPB_PixelBucket*, CPB_Rect&, CPB_Rect&) {
    return false;
}
