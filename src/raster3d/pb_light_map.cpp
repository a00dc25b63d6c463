/*
 * Builds and owns the lights of a lit-sphere picture and turns their settings into integers, so
 * that LitPixel can shade without floating point. SetLight stores a direction scaled to 1024 and
 * SetSpec a byte table. Lights enter mLights through the constructor or Append and leave through
 * DeleteAllLights, which the destructor and CopyLightMap also call. PBX_ChopIntensity is the
 * per-pixel blend that IntensityBlend installs.
 */
#include "raster3d/pb_light_map.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "raster3d/pb_fixed.h"

namespace {

struct SDefaultLight {
    int r, g, b;
    CPB_Point3d track;
    float breadth, intensity;
};

// These colours are used as they stand, without the clamp scaling of AddLight.
constexpr SDefaultLight kDefaultLights[] = {
    {96, 96, 109, {-0.7f, 0.3f, 1.0f}, 4.0f / 7, 0.0375f}, {24, 24, 24, {0.4f, 0.1f, 1.0f}, 3.0f / 7, 0.05f},
    {6, 6, 6, {0.4f, -0.5f, 1.0f}, 6.0f / 7, 0.05f},       {72, 72, 72, {0.0f, 0.0f, 1.0f}, 5.0f / 7, 0.0025f},
    {32, 32, 26, {0.8f, -0.1f, 1.0f}, 5.0f / 7, 0.0325f},
};

}  // namespace

void CPB_LightMap_Light::SetColor(int r, int g, int b) {
    mRed = r;
    mGreen = g;
    mBlue = b;
}

void CPB_LightMap_Light::SetLight(const CPB_Point3d& p) {
    mTrackLight = p;
    const float d = p.x * p.x + p.y * p.y;
    float e = static_cast<float>(1.0 - std::sqrt(static_cast<double>(d)));
    // Only the sign of p.z counts; the height comes from the radius. For (0.5, 0) with z positive,
    // e is 0.5 and g about 1.414, giving the direction (724, 0, 724). The sum d + e * e is at
    // least 0.5, so the division is never by zero.
    if (p.z < 0)
        e = -e;
    const float g = 1.0f / std::sqrt(d + e * e);
    mLx = PB_FloatToFixed(p.x * g * 1024);
    mLy = PB_FloatToFixed(p.y * g * 1024);
    mLz = PB_FloatToFixed(g * e * 1024);
}

void CPB_LightMap_Light::SetSpec(float breadth, float intensity) {
    mC = breadth;
    mI = intensity;
    // t / (k - k t + t) is a power-like curve, sharper for a larger k.
    const float k = (1 - breadth) * 35;
    for (int j = 0; j < kSpecEntries; ++j) {
        const float t = j * (1.0f / 2048);
        // At t = 1 the fraction is 4 * intensity whatever the breadth, so an intensity of 0.05
        // peaks near 51 and 0.25 reaches the full 255.
        const float v = ((t * (4 * intensity)) / (k + t - k * t)) * 255;
        // 0 / 0 (the first entry at breadth 1) and anything below 0 count as 0.
        mSpecTable[j] = !(v > 0) ? 0 : v >= 255 ? 255 : static_cast<uint8_t>(v);
    }
}

unsigned CPB_LightMap_Light::Color() const {
    // Nothing is masked here, so a channel outside 0 to 255 would spill into its neighbours.
    return (static_cast<unsigned>(mRed) << 16) | (static_cast<unsigned>(mGreen) << 8) | static_cast<unsigned>(mBlue);
}

void CPB_LightMap_Light::CopyLightData(const IPB_LightMap_Light& src) {
    mTrackLight = src.GetTrackLight();
    mRed = src.LightRed();
    mGreen = src.LightGreen();
    mBlue = src.LightBlue();
    mC = src.GetC();
    mI = src.GetI();
    mLx = src.Lx();
    mLy = src.Ly();
    mLz = src.Lz();
    std::copy_n(src.SpecTable(), kSpecEntries, mSpecTable);
}

CPB_LightMap::CPB_LightMap() {
    constexpr int kCount = static_cast<int>(std::size(kDefaultLights));
    if (!mLights.SetCount(kCount))
        return;
    for (int i = 0; i < kCount; ++i)
        mLights[i] = new CPB_LightMap_Light;
    for (int i = 0; i < kCount; ++i) {
        if (!mLights[i])
            continue;  // out of memory: the map has fewer lights
        const SDefaultLight& d = kDefaultLights[i];
        mLights[i]->SetColor(d.r, d.g, d.b);
        mLights[i]->SetLight(d.track);
        mLights[i]->SetSpec(d.breadth, d.intensity);
    }
    // Slots of lights that could not be made are dropped, so that every slot holds a light.
    int32_t kept = 0;
    // LitPixel dereferences slots without a null check. As kept never passes i, moving lights down
    // overwrites only slots already read.
    for (int i = 0; i < kCount; ++i)
        if (mLights[i])
            mLights[kept++] = mLights[i];
    // Cuts off the stale tail, whose pointers may repeat lights moved down and would be released
    // twice.
    mLights.SetCount(kept);
}

CPB_LightMap::~CPB_LightMap() {
    DeleteAllLights();
    mLights.Free();
}

bool CPB_LightMap::Release() {
    delete this;
    return true;
}

CPB_Rect CPB_LightMap::GetRect(int cx, int cy) const {
    const int32_t h = mSize >> 1;
    return {cx - h, cy - h, cx + h, cy + h};
}

bool CPB_LightMap::DeleteAllLights() {
    for (int32_t i = mLights.Count() - 1; i >= 0; --i) {
        if (mLights[i])
            mLights[i]->Release();
        mLights[i] = nullptr;
    }
    return mLights.SetCount(0);
}

// Takes ownership even on failure, so a caller must not use the light after a false result.
bool CPB_LightMap::Append(IPB_LightMap_Light* light) {
    if (!light)
        return false;
    if (mLights.Add(light))
        return true;
    light->Release();
    return false;
}

bool CPB_LightMap::AddLight(unsigned rgb, CPB_Point3d p, float breadth, float intensity) {
    auto* light = new CPB_LightMap_Light;
    if (!light)
        return false;
    const unsigned clamp = static_cast<unsigned>(mClampDiffuse);
    // With the default clamp of 127, a channel of 255 becomes 126.
    light->SetColor(static_cast<int>((clamp * ((rgb >> 16) & 0xFF)) >> 8),
                    static_cast<int>((clamp * ((rgb >> 8) & 0xFF)) >> 8),
                    static_cast<int>((clamp * (rgb & 0xFF)) >> 8));
    light->SetLight(p);
    light->SetSpec(breadth, intensity);
    return Append(light);
}

void CPB_LightMap::CopyLightMap(const IPB_LightMap& src, unsigned char onlyLit) {
    mBlur = src.GetBlur();
    // The picture is shared, not copied, and the map never frees it.
    mBlendBucket = src.GetBlendBucket();
    mLoopCoeff = src.GetLoopCoeff();
    mClampDiffuse = src.GetClampDiffuse();
    mForceLowBlack = src.GetForceLowBlack();
    mNumDiffuseColors = src.GetNumDiffuseColors();
    mNumSpecularColors = src.GetNumSpecularColors();
    SetSize(src.GetSize());
    // Empties this map before src's list is read, so src must be another map.
    DeleteAllLights();
    const CPB_Array<IPB_LightMap_Light*>* lights = src.GetLightsArr();
    if (!lights)
        return;
    for (int32_t i = 0; i < lights->Count(); ++i) {
        const IPB_LightMap_Light* from = (*lights)[i];
        if (!from || (onlyLit && !from->IsLightOn()))
            continue;
        auto* light = new CPB_LightMap_Light;
        // Copying directly keeps colours that AddLight would scale a second time.
        if (light)
            light->CopyLightData(*from);
        Append(light);
    }
}

uint32_t PBX_ChopIntensity(uint32_t src, uint32_t dst) {
    if ((src & 0x00FFFFFF) == 0)
        return dst;
    uint32_t out = src & 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t a = (src >> shift) & 0xFF, b = (dst >> shift) & 0xFF;
        // Two channels of 128 give 192. Two of 255 give 256, which the cap keeps from carrying
        // into the next channel.
        out |= std::min<uint32_t>(a + b - ((a * b) >> 8), 255) << shift;
    }
    return out;
}
