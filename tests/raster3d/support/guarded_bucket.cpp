/*
 * Builds a pixel buffer and a depth buffer with known bytes around them, and later looks for guard
 * bytes that have changed. The constructor fills both blocks with the guard value before it writes
 * pixels and depths, so padding and borders keep it.
 */
#include "tests/raster3d/support/guarded_bucket.h"

#include <cstring>

GuardedBucket::GuardedBucket(int width, int height, int depth, bool topDown) {
    const int pixelBytes = depth / 8;
    // At 32 pixels of 32 bits a row takes 32 * 4 + 24 = 152 bytes.
    fRowBytes = width * pixelBytes + kPadBytes;
    fMemory.assign(size_t(fRowBytes) * height + 2 * kGuardBytes, kGuard);
    fDepth.assign(size_t(width) * height * 4 + 2 * kGuardBytes, kGuard);
    PB_DescribeBucket(&fBucket, fMemory.data() + kGuardBytes, fRowBytes, width, height, depth, depth, pixelBytes,
                      topDown, 0);
    Fill(0);
    // Each depth becomes 0x80808080, a large negative number as int32_t.
    std::memset(ZBuffer(), 0x80, size_t(width) * height * 4);
}

bool GuardedBucket::GuardsIntact() const {
    const int dataBytes = fBucket.mRowDataBytes;
    for (size_t i = 0; i < fMemory.size(); ++i) {
        // Signed, so that bytes of the front guard get negative offsets. A stray write of the
        // guard value itself goes unnoticed.
        const ptrdiff_t inside = ptrdiff_t(i) - kGuardBytes;
        const bool pixel =
            inside >= 0 && inside < ptrdiff_t(fRowBytes) * fBucket.mHeight && inside % fRowBytes < dataBytes;
        if (!pixel && fMemory[i] != kGuard)
            return false;
    }
    const size_t depthBytes = size_t(fBucket.mWidth) * fBucket.mHeight * 4;
    for (size_t i = 0; i < kGuardBytes; ++i)
        if (fDepth[i] != kGuard || fDepth[kGuardBytes + depthBytes + i] != kGuard)
            return false;
    return true;
}

uint32_t GuardedBucket::Pixel(int x, int y) const {
    const uint8_t* p = fBucket.PixelPtr(x, y);
    switch (fBucket.mDepth) {
        case 8: return *p;
        case 16: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        default: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
    }
}

void GuardedBucket::Fill(uint32_t pixel) {
    for (int y = 0; y < fBucket.mHeight; ++y)
        for (int x = 0; x < fBucket.mWidth; ++x) {
            uint8_t* p = fBucket.PixelPtr(x, y);
            // On a little-endian machine this stores the low bytes of the word.
            std::memcpy(p, &pixel, size_t(fBucket.mPixelBytes));
        }
}
