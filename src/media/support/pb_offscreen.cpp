#include "media/support/pb_offscreen.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned kMaxSide = INT32_MAX / 4;
constexpr int kOpaque = 255;
constexpr int kAnchorsPerRow = 3;

PB_Pixel32 ReadPixel(const CPB_PixelBucket& bucket, int x, int y) {
    const uint8_t* bytes = bucket.PixelPtr(x, y);
    if (bucket.mPixelBytes == 1)
        return {bytes[0], bytes[0], bytes[0], kOpaque};
    PB_Pixel32 pixel{0, 0, 0, kOpaque};
    std::memcpy(static_cast<void*>(&pixel), bytes, bucket.mPixelBytes);
    return pixel;
}

void WritePixel(const CPB_PixelBucket& bucket, int x, int y, const PB_Pixel32& pixel) {
    uint8_t* bytes = bucket.PixelPtr(x, y);
    if (bucket.mPixelBytes == 1)
        *bytes = (29 * pixel.mByte0 + 150 * pixel.mByte1 + 77 * pixel.mByte2) >> 8;  // Luminance.
    else
        std::memcpy(bytes, &pixel, bucket.mPixelBytes);
}

PB_Pixel32 Over(const PB_Pixel32& top, const PB_Pixel32& below) {
    const auto mix = [&](uint8_t PB_Pixel32::*byte) {
        return static_cast<uint8_t>(std::min(top.*byte + below.*byte * (kOpaque - top.mByte3) / kOpaque, kOpaque));
    };
    return {mix(&PB_Pixel32::mByte0), mix(&PB_Pixel32::mByte1), mix(&PB_Pixel32::mByte2), mix(&PB_Pixel32::mByte3)};
}

bool IsDrawable(const CPB_PixelBucket* bucket) {
    return bucket && bucket->mValid && bucket->mPixelBytes != 2;
}

CPB_Rect Clipped(const CPB_Rect& rect, const CPB_PixelBucket& bucket) {
    return {std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, bucket.mWidth),
            std::min(rect.bottom, bucket.mHeight)};
}

/// Which of `fromLength` pixels lies under the middle of one of `toLength`.
int Nearest(int index, int toLength, int fromLength) {
    return static_cast<int>((2 * int64_t{index} + 1) * fromLength / (2 * int64_t{toLength}));
}

/// Scales one rectangle onto another. What lies outside either bucket is left out.
void Draw(const CPB_PixelBucket& source, const CPB_Rect& from, const CPB_PixelBucket& target, const CPB_Rect& to,
          bool composite) {
    if (from.Width() < 1 || from.Height() < 1)
        return;
    const CPB_Rect visible = Clipped(to, target);
    for (int y = visible.top; y < visible.bottom; ++y) {
        const int sourceY = from.top + Nearest(y - to.top, to.Height(), from.Height());
        for (int x = visible.left; x < visible.right; ++x) {
            const int sourceX = from.left + Nearest(x - to.left, to.Width(), from.Width());
            if (sourceX < 0 || sourceX >= source.mWidth || sourceY < 0 || sourceY >= source.mHeight)
                continue;
            const PB_Pixel32 pixel = ReadPixel(source, sourceX, sourceY);
            WritePixel(target, x, y, composite ? Over(pixel, ReadPixel(target, x, y)) : pixel);
        }
    }
}

}  // namespace

bool CPB_Offscreen::Alloc(unsigned width, unsigned height, unsigned depth, unsigned char, unsigned char) {
    Free();
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return false;
    const int pixelBytes = depth == 8 || depth == 1 ? 1 : depth == 24 ? 3 : 4;
    const int rowBytes = static_cast<int>(width) * (depth == 1 ? 4 : pixelBytes);
    fPixels.reset(static_cast<uint8_t*>(std::calloc(height, rowBytes)));
    if (!fPixels)
        return false;

    fHasAlpha = sMakeQuartzWithAlpha && pixelBytes == 4;
    fBucket.mBaseAddr = fBucket.mRow0 = fPixels.get();
    fBucket.mWidth = static_cast<int>(width);
    fBucket.mHeight = static_cast<int>(height);
    fBucket.mPixelBytes = pixelBytes;
    fBucket.mDepth = fBucket.mPixelBits = pixelBytes * 8;
    fBucket.mRowBytes = fBucket.mRowStride = rowBytes;
    fBucket.mRowDataBytes = fBucket.mWidth * pixelBytes;
    fBucket.mRowPad = fBucket.mRowSkip = rowBytes - fBucket.mRowDataBytes;
    fBucket.mTopDown = 1;
    fBucket.mValid = true;
    return true;
}

bool CPB_Offscreen::Alloc(const CPB_Offscreen* other) {
    if (!other || other == this)
        return other && Valid();
    const CPB_Rect all = other->GetRect();
    return Alloc(&other->fBucket, &all, other->fBucket.mDepth);
}

bool CPB_Offscreen::Alloc(const CPB_PixelBucket* source, const CPB_Rect* rect, unsigned depth) {
    if (!rect || !Alloc(rect->Width(), rect->Height(), depth))
        return false;
    if (IsDrawable(source))
        Draw(*source, *rect, fBucket, GetRect(), false);
    return true;
}

void CPB_Offscreen::Free() {
    fPixels.reset();
    fBucket = {};
    fBlitType = kBlitNoEnlarging;
}

bool CPB_Offscreen::GetRect(CPB_Rect* rect) const {
    if (rect)
        *rect = GetRect();
    return rect != nullptr;
}

void CPB_Offscreen::GetPixel(int x, int y, PB_Pixel32& pixel) const {
    pixel = ReadPixel(fBucket, x, y);
}

void CPB_Offscreen::SetPixel(int x, int y, const PB_Pixel32& pixel) {
    WritePixel(fBucket, x, y, pixel);
}

void CPB_Offscreen::GetPixel_(int x, int y, PB_Pixel32& pixel) const {
    if (Valid())
        GetPixel(std::clamp(x, 0, fBucket.mWidth - 1), std::clamp(y, 0, fBucket.mHeight - 1), pixel);
}

void CPB_Offscreen::SetPixel_(int x, int y, const PB_Pixel32& pixel) {
    if (Valid())
        SetPixel(std::clamp(x, 0, fBucket.mWidth - 1), std::clamp(y, 0, fBucket.mHeight - 1), pixel);
}

bool CPB_Offscreen::SetBlitType(EBlitType type) {
    fBlitType = type;
    return true;
}

bool CPB_Offscreen::Blit(const CPB_PixelBucket* target, const CPB_Rect* to, const CPB_Rect* from) const {
    if (!Valid() || !IsDrawable(target))
        return false;
    const CPB_Rect source = from ? *from : GetRect();
    CPB_Rect place = to ? *to : GetRect();
    if (fBlitType == kBlitNoEnlarging) {
        place.right = std::min(place.right, place.left + source.Width());
        place.bottom = std::min(place.bottom, place.top + source.Height());
    }
    Draw(fBucket, source, *target, place, fHasAlpha);
    return true;
}

bool CPB_Offscreen::Blit(CPB_Offscreen* target, const CPB_Rect* to, const CPB_Rect* from) const {
    return target && Blit(&target->fBucket, to, from);
}

bool CPB_Offscreen::BlitAtPoint(const CPB_PixelBucket* target, const CPB_Point* point,
                                CPB_Rect::EPosition anchor) const {
    if (!point)
        return false;
    CPB_Point corner;
    if (anchor >= CPB_Rect::kTopLeft && anchor <= CPB_Rect::kBottomRight) {
        corner.x = point->x - anchor % kAnchorsPerRow * fBucket.mWidth / 2;
        corner.y = point->y - anchor / kAnchorsPerRow * fBucket.mHeight / 2;
    }
    const CPB_Rect place{corner.x, corner.y, corner.x + fBucket.mWidth, corner.y + fBucket.mHeight};
    return Blit(target, &place);
}

bool CPB_Offscreen::BlitAtPoint(CPB_Offscreen* target, const CPB_Point* point, CPB_Rect::EPosition anchor) const {
    return target && BlitAtPoint(&target->fBucket, point, anchor);
}
