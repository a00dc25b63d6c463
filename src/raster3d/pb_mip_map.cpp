#include "raster3d/pb_mip_map.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "raster3d/pb_scanner_gouraud.h"

namespace {

int32_t Halve(int32_t side) {
    return std::max(2, side >> 1);
}

/// Channel by channel box average of 2 x 2 source pixels into `to`; a source side of 1 repeats its pixel, and an
/// odd last column or row is reached through the clamp.
void DownSample(const CPB_PixelBucket& from, const CPB_PixelBucket& to) {
    const int bytes = from.mPixelBytes;
    for (int32_t y = 0; y < to.mHeight; ++y) {
        const int32_t y0 = std::min(2 * y, from.mHeight - 1), y1 = std::min(2 * y + 1, from.mHeight - 1);
        for (int32_t x = 0; x < to.mWidth; ++x) {
            const int32_t x0 = std::min(2 * x, from.mWidth - 1), x1 = std::min(2 * x + 1, from.mWidth - 1);
            const uint8_t* taps[4] = {from.PixelPtr(x0, y0), from.PixelPtr(x1, y0), from.PixelPtr(x0, y1),
                                      from.PixelPtr(x1, y1)};
            uint8_t* out = to.PixelPtr(x, y);
            if (from.mDepth == 16) {
                uint16_t v[4];
                for (int i = 0; i < 4; ++i)
                    std::memcpy(&v[i], taps[i], 2);
                // Five-bit fields; the top bit is averaged as a field of its own.
                uint32_t result = 0;
                for (const uint32_t mask : {0x1Fu, 0x3E0u, 0x7C00u, 0x8000u}) {
                    const uint32_t sum = (v[0] & mask) + (v[1] & mask) + (v[2] & mask) + (v[3] & mask);
                    result |= (sum >> 2) & mask;
                }
                const uint16_t r16 = static_cast<uint16_t>(result);
                std::memcpy(out, &r16, 2);
            } else {
                for (int c = 0; c < bytes; ++c)
                    out[c] = static_cast<uint8_t>((taps[0][c] + taps[1][c] + taps[2][c] + taps[3][c]) >> 2);
            }
        }
    }
}

}  // namespace

int PB_FloatExponent(float v) {
    return static_cast<int>((std::bit_cast<uint32_t>(v) >> 23) & 0xFF) - 127;
}

CPB_MipMap::CPB_MipMap(const CPB_PixelBucket* source) {
    if (source)
        Init(source);
}

CPB_MipMap::CPB_MipMap(std::unique_ptr<CPB_Offscreen> source) {
    if (source) {
        Init(&source->Bucket());
        mOwnedOffscreen = std::move(source);
    }
}

void CPB_MipMap::Init(const CPB_PixelBucket* source) {
    mValid = false;
    mLevels.clear();
    mBase = *source;
    mCurrent = &mBase;
    mLevel = 0;
    if (!mBase.mValid || mBase.mWidth < 1 || mBase.mHeight < 1)
        return;
    const int32_t largest = std::max(mBase.mWidth, mBase.mHeight);
    const int count = largest >= 2 ? std::max(0, PB_FloatExponent(static_cast<float>(largest - 1))) : 0;
    mWidthF = static_cast<float>(mBase.mWidth);
    mHeightF = static_cast<float>(mBase.mHeight);
    int32_t w = mBase.mWidth, h = mBase.mHeight;
    for (int k = 1; k <= count; ++k) {
        w = Halve(w);
        h = Halve(h);
        SLevel level;
        level.pixels = std::make_unique<CPB_Offscreen>(w, h, mBase.mDepth == 16 ? 32 : mBase.mDepth);
        if (!level.pixels->Valid() || (mBase.mDepth != 8 && mBase.mDepth != 16 && mBase.mDepth != 32)) {
            mLevels.clear();
            return;
        }
        const CPB_PixelBucket& own = level.pixels->Bucket();
        PB_DescribeBucket(&level.bucket, own.mBaseAddr, own.mRowBytes, w, h, mBase.mDepth, mBase.mDepth,
                          mBase.mDepth / 8, true, mBase.mPixelFormat);
        mLevels.push_back(std::move(level));
    }
    mValid = true;
    ComputeMips();
    mMipBias = 1;
}

void CPB_MipMap::ComputeMips(const CPB_PixelBucket* newBase) {
    if (!mValid)
        return;
    if (newBase && newBase->mWidth == mBase.mWidth && newBase->mHeight == mBase.mHeight &&
        newBase->mDepth == mBase.mDepth)
        mBase = *newBase;
    for (int k = 1; k <= LevelCount(); ++k)
        DownSample(Level(k - 1), Level(k));
}

void CPB_MipMap::PickMip(int index) {
    mLevel = std::clamp(index, 0, LevelCount());
    mCurrent = &Level(mLevel);
}

int32_t CPB_MipMap::MaskU(int index) const {
    const int level = std::clamp(index, 0, LevelCount());
    return std::min(static_cast<int32_t>(static_cast<uint32_t>(mBase.mWidth - 1) >> level), Level(level).mWidth - 1);
}

int32_t CPB_MipMap::MaskV(int index) const {
    const int level = std::clamp(index, 0, LevelCount());
    return std::min(static_cast<int32_t>(static_cast<uint32_t>(mBase.mHeight - 1) >> level), Level(level).mHeight - 1);
}

namespace {

/// A polygon's footprint: the longer of the steps that one pixel across and one line down take in the texture, in
/// level-0 texels (the gradients are in 256 texels a unit). Under perspective the gradients are those of u z and v z,
/// so the true ones of u and v are taken at the polygon's centroid.
float TexelFootprint(const CPB_ScannerGouraud& s, float scaleU, float scaleV) {
    float dudx = s.mDuDxF, dudy = s.mDuDyF, dvdx = s.mDvDxF, dvdy = s.mDvDyF;
    if (s.mPerspective) {
        const float x = s.mMipAtX, y = s.mMipAtY;
        const float z = s.mZ0F + s.mDzDxF * x + s.mDzDyF * y;
        if (!(z > 0))
            return 0;
        const float u = (s.mU0F + s.mDuDxF * x + s.mDuDyF * y) / z, v = (s.mV0F + s.mDvDxF * x + s.mDvDyF * y) / z;
        dudx = (dudx - u * s.mDzDxF) / z;
        dudy = (dudy - u * s.mDzDyF) / z;
        dvdx = (dvdx - v * s.mDzDxF) / z;
        dvdy = (dvdy - v * s.mDzDyF) / z;
    }
    dudx *= scaleU, dudy *= scaleU, dvdx *= scaleV, dvdy *= scaleV;
    const float across = std::sqrt(dudx * dudx + dvdx * dvdx), down = std::sqrt(dudy * dudy + dvdy * dvdy);
    return 256 * std::max(across, down);
}

/// The nearest level to log2 of the footprint, halves rounding to the finer level; 0 for a footprint of a texel or
/// less, and for one that is not a number.
int NearestLevel(float footprint) {
    constexpr float kSqrt2 = 1.41421356f;
    const float scaled = footprint * kSqrt2;
    return scaled >= 2 && scaled < 1e30f ? PB_FloatExponent(scaled) : scaled >= 1e30f ? 127 : 0;
}

}  // namespace

void SelectMIP(CPB_ScannerGouraud* s) {
    CPB_MipMap* m = s->mMipMap;
    if (!m)
        return;
    const float footprint = TexelFootprint(*s, 1, 1) * m->mMipBias;
    m->PickMip(NearestLevel(footprint));
    const int level = m->mLevel;
    s->mTexture = m->mCurrent;
    // The level's own side bounds the mask, for sides that are not powers of two.
    s->mTexMaskU =
        std::min(static_cast<int32_t>(static_cast<uint32_t>(s->mTexMaskU0) >> level), m->mCurrent->mWidth - 1);
    s->mTexMaskV =
        std::min(static_cast<int32_t>(static_cast<uint32_t>(s->mTexMaskV0) >> level), m->mCurrent->mHeight - 1);
    s->mMipLevel = level;
    if (CPB_MipMap* second = s->mMipMap2) {
        // The second texture's footprint in its own texels: the gradients are in the first texture's.
        const float scaleU = m->mWidthF > 0 ? second->mWidthF / m->mWidthF : 1;
        const float scaleV = m->mHeightF > 0 ? second->mHeightF / m->mHeightF : 1;
        second->PickMip(NearestLevel(TexelFootprint(*s, scaleU, scaleV) * m->mMipBias));
        s->mTexture2 = second->mCurrent;
    }
}

int PB_SelectLineMip(const CPB_MipMap& map, int32_t du, int32_t dv, float slope) {
    // The steps are level-0 texels with 17 fraction bits for a pixel along the major axis; a pixel of the line's own
    // length is 1 / sqrt(1 + slope^2) of such a step.
    constexpr float kTexel = 1.0f / 131072.0f;
    const float u = static_cast<float>(du) * kTexel, v = static_cast<float>(dv) * kTexel;
    const float along = std::sqrt((u * u + v * v) / (1 + slope * slope));
    return std::clamp(NearestLevel(along * map.mMipBias), 0, map.LevelCount());
}
