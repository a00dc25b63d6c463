#pragma once

#include <cstdint>

#include "media/support/pb_memory.h"
#include "raster3d/pb_bucket.h"

/// A per-pixel combine procedure: the new pixel `src` with the one already in the bucket, `dst`, as 0xAARRGGBB.
using PB_ChopProc = uint32_t (*)(uint32_t src, uint32_t dst);

/// Effects on pixel buckets: fills, inversion, scrolling, blur and blits. Make one on the stack, set what the
/// operation needs and call it. It owns no pixels and no table.
class CPB_PixelFX : public CPB_BaseObject {
public:
    /// The blur's scratch line and the passes it runs. A caller's table belongs to the caller.
    struct SGaussTable {
        int32_t mAllocated = 0;
        int32_t mMaxRadius = 0;
        int32_t mRadiusX = 0;
        int32_t mRadiusY = 0;
        int32_t mScratchBytes = 0;
        uint64_t* mScratch = nullptr;  ///< One element a pixel: four 16-bit lanes.
        bool mHorizontal = false;
        bool mVertical = false;
    };

    static constexpr CPB_Rect kNoClip{-32768, -32768, 32767, 32767};

    CPB_PixelFX() = default;

    void SetChopProc(PB_ChopProc proc) { mChopProc = proc; }

    /// The weight of a source under `transparency`: 256 - int(transparency * 256), from 256 (opaque) down to 0
    /// (nothing drawn); kBadWeight for a transparency that is not a number or lies outside 0..1, which draws
    /// nothing and fails.
    static int WeightOf(float transparency);
    static constexpr int kBadWeight = -1;

    // Fills: a null rectangle is the whole bucket; a given one is first cut to mClipRect.
    bool BucketFillRect(CPB_PixelBucket* bucket, const CPB_Rect* rect, uint32_t colour);
    bool BucketFillColorRect(CPB_PixelBucket* bucket, const CPB_Rect* rect, uint32_t colour);
    bool BucketFillAlphaRect(CPB_PixelBucket* bucket, const CPB_Rect* rect, uint32_t colour);
    static bool BucketFillRectAlphaOrColor(CPB_PixelBucket* bucket, const CPB_Rect* rect, uint32_t colour,
                                           bool colorPart, bool alphaPart, float transparency, PB_ChopProc proc);
    bool BucketInvertRect(CPB_PixelBucket* bucket, const CPB_Rect* rect, bool color, bool alpha);
    /// Moves the pixels inside the rectangle by (dx, dy); what would leave it is cut off, the vacated part stays.
    bool BucketScrollRect(CPB_PixelBucket* bucket, const CPB_Rect* rect, int dx, int dy);

    // Blur by [1 2 1] passes at halving strides. Without a table a temporary one is made; with one, the radius is
    // limited to its mMaxRadius and its line must hold the longer side of the rectangle.
    bool BucketGauss8(CPB_PixelBucket* bucket, const CPB_Rect* rect, float radius, SGaussTable* table = nullptr);
    bool BucketGauss32(CPB_PixelBucket* bucket, const CPB_Rect* rect, float radius, SGaussTable* table = nullptr);
    static bool AllocGaussTable(SGaussTable* table, float radius, int width, int height);
    static bool ComputeGaussTable(SGaussTable* table, float radius, bool horizontal, bool vertical);
    static void DestroyGaussTable(SGaussTable* table);

    // Blits. Null rectangles are whole buckets; the destination is cut to mClipRect.
    bool BucketBlit(CPB_PixelBucket* dst, const CPB_Rect* dstRect, const CPB_PixelBucket* src, const CPB_Rect* srcRect,
                    bool smooth, bool useSrcAlpha);
    // The 32-bit workers take rectangles already clipped to their buckets.
    bool BucketBlitEqualRect32(CPB_PixelBucket* dst, const CPB_Rect& dstRect, const CPB_PixelBucket* src,
                               const CPB_Rect& srcRect, int weight, bool useSrcAlpha, PB_ChopProc proc);
    bool BucketBlitNotEqualRect32(CPB_PixelBucket* dst, const CPB_Rect& dstRect, const CPB_PixelBucket* src,
                                  const CPB_Rect& srcRect, int weight, bool useSrcAlpha, PB_ChopProc proc);
    bool BucketBlitSampledRect32(CPB_PixelBucket* dst, const CPB_Rect& dstRect, const CPB_PixelBucket* src,
                                 const CPB_Rect& srcRect, int weight, bool useSrcAlpha, PB_ChopProc proc);
    bool BucketBlitResize32(CPB_PixelBucket* dst, const CPB_Rect& dstRect, const CPB_PixelBucket* src,
                            const CPB_Rect& srcRect);
    bool BucketBlit32FromGray8(CPB_PixelBucket* dst32, const CPB_Rect* dstRect, const CPB_PixelBucket* src8,
                               const CPB_Rect* srcRect, uint32_t colour);
    bool BucketBlit32FromGray8WNoResample(CPB_PixelBucket* dst32, const CPB_Point* at, const CPB_PixelBucket* src8,
                                          const CPB_Rect* srcRect, uint32_t colour);
    bool BucketBlit8FromGray8(CPB_PixelBucket* dst8, const CPB_Rect* dstRect, const CPB_PixelBucket* src8,
                              const CPB_Rect* srcRect, uint32_t value);
    bool BucketBlitExtractAlpha8From32(CPB_PixelBucket* dst8, const CPB_Rect* dstRect, const CPB_PixelBucket* src32,
                                       const CPB_Rect* srcRect);
    bool BucketBlitExtractAlpha8From32WNoResample(CPB_PixelBucket* dst8, const CPB_Point* at,
                                                  const CPB_PixelBucket* src32, const CPB_Rect* srcRect);
    /// Grey by (B + G + 2R) / 4 of equal-size buckets.
    static bool BucketBlit32To8(CPB_PixelBucket& dst8, const CPB_PixelBucket& src32);

    // One row: each destination pixel blended toward its source by the source's alpha (or table[alpha]).
    static void DrawScanLineWithAlpha(const uint32_t* src, uint32_t* dst, unsigned count);
    static void DrawScanLineWithAlphaTransparent(const uint32_t* src, uint32_t* dst, unsigned count, const int* table);
    /// Bilinear samples of two rows from 16.16 position x0 by `step`, blended over dst by their alpha.
    static void LinearBlendScanLineWithAlpha(uint32_t* dst, const uint32_t* rowA, const uint32_t* rowB, int x0,
                                             int width, int count, int fy, int step);

    static bool CompatiblePixelBuckets(const CPB_PixelBucket* a, const CPB_PixelBucket* b);
    static bool EqualBuckets(const CPB_PixelBucket* a, const CPB_PixelBucket* b);
    /// Mirrors rect vertically in a bottom-up bucket.
    static void FlipBlitRect(const CPB_PixelBucket* bucket, CPB_Rect* rect);

    CPB_Rect mSrcRect = kNoClip;
    CPB_Rect mDstRect = kNoClip;
    CPB_Rect mClipRect = kNoClip;
    bool mWrapEdges = false;  ///< The blur treats the picture as tiled.
    PB_ChopProc mChopProc = nullptr;
    float mTransparency = 0;  ///< 0 is opaque, 1 invisible; sources weigh WeightOf(mTransparency).

private:
    bool Gauss(CPB_PixelBucket* bucket, const CPB_Rect* rect, float radius, SGaussTable* table, int depth);
    /// WeightOf(mTransparency).
    int Weight() const { return WeightOf(mTransparency); }
};

/// Halves src into dst by 2 x 2 box averages; both of depth 8, 16 (5-5-5) or 32.
bool PB_2XDownSample(const CPB_PixelBucket* src, CPB_PixelBucket* dst);

// The combine procedures.
uint32_t PBX_ChopInvert(uint32_t src, uint32_t dst);
uint32_t PBX_ChopInvertColor(uint32_t src, uint32_t dst);
uint32_t PBX_ChopInvertAlpha(uint32_t src, uint32_t dst);
uint32_t PBX_ChopAdd(uint32_t src, uint32_t dst);
uint32_t PBX_ChopSubtract(uint32_t src, uint32_t dst);
uint32_t PBX_ChopMultiply(uint32_t src, uint32_t dst);
uint32_t PBX_ChopScreen(uint32_t src, uint32_t dst);
uint32_t PBX_ChopAlphaOnly(uint32_t src, uint32_t dst);
uint32_t PBX_ChopColorOnly(uint32_t src, uint32_t dst);
uint32_t PBX_ChopGrey(uint32_t src, uint32_t dst);
