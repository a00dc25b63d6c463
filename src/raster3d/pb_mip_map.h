#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "media/support/pb_offscreen.h"
#include "raster3d/pb_bucket.h"

class CPB_ScannerGouraud;

/// A texture and its chain of halved copies, with the pick of the copy that suits a footprint. Level 0 describes
/// the source's own pixels; levels 1 to n are owned, each half the one above but never narrower or shorter than
/// 2, and filled wholly from it (a side that cannot halve repeats its last row or column).
class CPB_MipMap {
public:
    /// Empty, or built from the source.
    explicit CPB_MipMap(const CPB_PixelBucket* source = nullptr);
    /// Built from the offscreen, which the map then owns.
    explicit CPB_MipMap(std::unique_ptr<CPB_Offscreen> source);
    CPB_MipMap(const CPB_MipMap&) = delete;
    CPB_MipMap& operator=(const CPB_MipMap&) = delete;

    /// Describes the source as level 0 and makes and fills the levels; the map stays invalid when a level cannot be
    /// allocated.
    void Init(const CPB_PixelBucket* source);
    /// Refills every level from the one above; with a new base of the same size, from that.
    void ComputeMips(const CPB_PixelBucket* newBase = nullptr);
    /// Picks a level, clamped to 0..LevelCount().
    void PickMip(int index);

    bool Valid() const { return mValid; }
    int LevelCount() const { return static_cast<int>(mLevels.size()); }
    /// Level 0 is the base.
    const CPB_PixelBucket& Level(int index) const { return index <= 0 ? mBase : mLevels[index - 1].bucket; }
    /// The coordinate mask of a level: the base's mask shifted, but never beyond the level's own side.
    int32_t MaskU(int index) const;
    int32_t MaskV(int index) const;

    bool mValid = false;
    int32_t mLevel = 0;  ///< the picked level
    const CPB_PixelBucket* mCurrent = nullptr;
    float mWidthF = 0, mHeightF = 0;
    CPB_PixelBucket mBase;
    float mMipBias = 1;  ///< scales the footprint of polygons and lines alike

private:
    struct SLevel {
        std::unique_ptr<CPB_Offscreen> pixels;
        CPB_PixelBucket bucket;  ///< at the base's depth, over the offscreen's memory
    };
    std::unique_ptr<CPB_Offscreen> mOwnedOffscreen;
    std::vector<SLevel> mLevels;
};

/// floor(log2 v) from v's exponent bits: -127 for 0, and what the bits say for others.
int PB_FloatExponent(float v);

/// Picks the polygon's level as GL does: the level nearest to log2 of the longest texel footprint of a pixel, measured
/// at the polygon's centroid (`mMipAtX`, `mMipAtY`), and points the scanner's texture, masks and level at it; the
/// second texture gets the level of its own footprint in its own map.
void SelectMIP(CPB_ScannerGouraud* scanner);

/// A line's level as GL picks it: the level nearest to log2 of the texels that one pixel of the line's length
/// steps, from the texture steps per pixel along the major axis (level-0 texels, 17 fraction bits) and the line's
/// slope (minor over major), clamped to the map's levels.
int PB_SelectLineMip(const CPB_MipMap& map, int32_t du, int32_t dv, float slope);
