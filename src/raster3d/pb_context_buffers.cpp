/*
 * Manages the pixel memory a 3D context draws with: colour bucket, depth buffer, internal
 * offscreen, accumulation sums and shadow buffer. Attaching a colour bucket comes first, because
 * it settles the process-wide 16-bit layout, resets the clip and makes the depth and shadow
 * buffers follow the new size. Accumulation runs as ClearAccum, then Accum once per pass with a
 * weight, then AccumToColorBuffer, which divides by the summed weights; GetBestOffset and
 * GetBestWeight supply the jitter and weight of a pass. The 16-bit channel shifts are shared by
 * all contexts and guarded by a lock and a user count.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "media/support/pb_numeric.h"
#include "media/support/pb_offscreen.h"
#include "raster3d/pb_context.h"
#include "raster3d/pb_fixed.h"
#include "raster3d/pb_scanner.h"
#include "raster3d/pb_scanner_pick.h"
#include "raster3d/pb_span_template.h"
#include "raster3d/pb_window.h"

namespace {

/// A table of sub-pixel offsets for the accumulation passes: its first entries as given, then each next one the
/// best of many candidates, the one farthest from all before it, within `reach` of the centre. Made once, the
/// same on every run.
struct SBestCandidates {
    std::vector<CPB_Point2d> points;

    // `count` is the final size including the entries of `first`, so with four given and 206 asked
    // for, 202 are generated. The same seed and reach yield the same table.
    SBestCandidates(std::initializer_list<CPB_Point2d> first, int count, float reach, uint32_t seed) : points(first) {
        uint32_t state = seed;
        const auto next = [&] {
            // The product wraps modulo 2^32, which unsigned arithmetic defines, so the sequence
            // does not depend on the platform.
            state = state * 1664525u + 1013904223u;  // a plain congruential step, the same everywhere
            // The top 24 bits fit a float exactly; dividing by 2^24 gives [0, 1), which is then
            // stretched to [-reach, reach).
            return (float(state >> 8) / 16777216.0f * 2 - 1) * reach;
        };
        constexpr int kCandidates = 24;
        while (int(points.size()) < count) {
            CPB_Point2d best;
            // Squared distances are never negative, so -1 guarantees that the first candidate is
            // taken and `best` is always set.
            float bestDistance = -1;
            for (int c = 0; c < kCandidates; ++c) {
                // Braces fix the evaluation order from left to right: x takes the first number and
                // y the second. Parentheses would leave the order to the compiler and could change
                // the table.
                const CPB_Point2d p{next(), next()};
                float nearest = 1e30f;
                // Squared distances suffice, since only their order matters. This loop makes the
                // cost grow with the square of the table's size, one reason to build each table
                // once.
                for (const CPB_Point2d& q : points)
                    nearest = std::min(nearest, (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
                if (nearest > bestDistance)
                    best = p, bestDistance = nearest;
            }
            points.push_back(best);
        }
    }
};

// The function-local static is built on the first call, and the language makes that safe when
// several threads arrive together. The returned reference stays good until the program ends.
const std::vector<CPB_Point2d>& bestcand() {
    static const SBestCandidates table({{0, 0}, {-0.33564f, 0.14758f}, {0.39025f, -0.21702f}, {0.29574f, 0.38729f}},
                                       206, 0.87f, 206);
    return table.points;
}
const std::vector<CPB_Point2d>& bestcand3() {
    static const SBestCandidates table({{0, 0}, {0.31632f, -0.20681f}, {-0.37605f, 0.09049f}, {0.3384f, 0.5446f}}, 256,
                                       0.84f, 256);
    return table.points;
}
/// Where a type-3 offset takes its y.
const std::vector<CPB_Point2d>& bestcandOrig() {
    // It has 256 entries like bestcand3, because GetBestOffset uses one index, clamped to the size
    // of bestcand3, for both tables.
    static const SBestCandidates table({{0, 0}, {-0.38092f, -0.49533f}, {0.17721f, -0.44379f}, {-0.40561f, -0.06227f}},
                                       256, 0.84f, 3);
    return table.points;
}

constexpr uint32_t kAccumGaussian = 1, kAccumSpread = 3;

uint8_t ClearByte(float c) {
    const int32_t v = static_cast<int32_t>(c * 65536.0f) >> 8;
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

/// The layout codes of 16-bit buckets that differ: 10 (6-5-5), 11 (5-5-6), 12 (5-6-5), and 0 for every other (5-5-5).
int LayoutCode(const CPB_PixelBucket& b) {
    return b.mPixelFormat >= 10 && b.mPixelFormat <= 12 ? b.mPixelFormat : 0;
}

/// The process's 16-bit layout, which every 16-bit span reads, and how many contexts draw with it. While any do, no
/// other layout may be set: it would change the pixels of the others under them, on whatever thread they run.
struct SLayout16 {
    std::mutex lock;
    // Stays as it was when the last user leaves, so it always names the layout last set. Starting
    // at 0 means that a first 5-5-5 user sets no shifts, so the shifts must start out as 5-5-5.
    int code = 0;
    int users = 0;
};

constexpr const char* kLayoutTaken = "another 3D context draws into 16-bit pixels of another channel layout";

SLayout16& Layout16() {
    static SLayout16 layout;
    return layout;
}

void Set16BitLayout(int code) {
    switch (code) {
        case 10: PB_Set16BitShifts(6, 5, 5); break;
        case 11: PB_Set16BitShifts(5, 5, 6); break;
        case 12: PB_Set16BitShifts(5, 6, 5); break;
        default: PB_Set16BitShifts(5, 5, 5);
    }
}

/// Makes `held` (a context's layout, -1 for none) the layout `wanted`, unless another context holds another one.
bool Hold16BitLayout(int& held, int wanted) {
    // A context that already holds the wanted layout counts among the users, so nobody else can
    // change it and the lock is not needed.
    if (held == wanted)
        return true;
    SLayout16& layout = Layout16();
    const std::scoped_lock guard(layout.lock);
    // The context's own hold must not block it: a sole user may switch from 5-5-5 to 5-6-5, but
    // with two users the same request is refused and `held` keeps its old value.
    const int others = layout.users - (held >= 0 ? 1 : 0);
    if (others > 0 && layout.code != wanted)
        return false;
    // Counted only on the first hold; a change of layout by a context already counted leaves the
    // number alone, so that one release balances it.
    if (held < 0)
        ++layout.users;
    // Rewritten only when it changes: other threads read the shifts without the lock.
    if (layout.code != wanted)
        Set16BitLayout(wanted);
    layout.code = held = wanted;
    return true;
}

// May be called repeatedly: `held` becomes -1 on the first call, and later calls return before
// they touch the count.
void Release16BitLayout(int& held) {
    if (held < 0)
        return;
    SLayout16& layout = Layout16();
    const std::scoped_lock guard(layout.lock);
    --layout.users;
    held = -1;
}

// Inverted rectangles count as empty too, which Intersect relies on: for areas that do not overlap
// it returns a left beyond the right or a top beyond the bottom.
bool Empty(const CPB_Rect& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

CPB_Rect Intersect(const CPB_Rect& a, const CPB_Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

}  // namespace

CPB_Rect CPB_Context3d::ClearArea(const CPB_Rect* rect) const {
    return Intersect(rect ? ToPort(*rect) : Rect(), UsableClip());
}

// Gives up this context's share of the 16-bit layout; once no other context holds it, a different
// layout can be set.
void CPB_Context3d::Release16Bit() {
    Release16BitLayout(layout16);
}

uint8_t CPB_Context3d::AttachBucket(const CPB_PixelBucket& bucket) {
    const bool sixteen = bucket.mValid && bucket.mDepth == 16;
    // The layout is claimed before the bucket is stored, so a refused bucket never becomes the
    // drawing target.
    const bool refused = sixteen && !Hold16BitLayout(layout16, LayoutCode(bucket));
    // A refused claim leaves an earlier hold in place, so it is dropped here along with the hold
    // of a context moving to another depth.
    if (!sixteen || refused)
        Release16BitLayout(layout16);
    lastError = refused ? kLayoutTaken : "";
    if (refused) {
        // An empty bucket replaces the previous one, because the hold that protected its 16-bit
        // pixels has just been released.
        AttachHeldBucket(CPB_PixelBucket{});
        return 0;
    }
    return AttachHeldBucket(bucket);
}

// Expects the 16-bit layout to be settled by AttachBucket. The result can be 0 with the colour
// bucket attached, when the internal depth buffer could not be resized to match.
uint8_t CPB_Context3d::AttachHeldBucket(const CPB_PixelBucket& bucket) {
    if (bucket.mValid) {
        colorBucket = bucket;
        // Any clip set earlier is lost: the new one covers the whole bucket.
        SetClipRect(CPB_Rect{0, 0, bucket.mWidth, bucket.mHeight});
    } else {
        colorBucket = {};
        SetClipRect(CPB_Rect{});
    }
    // A depth buffer must have the bucket's width and at least its height; without a bucket any stays.
    if (colorBucket.mValid && zBuffer && zBuffer != internalZBuffer.get() &&
        (zBucket.mWidth != colorBucket.mWidth || zBucket.mHeight < colorBucket.mHeight))
        AttachZBuffer(nullptr);
    for (uint32_t kind = 0; kind < 4; ++kind)
        UpdateScanners(kind);
    // The shadow buffer is indexed as the bucket is: it follows the bucket's size.
    if (shadowBucket && (shadowBucket->mWidth != colorBucket.mWidth || shadowBucket->mHeight != colorBucket.mHeight) &&
        !AllocShadowBuffer())
        FreeShadowBuffer();
    // The pixel count alone does not identify a shape: 640x480 and 480x640 both need 307200, so
    // the test below compares width and height as well.
    zPixelsNeeded = uint32_t(std::max(colorBucket.mWidth, 0)) * uint32_t(std::max(colorBucket.mHeight, 0));
    if (colorBucket.mValid && internalZBuffer &&
        (zPixelsAllocated != zPixelsNeeded || zBucket.mWidth != colorBucket.mWidth ||
         zBucket.mHeight != colorBucket.mHeight)) {
        // The context's own depth buffer follows the bucket while it is the one in use; one that is not in use is
        // let go rather than attached, so that depth stays off, or the caller's buffer stays, as they were.
        if (zBuffer == internalZBuffer.get())
            return AllocInternalZBuffer();
        FreeInternalZBuffer();
    }
    return 1;
}

uint8_t CPB_Context3d::AttachZBuffer(const CPB_PixelBucket& bucket) {
    // Before any bucket every size is taken: the bucket attached next drops a buffer that does not fit it.
    if (bucket.mValid && colorBucket.mValid &&
        (bucket.mWidth != colorBucket.mWidth || bucket.mHeight < colorBucket.mHeight)) {
        // A buffer that does not fit also detaches the one in use, so after a 0 the context has no
        // depth buffer.
        AttachZBuffer(nullptr);
        return 0;
    }
    zBucket = bucket;
    // Rows are taken as packed 32-bit values, whatever row size the caller gave, as ClearZBuffer
    // steps by width alone.
    zBucket.mRowBytes = bucket.mWidth * 4;
    if (zBucket.mValid) {
        zBucket.mRowDataBytes = zBucket.mPixelBytes * zBucket.mWidth;
        zBucket.mRowPad = zBucket.mRowBytes - zBucket.mRowDataBytes;
        // Row 0 is the top one. In a bottom-up buffer it lies last in memory: at 640x480 it starts
        // 479 * 2560 bytes after the base, and the stride is -2560.
        zBucket.mRow0 = zBucket.mTopDown ? zBucket.mBaseAddr
                                         : zBucket.mBaseAddr + ptrdiff_t{zBucket.mHeight - 1} * zBucket.mRowBytes;
        zBucket.mRowStride = zBucket.mTopDown ? zBucket.mRowBytes : -zBucket.mRowBytes;
    }
    zBuffer = reinterpret_cast<int32_t*>(bucket.mBaseAddr);
    UpdateScanners(1);
    return 1;
}

uint8_t CPB_Context3d::AttachZBuffer(const CPB_PixelBucket* bucket) {
    if (bucket)
        return AttachZBuffer(*bucket);
    // Null detaches the depth buffer and always succeeds. The memory is not freed here;
    // FreeInternalZBuffer does that for the context's own buffer.
    zBucket = {};
    zBuffer = nullptr;
    UpdateScanners(1);
    return 1;
}

uint8_t CPB_Context3d::AllocInternalOffscreen(uint32_t width, uint32_t height, uint32_t depth, void*, int) {
    // Sizes below 2 are raised to 2, and a depth of 0 means the screen's. Any depth other than 16
    // then becomes 32, so a request for 24 gets 32.
    width = std::max(width, 2u);
    height = std::max(height, 2u);
    if (depth == 0)
        depth = static_cast<uint32_t>(PB_GetScreenDepth());
    const int wanted = depth == 16 ? 16 : 32;
    // An offscreen that already matches is kept with its pixels, and the attached colour bucket is
    // left as it is.
    if (internalOffscreen && internalOffscreen->Valid() && uint32_t(internalOffscreen->Bucket().mWidth) == width &&
        uint32_t(internalOffscreen->Bucket().mHeight) == height && internalOffscreen->Bucket().mDepth == wanted)
        return 1;
    FreeInternalOffscreen();
    internalOffscreen = std::make_unique<CPB_Offscreen>(width, height, uint32_t(wanted), 0, 1);
    return internalOffscreen->Valid() ? AttachBucket(internalOffscreen->Bucket()) : 0;
}

void CPB_Context3d::FreeInternalOffscreen() {
    // Must be worked out before the reset, which destroys the offscreen whose address is compared.
    // A valid bucket of the caller's own stays attached.
    const bool attached = internalOffscreen && colorBucket.mBaseAddr == internalOffscreen->Bucket().mBaseAddr;
    internalOffscreen.reset();
    if (attached || !colorBucket.mValid) {
        colorBucket = {};
        UpdateScanners(0);
    }
}

uint8_t CPB_Context3d::AllocInternalZBuffer() {
    const int32_t width = std::max(colorBucket.mWidth, 0), height = std::abs(colorBucket.mHeight);
    const uint64_t n = uint64_t(width) * uint64_t(height);
    // The limit keeps the size in bytes, four per pixel, within a signed 32-bit integer. It also
    // refuses an empty bucket.
    if (n == 0 || n > uint64_t(INT32_MAX) / 4)
        return 0;
    // With an equal pixel count the memory is reused with its contents, and only the description
    // below changes; otherwise the new buffer starts zeroed.
    if (!internalZBuffer || zPixelsAllocated != n) {
        FreeInternalZBuffer();
        internalZBuffer.reset(new (std::nothrow) int32_t[n]());
        if (!internalZBuffer)
            return 0;
        zPixelsAllocated = static_cast<uint32_t>(n);
    }
    CPB_PixelBucket z;
    z.mBaseAddr = z.mRow0 = reinterpret_cast<uint8_t*>(internalZBuffer.get());
    z.mRowBytes = width * 4;
    z.mWidth = width;
    z.mHeight = height;
    z.mDepth = z.mPixelBits = 32;
    z.mPixelBytes = 4;
    z.mTopDown = 1;
    z.mValid = true;
    return AttachZBuffer(z);
}

void CPB_Context3d::FreeInternalZBuffer() {
    // Detached before the memory goes, so that `zBuffer` and the scanners are not left with a
    // dangling pointer.
    if (internalZBuffer && zBuffer == internalZBuffer.get())
        AttachZBuffer(nullptr);
    internalZBuffer.reset();
    zPixelsAllocated = 0;
}

void CPB_Context3d::ClearBucket(const CPB_Rect* rect) {
    // Counts calls, including those that find no bucket or an empty area and clear nothing.
    ++clearCount;
    if (!colorBucket.mBaseAddr || !colorBucket.mValid)
        return;
    const CPB_Rect area = ClearArea(rect);
    if (Empty(area))
        return;
    const uint32_t r = ClearByte(clearColor[0]), g = ClearByte(clearColor[1]), b = ClearByte(clearColor[2]);
    const CPB_PixelBucket& c = colorBucket;
    for (int32_t y = area.top; y < area.bottom; ++y) {
        uint8_t* row = c.PixelPtr(area.left, y);
        const int32_t n = area.right - area.left;
        if (c.mDepth == 16) {
            // Five bits per channel go to the layout's shifts, so 255 becomes 31 in its field,
            // even where the layout gives a channel six bits.
            const uint16_t p =
                static_cast<uint16_t>((r >> 3) << grshift16 | (g >> 3) << ggshift16 | (b >> 3) << gbshift16);
            std::fill_n(reinterpret_cast<uint16_t*>(row), n, p);
        } else if (c.mDepth == 32) {
            std::fill_n(reinterpret_cast<uint32_t*>(row), n, 0xFF000000u | r << 16 | g << 8 | b);
        } else {
            // Other depths are cleared to zero bytes; the clear colour is not used for them.
            std::memset(row, 0, size_t(n) * size_t(c.mPixelBytes));
        }
    }
}

// Clears in one of two ways: by writing the current base, `zTranslation`, into the pixels, or by
// raising that base so that the old contents fall behind without being touched. With
// `fillZOnClear` off, `rect` is ignored and the base is raised for the whole buffer.
void CPB_Context3d::ClearZBuffer(const CPB_Rect* rect) {
    if (!zBuffer)
        return;
    bool fill = false;
    CPB_Rect area = UsableClip();
    if (fillZOnClear) {
        if (rect) {
            area = Intersect(*rect, area);
            if (Empty(area))
                return;
            // A rectangle that covers the full port needs no fill, since raising the base clears
            // everything at once. A partial one must be filled, because a new base would clear the
            // pixels outside it too.
            fill = !(area.left == 0 && area.top == 0 && area.right == Width() && area.bottom == Height());
        } else {
            fill = true;
        }
    }
    if (fill) {
        for (int32_t y = area.top; y < area.bottom; ++y)
            std::fill(zBuffer + ptrdiff_t{y} * zBucket.mWidth + area.left,
                      zBuffer + ptrdiff_t{y} * zBucket.mWidth + area.right, zTranslation);
    } else {
        zTranslation += kZFrameRange;
        // The base cannot grow for ever. At the limit the whole buffer is zeroed and the base
        // returns to 0 with it; changing just one of the two would break the match between them.
        if (zTranslation >= kZTranslationLimit) {
            std::fill_n(zBuffer, size_t(zBucket.mWidth) * size_t(std::abs(zBucket.mHeight)), 0);
            zTranslation = 0;
        }
    }
    UpdateZTranslate();
}

void CPB_Context3d::ClearColorAndZ(const CPB_Rect* rect) {
    ClearZBuffer(rect);
    ClearBucket(rect);
}

uint8_t CPB_Context3d::GetDitherBlit() const {
    return internalOffscreen && internalOffscreen->BlitType() == CPB_Offscreen::kBlitScaled;
}

// The setting lives in the offscreen as its blit type, so it cannot be set without one, and BlitDC
// switches it off again whenever the colour bucket is 16-bit.
uint8_t CPB_Context3d::SetDitherBlit(uint8_t on) {
    if (!internalOffscreen)
        return 0;
    internalOffscreen->SetBlitType(on ? CPB_Offscreen::kBlitScaled : CPB_Offscreen::kBlitNoEnlarging);
    return 1;
}

uint8_t CPB_Context3d::BlitDC(const CPB_PixelBucket* target) {
    if (!internalOffscreen || !target)
        return 0;
    // Source and target have the same size; only the blit offset moves the picture. An empty clip
    // counts as success with nothing drawn.
    const CPB_Rect from = UsableClip();
    const CPB_Rect to{from.left + blitOffsetX, from.top + blitOffsetY, from.right + blitOffsetX,
                      from.bottom + blitOffsetY};
    if (Empty(from) || Empty(to))
        return 1;
    if (colorBucket.mDepth == 16)
        internalOffscreen->SetBlitType(CPB_Offscreen::kBlitNoEnlarging);
    return internalOffscreen->Blit(target, &to, &from);
}

// Accumulation.

uint8_t CPB_Context3d::AllocAccum() {
    // Four 16-bit sums per pixel, so 640x480 takes 1228800 values. A copy of another size is
    // dropped as well, so that AccumCopy makes a fitting one.
    const uint64_t n = uint64_t(std::max(Width(), 0)) * uint64_t(std::max(Height(), 0)) * 4;
    if (n > uint64_t(INT32_MAX) || !accumBuffer.SetCount(static_cast<int32_t>(n)))
        return 0;
    if (accumOffscreen && (accumOffscreen->Bucket().mWidth != Width() || accumOffscreen->Bucket().mHeight != Height()))
        accumOffscreen.reset();
    return 1;
}

void CPB_Context3d::FreeAccum() {
    accumBuffer.Free();
    accumOffscreen.reset();
}

uint8_t CPB_Context3d::ClearAccum() {
    if (!AllocAccum() || accumBuffer.Count() == 0)
        return 0;
    std::fill_n(accumBuffer.Data(), accumBuffer.Count(), int16_t{0});
    // Goes to zero with the sums, since AccumToColorBuffer divides by it when it is given no
    // weight.
    accumWeightSum = 0;
    return 1;
}

namespace {

bool AccumulatesDirectly(const CPB_PixelBucket& b) {
    return b.mDepth == 16 || b.mDepth == 24 || b.mDepth == 32;
}

}  // namespace

// Returns the bucket of the 32-bit copy, made anew when the size has changed, or null on failure.
// The context keeps ownership, and the pointer dies with `accumOffscreen`.
const CPB_PixelBucket* CPB_Context3d::AccumCopy() {
    if (!accumOffscreen || accumOffscreen->Bucket().mWidth != Width() || accumOffscreen->Bucket().mHeight != Height()) {
        accumOffscreen =
            std::make_unique<CPB_Offscreen>(uint32_t(std::max(Width(), 0)), uint32_t(std::max(Height(), 0)), 32u, 1, 1);
        if (!accumOffscreen->Valid()) {
            accumOffscreen.reset();
            return nullptr;
        }
    }
    return &accumOffscreen->Bucket();
}

uint8_t CPB_Context3d::Accum(float weight) {
    if (!AllocAccum())
        return 0;
    if (weight == 0)
        return 1;
    const CPB_PixelBucket* source = &colorBucket;
    if (!AccumulatesDirectly(colorBucket)) {
        // A bucket of another depth is read through a 32-bit copy of the internal offscreen.
        if (!internalOffscreen || !AccumCopy())
            return 0;
        const CPB_PixelBucket* copy = accumOffscreen->BeginPlatformDrawing();
        if (!copy)
            return 0;
        BlitDC(copy);
        accumOffscreen->EndPlatformDrawing();
        source = copy;
    }
    const CPB_PixelBucket& src = *source;
    if (src.mDepth == 16 && !Hold16BitLayout(layout16, LayoutCode(src))) {
        lastError = kLayoutTaken;
        return 0;
    }
    // 64-bit products, so that no weight makes them overflow; the sums wrap in 16 bits as the caller was told.
    const int64_t w = PB_FloatToFixed(65536 * weight);
    const auto add = [&](int16_t& a, int32_t c, int32_t half) {
        a = static_cast<int16_t>(a + ((w * c + half + 0x8000) >> 16));
    };
    const CPB_Rect area = UsableClip();
    for (int32_t y = area.top; y < area.bottom; ++y) {
        for (int32_t x = area.left; x < area.right; ++x) {
            int16_t* acc = accumBuffer.Data() + 4 * (ptrdiff_t{y} * Width() + x);
            const uint8_t* p = src.PixelPtr(x, y);
            if (src.mDepth == 32) {
                const uint32_t v = *reinterpret_cast<const uint32_t*>(p);
                // Slot 0 takes the top byte and slots 1 to 3 the rest in descending order. The
                // 24-bit and 16-bit branches leave slot 0 alone.
                for (int k = 0; k < 4; ++k) {
                    const int32_t c = (v >> (24 - 8 * k)) & 0xFF;
                    add(acc[k], c, c / 2);
                }
            } else if (src.mDepth == 24) {
                for (int k = 0; k < 3; ++k)
                    add(acc[k + 1], p[k], p[k] / 2);
            } else {
                const uint32_t v = *reinterpret_cast<const uint16_t*>(p);
                const int shifts[3] = {grshift16, ggshift16, gbshift16};
                for (int k = 0; k < 3; ++k) {
                    // Five-bit fields are widened to the 8-bit scale, so 31 counts as 248.
                    const int32_t field = (v >> shifts[k]) & 31;
                    add(acc[k + 1], field * 8, field * 4);
                }
            }
        }
    }
    accumWeightSum += weight;
    return 1;
}

// Writes the weighted mean of the passes without altering the sums, so it can be repeated with
// another weight. A weight of 0 means the sum of those given to Accum.
uint8_t CPB_Context3d::AccumToColorBuffer(float weight) {
    if (weight == 0)
        weight = accumWeightSum;
    // The sums must still match the current size; after a resize the call fails instead of
    // indexing them with the wrong width.
    if (!colorBucket.mValid || weight == 0 ||
        int64_t{accumBuffer.Count()} != int64_t{std::max(Width(), 0)} * std::max(Height(), 0) * 4)
        return 0;
    // A bucket of another depth is resolved into the 32-bit copy, which then goes to the internal offscreen.
    const bool direct = AccumulatesDirectly(colorBucket);
    if (!direct && !accumOffscreen)
        return 0;
    const CPB_PixelBucket& dst = direct ? colorBucket : accumOffscreen->Bucket();
    // The reciprocal of the weight in 16.16: a sum of 800 at weight 4 gives 16384 * 800 >> 16 =
    // 200. Clamping to -1..256 lets the result fit 32 bits while still showing that it was out of
    // range.
    const int64_t v = PB_FloatToFixed(65536 / weight);
    const auto value = [&](int16_t a) {
        return static_cast<int32_t>(std::clamp<int64_t>((v * a + a / 2 + 0x8000) >> 16, -1, 256));
    };
    const CPB_Rect area = UsableClip();
    for (int32_t y = area.top; y < area.bottom; ++y) {
        for (int32_t x = area.left; x < area.right; ++x) {
            const int16_t* acc = accumBuffer.Data() + 4 * (ptrdiff_t{y} * Width() + x);
            uint8_t* p = dst.PixelPtr(x, y);
            if (dst.mDepth == 32) {
                uint32_t out = 0;
                for (int k = 0; k < 4; ++k)
                    out |= uint32_t(std::clamp(value(acc[k]), 0, 255)) << (24 - 8 * k);
                *reinterpret_cast<uint32_t*>(p) = out;
            } else if (dst.mDepth == 24) {
                for (int k = 0; k < 3; ++k)
                    p[k] = static_cast<uint8_t>(std::clamp(value(acc[k + 1]), 0, 255));
            } else {
                // The threshold repeats every four pixels both ways and decides which way a value
                // between two five-bit levels goes: 100 scales to 3200, or 12.5 levels, so a
                // threshold of 0 gives 12 and one of 128 gives 13.
                const int t = int(gPB_QDitherMatrix[y & 3][x & 3]);
                const int shifts[3] = {grshift16, ggshift16, gbshift16};
                uint32_t out = 0;
                for (int k = 0; k < 3; ++k) {
                    const int32_t c = value(acc[k + 1]);
                    // White scales to 8160, just under 32 levels, so a threshold of 32 or more
                    // would carry it to 32 and spill into the next field without the clamp.
                    const int32_t field = std::clamp((t + (c > 255 ? 8160 : 32 * std::max(c, 0))) >> 8, 0, 31);
                    out |= uint32_t(field) << shifts[k];
                }
                *reinterpret_cast<uint16_t*>(p) = static_cast<uint16_t>(out);
            }
        }
    }
    if (direct)
        return 1;
    // From here the drawing must be ended once it has begun, so the blit's result is kept until
    // after EndPlatformDrawing.
    const CPB_PixelBucket* target = BeginPlatformDrawing();
    if (!target)
        return 0;
    accumOffscreen->SetBlitType(CPB_Offscreen::kBlitScaled);
    const bool drawn = accumOffscreen->Blit(target, &area, &area);
    EndPlatformDrawing();
    return drawn;
}

// Passes beyond the table repeat its last entry and negative ones use the first, which is the
// centre.
CPB_Point3d CPB_Context3d::GetBestOffset(int pass) const {
    if (accumType == kAccumSpread) {
        const size_t i = size_t(std::clamp(pass, 0, int(bestcand3().size()) - 1));
        return {bestcand3()[i].x, bestcandOrig()[i].y, 0};
    }
    const size_t i = size_t(std::clamp(pass, 0, int(bestcand().size()) - 1));
    // Gaussian passes spread wider: a reach of 0.87 becomes about 1.63. GetBestWeight measures
    // this scaled offset, so the two must change together.
    const float k = accumType == kAccumGaussian ? 1.875f : 1.0f;
    return {bestcand()[i].x * k, bestcand()[i].y * k, 0};
}

float CPB_Context3d::GetBestWeight(int pass) const {
    if (accumType != kAccumGaussian)
        return 1;
    const CPB_Point3d o = GetBestOffset(pass);
    const float r = std::sqrt(o.x * o.x + o.y * o.y) / 0.75f;
    // The weight falls off with distance from the centre: pass 0 gets about 0.798 and pass 1, some
    // 0.69 away, about 0.149. The weights need not add up to 1, as Accum keeps their sum for the
    // final division.
    return std::exp(-2 * r * r) * 0.7978845447087116f;
}

// Shadow buffer.

uint8_t CPB_Context3d::AllocShadowBuffer() {
    const uint64_t pixels = uint64_t(std::max(Width(), 0)) * uint64_t(std::abs(Height()));
    // Each pixel takes two 32-bit values, and the limit keeps the total bytes within a signed
    // 32-bit integer. On failure an existing description is left untouched, so AttachHeldBucket
    // frees the buffer itself.
    if (pixels == 0 || pixels * 2 > uint64_t(INT32_MAX) / 4 ||
        !shadowStorage.SetCount(static_cast<int32_t>(pixels * 2)))
        return 0;
    if (!shadowBucket)
        shadowBucket = std::make_unique<CPB_PixelBucket>();
    CPB_PixelBucket& s = *shadowBucket;
    s = {};
    // Filled in again on every call, because the storage may have moved when its count was set.
    s.mBaseAddr = reinterpret_cast<uint8_t*>(shadowStorage.Data());
    s.mRowBytes = Width() * 8;
    s.mWidth = Width();
    s.mHeight = std::abs(Height());
    s.mDepth = s.mPixelBits = 64;
    s.mPixelBytes = 8;
    // Rows run bottom-up: at 4x3 a row is 32 bytes, row 0 starts 64 bytes after the base and each
    // next row lies 32 bytes lower.
    s.mRow0 = s.mBaseAddr + ptrdiff_t{s.mHeight - 1} * s.mRowBytes;
    s.mRowStride = -s.mRowBytes;
    s.mValid = true;
    pickScanner->mShadowBuffer = shadowBucket.get();
    return 1;
}

uint8_t CPB_Context3d::ClearShadowBuffer() {
    // Allocates first, so the buffer has the current size before it is zeroed and no separate
    // AllocShadowBuffer call is needed.
    if (!AllocShadowBuffer() || shadowStorage.Count() == 0)
        return 0;
    std::fill_n(shadowStorage.Data(), shadowStorage.Count(), 0);
    return 1;
}

void CPB_Context3d::FreeShadowBuffer() {
    // The scanner holds a plain pointer to the bucket, so it is unhooked before the bucket is
    // destroyed.
    pickScanner->mShadowBuffer = nullptr;
    shadowStorage.Free();
    shadowBucket.reset();
}
