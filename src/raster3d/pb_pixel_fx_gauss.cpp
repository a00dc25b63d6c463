/*
 * Blurs rectangles of 8- and 32-bit pixel buckets in place, and halves buckets in size. A blur
 * takes its scratch memory from an SGaussTable: the caller's, prepared by AllocGaussTable and then
 * ComputeGaussTable, or a temporary one made for the call. Gauss cuts the rectangle to the bucket,
 * checks that the scratch is large enough, then runs BlurPixels over the rows and after them the
 * columns, with the lines sharing one scratch. PB_2XDownSample stands apart and uses no table.
 */
#include <algorithm>
#include <cstring>

#include "media/support/pb_memory.h"
#include "raster3d/pb_pixel_fx.h"
#include "raster3d/pb_pixel_rows.h"

namespace {

/// Above this a radius is no blur we can hold a line for.
constexpr float kMaxRadius = 1 << 20;

/// The whole radius a blur of `radius` runs with: int(radius + 0.99999), 0 for what is no positive number.
int32_t RoundRadiusUp(float radius, float up) {
    // Written as a negation so that NaN, which fails the comparison, also gives 0.
    if (!(radius > 0))
        return 0;
    // Capped before the cast, since converting an infinite or huge float to int32_t is undefined.
    // With 0.99999, 2.0 stays 2 and 2.1 becomes 3.
    return static_cast<int32_t>(std::min(radius, kMaxRadius) + up);
}

/// [1 2 1] passes at halving strides over one lane of n values: k = r, then (k + 1) / 2, down to a pass with 1.
void BlurLine(uint16_t* v, int32_t n, int32_t r) {
    // Needs r >= 1 and n >= 1: a stride of 0 would stay 0 for ever. r = 5 gives passes at 5, 3, 2
    // and 1.
    for (int32_t k = r;; k = (k + 1) >> 1) {
        const uint32_t e0 = v[0], e1 = v[n - 1];
        // Each start is a separate chain of positions k apart, so a pass can work in place: the
        // one old value a chain still needs is kept in previous.
        for (int32_t start = 0; start < k && start < n; ++start) {
            uint32_t previous = e0;
            for (int32_t i = start; i < n; i += k) {
                const uint32_t current = v[i];
                const uint32_t next = i + k < n ? v[i + k] : e1;
                // The shift drops the remainder. A lone 65280 among zeros becomes 32640, with
                // 16320 on either side.
                v[i] = static_cast<uint16_t>((previous + 2 * current + next) >> 2);
                previous = current;
            }
        }
        if (k == 1)
            break;
    }
}

/// One line of a bucket: `count` pixels from `first`, `step` bytes apart.
struct SLine {
    uint8_t* first;
    ptrdiff_t step;
    int32_t count;
};

/// Blurs a line through the scratch: `lanes` planes of count + 2r values, each channel << 8, margins repeated or
/// taken from the other end.
void BlurPixels(const SLine& line, int lanes, int32_t r, bool wrap, uint16_t* scratch) {
    const int32_t n = line.count, total = n + 2 * r;
    auto source = [&](int32_t i) {  // scratch position i to a pixel of the line
        const int32_t p = i - r;
        if (p >= 0 && p < n)
            return p;
        if (!wrap)
            return std::clamp(p, 0, n - 1);
        // The % of a negative number is negative or zero, hence the second one: with n = 4, p = -1
        // gives -1, then 3.
        return ((p % n) + n) % n;
    };
    for (int32_t i = 0; i < total; ++i) {
        const uint8_t* pixel = line.first + source(i) * line.step;
        for (int lane = 0; lane < lanes; ++lane)
            scratch[lane * total + i] = static_cast<uint16_t>(pixel[lane] << 8);
    }
    for (int lane = 0; lane < lanes; ++lane)
        BlurLine(scratch + lane * total, total, r);
    for (int32_t p = 0; p < n; ++p) {
        uint8_t* pixel = line.first + p * line.step;
        for (int lane = 0; lane < lanes; ++lane)
            pixel[lane] = static_cast<uint8_t>(scratch[lane * total + r + p] >> 8);
    }
}

}  // namespace

// The table is cleared without freeing, so one that still owns scratch has to go through
// DestroyGaussTable first.
bool CPB_PixelFX::AllocGaussTable(SGaussTable* table, float radius, int width, int height) {
    if (!table)
        return false;
    *table = {};
    // The smaller addend can leave this ceiling one below what a blur asks for: 2.00005 gives 2
    // here and 3 with 0.99999, and the std::min in ComputeGaussTable and Gauss then settles on 2.
    table->mMaxRadius = RoundRadiusUp(radius, 0.9999f);
    // Radius 3 for a 100 by 50 bucket takes (6 + 1 + 100) * 8 = 856 bytes, enough for a line in
    // either direction.
    const int64_t bytes = (2 * int64_t{table->mMaxRadius} + 1 + std::max({width, height, 0})) * 8;
    if (bytes > INT32_MAX)
        return false;
    table->mScratchBytes = static_cast<int32_t>(bytes);
    table->mScratch = static_cast<uint64_t*>(PB_PtrAlloc(static_cast<unsigned long>(bytes), 0));
    if (!table->mScratch)
        return false;
    table->mAllocated = 1;
    return true;
}

bool CPB_PixelFX::ComputeGaussTable(SGaussTable* table, float radius, bool horizontal, bool vertical) {
    if (!table)
        return false;
    table->mRadiusX = table->mRadiusY = std::min(table->mMaxRadius, RoundRadiusUp(radius, 0.99999f));
    table->mHorizontal = horizontal;
    table->mVertical = vertical;
    return true;
}

// Clearing the pointer makes Gauss turn down a destroyed table instead of writing through it.
void CPB_PixelFX::DestroyGaussTable(SGaussTable* table) {
    if (!table)
        return;
    table->mAllocated = 0;
    PB_PtrFree(table->mScratch);
    table->mScratch = nullptr;
}

bool CPB_PixelFX::BucketGauss8(CPB_PixelBucket* bucket, const CPB_Rect* rect, float radius, SGaussTable* table) {
    return Gauss(bucket, rect, radius, table, 8);
}

bool CPB_PixelFX::BucketGauss32(CPB_PixelBucket* bucket, const CPB_Rect* rect, float radius, SGaussTable* table) {
    return Gauss(bucket, rect, radius, table, 32);
}

bool CPB_PixelFX::Gauss(CPB_PixelBucket* bucket, const CPB_Rect* rect, float radius, SGaussTable* table, int depth) {
    if (!bucket || !bucket->mValid || bucket->mDepth != depth)
        return false;
    if (!(radius > 0))
        return true;
    const CPB_Rect r = PB_IntersectRect(rect ? *rect : PB_BucketBounds(*bucket), PB_BucketBounds(*bucket));
    if (PB_IsEmptyRect(r))
        return false;
    SGaussTable temporary;
    SGaussTable* t = table;
    if (!t) {
        if (!AllocGaussTable(&temporary, radius, bucket->mWidth, bucket->mHeight))
            return false;
        t = &temporary;
        ComputeGaussTable(t, radius, true, true);
    } else {
        // A caller's table keeps its own directions; only the radii are set for this call, held to
        // what it was allocated for.
        t->mRadiusX = t->mRadiusY = std::min(t->mMaxRadius, RoundRadiusUp(radius, 0.99999f));
    }
    struct Release {
        SGaussTable* table;
        ~Release() {
            if (table)
                DestroyGaussTable(table);
        }
    } release{t == &temporary ? t : nullptr};

    const int32_t radiusPixels = t->mRadiusX;
    if (radiusPixels <= 0)
        return true;  // a stride of 0 would never end: no blur at all
    if (!t->mScratch)
        return false;
    // Each line needs count + 2r elements of eight bytes (four 16-bit lanes, or one for 8-bit pixels).
    const int64_t longest = std::max(t->mHorizontal ? r.Width() : 0, t->mVertical ? r.Height() : 0);
    // A caller's table may have been made for a smaller bucket; without this check BlurPixels
    // would run past the scratch.
    if ((longest + 2 * int64_t{radiusPixels}) * 8 > t->mScratchBytes)
        return false;
    const int lanes = depth / 8;
    const bool wrap = depth == 32 && mWrapEdges;
    auto* scratch = reinterpret_cast<uint16_t*>(t->mScratch);
    const ptrdiff_t pixelStep = bucket->mPixelBits >> 3;
    if (t->mHorizontal)
        for (int32_t y = r.top; y < r.bottom; ++y)
            BlurPixels({PB_PixelAt(*bucket, r.left, y), pixelStep, r.Width()}, lanes, radiusPixels, wrap, scratch);
    // Columns read what the row pass wrote, so the two together spread a pixel in both directions.
    if (t->mVertical)
        for (int32_t x = r.left; x < r.right; ++x)
            BlurPixels({PB_PixelAt(*bucket, x, r.top), bucket->mRowStride, r.Height()}, lanes, radiusPixels, wrap,
                       scratch);
    return true;
}

bool PB_2XDownSample(const CPB_PixelBucket* src, CPB_PixelBucket* dst) {
    if (!src || !dst || !src->mValid || !dst->mValid || src->mDepth != dst->mDepth)
        return false;
    if (src->mWidth < 2 || src->mHeight < 2)
        return false;
    const int depth = src->mDepth;
    if (depth != 8 && depth != 16 && depth != 32)
        return false;
    // An odd last row or column is left out: width 5 gives 2.
    const int32_t rows = std::min(src->mHeight / 2, dst->mHeight);
    const int32_t columns = std::min(src->mWidth / 2, dst->mWidth);
    for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x = 0; x < columns; ++x) {
            const uint8_t* taps[4] = {PB_PixelAt(*src, 2 * x, 2 * y), PB_PixelAt(*src, 2 * x + 1, 2 * y),
                                      PB_PixelAt(*src, 2 * x, 2 * y + 1), PB_PixelAt(*src, 2 * x + 1, 2 * y + 1)};
            uint8_t* out = PB_PixelAt(*dst, x, y);
            if (depth == 16) {
                uint16_t v[4];
                for (int i = 0; i < 4; ++i)
                    std::memcpy(&v[i], taps[i], 2);
                uint32_t result = 0;
                // Each field is averaged where it stands, and the mask cuts off the remainder that
                // the shift pushes into the field below. Bit 15 lies in no mask and comes out 0.
                for (const uint32_t mask : {0x1Fu, 0x3E0u, 0x7C00u})
                    result |= (((v[0] & mask) + (v[1] & mask) + (v[2] & mask) + (v[3] & mask)) >> 2) & mask;
                const uint16_t packed = static_cast<uint16_t>(result);
                std::memcpy(out, &packed, 2);
                continue;
            }
            for (int c = 0; c < depth / 8; ++c)
                out[c] = static_cast<uint8_t>((taps[0][c] + taps[1][c] + taps[2][c] + taps[3][c]) >> 2);
        }
    }
    return true;
}
