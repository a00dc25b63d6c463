#pragma once

#include <cstdint>
#include <memory>

#include "raster3d/pb_bucket.h"

class CPB_Context3d;
class CPB_Matrix3d;

/// The value of a light-cache entry that has not been lit since the last vertex transform.
inline constexpr float kPB_NotLit = -88.0f;
/// Lit colour channels stay within these (5/256 and 247/256), intensities within kPB_IntensityMin and kPB_LitMax.
inline constexpr float kPB_LitMin = 0.01953125f;
inline constexpr float kPB_LitMax = 0.96484375f;
inline constexpr float kPB_IntensityMin = 0.0078125f;

/// An integer colour, each channel 0 to 255.
struct CPB_Color3d {
    int32_t red = 0, green = 0, blue = 0;
};

/// One light of a 3D context, in object space until TransformLight brings its direction and position into eye space.
struct CPB_Light3d {
    enum EType : int32_t { kDirectional = 0, kDirectional2 = 1, kPoint = 2, kSpot = 3 };
    enum EAttenuation : int32_t { kInverse = 0, kInverseSquare = 1, kNone = 2, kLinearRange = 3 };

    uint8_t off = 0;
    int32_t type = kDirectional;
    CPB_Point3d direction;
    CPB_Point3d eyeDirection;
    int32_t fixedPoint[9] = {};  ///< 256 x the eye direction, diffuse and specular, rounded
    CPB_Point3d diffuse;
    CPB_Point3d specular;
    CPB_Point3d position;
    CPB_Point3d eyePosition;
    int32_t attenuation = kInverse;
    float invNear = 1, invFar = 0.5f, nearDistance = 1, farDistance = 2, invDistanceRange = 1;
    float spotStart = 0.5f, spotEnd = 0.8f, invSpotRange = 1 / (0.8f - 0.5f);

    /// Type 0, direction (1, 1, -1) as given, diffuse 0.9, specular 0.7, the default distances and spot range.
    void SetDefault();
    /// Eye direction (a zero direction stays zero and lights nothing), eye position, fixed-point copies.
    void TransformLight(const CPB_Matrix3d& m);
    /// The vector from `point` to the light, the attenuation, and the reciprocal distance (the result).
    float EvaluateSpotVector(CPB_Point3d& toLight, float& att, const CPB_Point3d& point) const;
};

/// The colour ramps of one material colour for the intensity spans: black to the colour over the first 256
/// entries, the colour toward white over the second 256.
struct CPB_MaterialTable {
    int32_t red = 0, green = 0, blue = 0;
    uint32_t packed = 0;  ///< 0x00RRGGBB
    uint32_t ramp32[512] = {};
    uint16_t ramp16[512] = {};  ///< packed with the 16-bit layout current when the table was made
    std::unique_ptr<CPB_MaterialTable> next;

    void GenerateColorTable(uint32_t start, uint32_t colour, uint32_t highlight);
};

/// The material tables of a context, one per distinct 8-bit colour, kept until PurgeTable.
class CPB_MaterialList {
public:
    static constexpr int kBuckets = 2048;

    CPB_MaterialList();
    ~CPB_MaterialList();
    CPB_MaterialList(const CPB_MaterialList&) = delete;
    CPB_MaterialList& operator=(const CPB_MaterialList&) = delete;

    /// The table of a colour, its channels clamped to 0..1; made when missing. Null only without memory.
    CPB_MaterialTable* FindMaterialTable(const CPB_Point3d* colour);
    void PurgeTable();

private:
    std::unique_ptr<CPB_MaterialTable> buckets[kBuckets];
    CPB_MaterialTable* lastTable = nullptr;
    CPB_Point3d lastColour;  ///< the colour of the last lookup, compared whole
};

/// The pixel word of a float colour for a bucket depth (8, 16 in the current 16-bit layout, 32); 0 for others.
uint32_t PB_TranslateColor(int depth, const CPB_Point3d& colour);

/// The lighting procedures a light-cache mode selects: colour lighting into the lit colours at the normal slots,
/// intensity lighting into the light cache. Null indices mean 0 .. n - 1.
using PB_ColorLightProc = void (*)(CPB_Context3d* context, const uint32_t* indices, uint32_t n,
                                   const CPB_Point3d* colour);
using PB_IntensityLightProc = void (*)(CPB_Context3d* context, const uint32_t* indices, uint32_t n);

void PB_LightVerticesAlways(CPB_Context3d*, const uint32_t*, uint32_t, const CPB_Point3d*);
void PB_LightVerticesVertex(CPB_Context3d*, const uint32_t*, uint32_t, const CPB_Point3d*);
void PB_LightVerticesStrict(CPB_Context3d*, const uint32_t*, uint32_t, const CPB_Point3d*);
void PB_LightVerticesNone(CPB_Context3d*, const uint32_t*, uint32_t, const CPB_Point3d*);
void PB_LightVerticesNULL(CPB_Context3d*, const uint32_t*, uint32_t, const CPB_Point3d*);
void PB_LightVerticesAlwaysI(CPB_Context3d*, const uint32_t*, uint32_t);
void PB_LightVerticesVertexI(CPB_Context3d*, const uint32_t*, uint32_t);
void PB_LightVerticesNoneI(CPB_Context3d*, const uint32_t*, uint32_t);
void PB_LightVerticesNULLI(CPB_Context3d*, const uint32_t*, uint32_t);

/// 1 / sqrt(x), exactly; 0 for 0.
float PB_InvLength(float squaredLength);
