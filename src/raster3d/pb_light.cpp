/*
 * Computes vertex lighting in software and builds the colour ramps for materials. Setters fill in
 * the lights, TransformLight derives their eye fields, and SetLightCache picks the pair of
 * procedures that walk the corners. The lighting ones call a ColorLight overload per corner, which
 * adds up the lights and, for float colours, blends in fog. Results stay in litColors or
 * lightCache by normal slot, so a moved light shows only after TransformLight and, in the caching
 * modes, ClearLightCache.
 */
#include "raster3d/pb_light.h"

#include <algorithm>
#include <cmath>

#include "media/support/pb_numeric.h"
#include "raster3d/pb_context.h"
#include "raster3d/pb_fixed.h"

namespace {

float Dot(const CPB_Point3d& a, const CPB_Point3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
CPB_Point3d Scaled(const CPB_Point3d& p, float k) {
    return {p.x * k, p.y * k, p.z * k};
}
CPB_Point3d Normalized(const CPB_Point3d& p) {
    return Scaled(p, PB_InvLength(Dot(p, p)));
}
bool operator==(const CPB_Point3d& a, const CPB_Point3d& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
int32_t Rounded256(float v) {
    return PB_FloatToFixed(256.0f * v + 0.5f);
}
/// An 8-bit channel of a float: trunc(c 65536) >> 8, limited to 0..255.
int32_t ByteOf(float channel) {
    const int32_t x = PB_FloatToFixed(channel * 65536.0f);
    // Limited before the shift: 1.0 gives 65536 and becomes 255, while 0.5 gives 32768 and so 128.
    return x < 0 ? 0 : x > 65535 ? 255 : x >> 8;
}
/// A 16-bit pixel from three 5-bit values, in the current layout.
uint32_t Pack16(uint32_t r, uint32_t g, uint32_t b) {
    return (r << grshift16) | (g << ggshift16) | (b << gbshift16);
}

}  // namespace

// Takes the squared length, so 25 gives 0.2. Zero, negative and NaN give 0, which leaves a zero
// vector zero when it is normalised.
float PB_InvLength(float squaredLength) {
    return squaredLength > 0 ? 1.0f / std::sqrt(squaredLength) : 0.0f;
}

void CPB_Light3d::SetDefault() {
    type = kDirectional;
    direction = {1, 1, -1};
    diffuse = {0.9f, 0.9f, 0.9f};
    specular = {0.7f, 0.7f, 0.7f};
    attenuation = kInverse;
    // The inverses have to agree with the distances, as SetLightMinMax keeps them: 1 / 2 for far
    // and 1 / (2 - 1) for the range.
    invNear = 1, invFar = 0.5f, nearDistance = 1, farDistance = 2, invDistanceRange = 1;
    spotStart = 0.5f, spotEnd = 0.8f, invSpotRange = 1 / (0.8f - 0.5f);
}

// To be run again after a change of direction, position or matrix, because the sums read the eye
// fields. The direction goes in with 0, so that translation leaves it alone, the position with 1.
// Only point and spot lights get an eye position, so turning a directional light into one of these
// needs a new run too.
void CPB_Light3d::TransformLight(const CPB_Matrix3d& m) {
    eyeDirection = direction;
    m.TransformPoint(eyeDirection, 0);
    eyeDirection = Normalized(eyeDirection);
    if (type == kPoint || type == kSpot) {
        eyePosition = position;
        m.TransformPoint(eyePosition, 1);
    }
    const float values[9] = {eyeDirection.x, eyeDirection.y, eyeDirection.z, diffuse.x, diffuse.y,
                             diffuse.z,      specular.x,     specular.y,     specular.z};
    for (int i = 0; i < 9; ++i)
        fixedPoint[i] = Rounded256(values[i]);
}

// Returns one over the distance and leaves toLight unnormalised; the caller multiplies the two for
// the unit vector. Out of reach, both the result and att are 0.
float CPB_Light3d::EvaluateSpotVector(CPB_Point3d& toLight, float& att, const CPB_Point3d& point) const {
    toLight = {eyePosition.x - point.x, eyePosition.y - point.y, eyePosition.z - point.z};
    const float q = PB_InvLength(Dot(toLight, toLight));
    switch (attenuation) {
        case kInverseSquare: att = q * q; break;
        case kNone: att = 1; break;
        case kLinearRange:
            // Compared through inverses, so a larger q is nearer. With near 1 and far 2, a
            // distance of 1.5 gives (2 - 1.5) * 1 = 0.5, one of 0.5 gives 1 and one of 3 gives 0.
            if (invFar >= q) {
                att = 0;
                return 0;
            }
            att = q >= invNear ? 1 : (farDistance - 1 / q) * invDistanceRange;
            break;
        // Not capped, and neither is kInverseSquare: at a distance of 0.5 they give 2 and 4.
        default: att = q;
    }
    if (type == kSpot) {
        // The cosine between the light's direction and the line to the light. Both lead towards
        // the light, so the smaller spotStart is the outer edge and spotEnd the inner one.
        const float cs = Dot(eyeDirection, toLight) * q;
        if (cs < spotStart) {
            att = 0;
            return 0;
        }
        if (cs < spotEnd) {
            // With 0.5 and 0.8, a cosine of 0.65 gives t = 0.5 and a factor of 0.125.
            const float t = (cs - spotStart) * invSpotRange;
            att *= t * t * t;
        }
    }
    return q;
}

// The first 256 entries run from start to colour, the other 256 from colour towards highlight.
// Each pass ORs in one byte of the four, so the 32-bit ramp has to be zeroed first.
void CPB_MaterialTable::GenerateColorTable(uint32_t start, uint32_t colour, uint32_t highlight) {
    std::fill(std::begin(ramp32), std::end(ramp32), 0u);
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t s = (start >> shift) & 0xFF, c = (colour >> shift) & 0xFF, h = (highlight >> shift) & 0xFF;
        for (int i = 0; i < 256; ++i) {
            // The last entry is set outright because the division is by 256: from 0 to 255 it
            // would otherwise be 254. floor rounds falling ramps down too, where integer division
            // would go towards zero.
            const int32_t low = i == 0 ? s : i == 255 ? c : s + static_cast<int32_t>(std::floor((c - s) * i / 256.0));
            // i / 2 ends at 127, so only about half the highlight is added: with c = 200 and h =
            // 255, entry 100 gives 200 + 255 * 50 / 256 = 249.
            const int32_t high = shift == 24 ? 0 : std::min(255, c + h * (i / 2) / 256);
            ramp32[i] |= uint32_t(low) << shift;
            ramp32[256 + i] |= uint32_t(high) << shift;
        }
    }
    for (int i = 0; i < 512; ++i) {
        const uint32_t p = ramp32[i];
        ramp16[i] = static_cast<uint16_t>(Pack16((p >> 19) & 31, (p >> 11) & 31, (p >> 3) & 31));
    }
}

CPB_MaterialList::CPB_MaterialList() = default;
CPB_MaterialList::~CPB_MaterialList() {
    PurgeTable();
}

CPB_MaterialTable* CPB_MaterialList::FindMaterialTable(const CPB_Point3d* colour) {
    // NaN counts as 0.
    const auto unit = [](float v) { return v >= 0 ? std::min(v, 1.0f) : 0.0f; };
    const CPB_Point3d c{unit(colour->x), unit(colour->y), unit(colour->z)};
    if (lastTable && lastColour == c)
        return lastTable;
    // Truncated to bytes, so nearby colours share a table: 0.9 and 0.899 both give 229.
    const int32_t r = static_cast<int32_t>(c.x * 255), g = static_cast<int32_t>(c.y * 255),
                  b = static_cast<int32_t>(c.z * 255);
    const uint32_t packed = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
    // The index reaches 7 * 255 = 1785 at most. Different colours can meet in a bucket, as (0, 1,
    // 0) and (0, 0, 2) both give 2, hence the comparison of packed along the chain.
    std::unique_ptr<CPB_MaterialTable>* link = &buckets[4 * r + 2 * g + b];
    while (*link && (*link)->packed != packed)
        link = &(*link)->next;
    if (!*link) {
        *link = std::make_unique<CPB_MaterialTable>();
        CPB_MaterialTable& t = **link;
        t.red = r, t.green = g, t.blue = b, t.packed = packed;
        t.GenerateColorTable(0, packed, 0xFFFFFF);
    }
    // The list keeps ownership; the pointer holds until PurgeTable.
    lastTable = link->get();
    lastColour = c;
    return lastTable;
}

void CPB_MaterialList::PurgeTable() {
    for (auto& bucket : buckets) {
        // Unchained one by one, so that a long chain does not recurse.
        while (bucket)
            bucket = std::move(bucket->next);
    }
    // Otherwise FindMaterialTable would hand out a deleted table for the last colour.
    lastTable = nullptr;
}

uint32_t PB_TranslateColor(int depth, const CPB_Point3d& colour) {
    const int32_t r = ByteOf(colour.x), g = ByteOf(colour.y), b = ByteOf(colour.z);
    switch (depth) {
        case 8: return uint32_t(r);
        case 16: {
            const auto five = [](float channel) {
                const int32_t x = PB_FloatToFixed(channel * 65536.0f);
                return uint32_t(x < 0 ? 0 : x > 65535 ? 31 : x >> 11);
            };
            return Pack16(five(colour.x), five(colour.y), uint32_t(b) >> 3);
        }
        case 32: return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        default: return 0;
    }
}

// The lighting procedures.

namespace {

// The stride counts floats, not bytes: with a stride of 8, element 2 starts 16 floats in.
const CPB_Point3d& Element(const CPB_Point3d* array, uint32_t stride, uint32_t i) {
    return *reinterpret_cast<const CPB_Point3d*>(reinterpret_cast<const float*>(array) + size_t{i} * stride);
}

/// Calls f(vertex, normal slot, k) for each corner k.
template <class F>
void EachVertex(const CPB_Context3d* c, const uint32_t* indices, uint32_t n, F&& f) {
    for (uint32_t k = 0; k < n; ++k) {
        // Both index arrays go by corner: {7, 9} and {2, 2} give f(7, 2) and f(9, 2), two vertices
        // that share slot 2. Without normal indices the vertex number is the slot.
        const uint32_t v = indices ? indices[k] : k;
        f(v, c->normalIndices ? c->normalIndices[k] : v);
    }
}

// Per-vertex colours take precedence; colour has to be valid when the context has none.
const CPB_Point3d* MaterialOf(const CPB_Context3d* c, uint32_t v, const CPB_Point3d* colour) {
    return c->colors ? &Element(c->colors, c->colorStride, v) : colour;
}

}  // namespace

void PB_LightVerticesAlways(CPB_Context3d* c, const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) {
    if (!c->normals)
        return PB_LightVerticesNone(c, indices, n, colour);
    EachVertex(c, indices, n, [&](uint32_t v, uint32_t m) {
        c->ColorLight(c->litColors[m], v, &Element(c->normals, c->normalStride, m), MaterialOf(c, v, colour));
    });
}

void PB_LightVerticesVertex(CPB_Context3d* c, const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) {
    if (!c->normals)
        return PB_LightVerticesNone(c, indices, n, colour);
    EachVertex(c, indices, n, [&](uint32_t v, uint32_t m) {
        // Skips this corner only. A slot keeps the colour of the first vertex that lit it, even if
        // a later one has another material.
        if (c->lightCache[m] != kPB_NotLit)
            return;
        // Marks the slot as lit; the colour is in litColors. The intensity procedures would take
        // this 0 for an intensity, so the cache has to be cleared between the two kinds.
        c->lightCache[m] = 0;
        c->ColorLight(c->litColors[m], v, &Element(c->normals, c->normalStride, m), MaterialOf(c, v, colour));
    });
}

void PB_LightVerticesStrict(CPB_Context3d* c, const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) {
    if (!c->normals)
        return PB_LightVerticesNone(c, indices, n, colour);
    EachVertex(c, indices, n, [&](uint32_t v, uint32_t m) {
        const CPB_Point3d& material = *MaterialOf(c, v, colour);
        // A slot shared by two materials is lit again at each change. The mark is tested too,
        // because litFor is not reset by ClearLightCache.
        if (c->lightCache[m] != kPB_NotLit && c->litFor[m] == material)
            return;
        c->lightCache[m] = 0;
        c->litFor[m] = material;
        c->ColorLight(c->litColors[m], v, &Element(c->normals, c->normalStride, m), &material);
    });
}

void PB_LightVerticesNone(CPB_Context3d* c, const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) {
    EachVertex(c, indices, n, [&](uint32_t v, uint32_t m) { c->litColors[m] = *MaterialOf(c, v, colour); });
}

void PB_LightVerticesNULL(CPB_Context3d*, const uint32_t*, uint32_t, const CPB_Point3d*) {}

void PB_LightVerticesAlwaysI(CPB_Context3d* c, const uint32_t* indices, uint32_t n) {
    if (!c->normals)
        return PB_LightVerticesNoneI(c, indices, n);
    EachVertex(c, indices, n, [&](uint32_t v, uint32_t m) {
        c->lightCache[m] = c->ColorLight(v, &Element(c->normals, c->normalStride, m));
    });
}

void PB_LightVerticesVertexI(CPB_Context3d* c, const uint32_t* indices, uint32_t n) {
    if (!c->normals)
        return PB_LightVerticesNoneI(c, indices, n);
    EachVertex(c, indices, n, [&](uint32_t v, uint32_t m) {
        if (c->lightCache[m] == kPB_NotLit)
            c->lightCache[m] = c->ColorLight(v, &Element(c->normals, c->normalStride, m));
    });
}

void PB_LightVerticesNoneI(CPB_Context3d* c, const uint32_t* indices, uint32_t n) {
    // What the float ColorLight gives for full diffuse light without a highlight.
    EachVertex(c, indices, n, [&](uint32_t, uint32_t m) { c->lightCache[m] = 0.5f; });
}

void PB_LightVerticesNULLI(CPB_Context3d*, const uint32_t*, uint32_t) {}

// The lighting model of the context.

/// The two sums of the lighting model: ambient with highlights, and diffuse.
struct SLightSum {
    // Kept apart because the material scales only the diffuse sum.
    CPB_Point3d ambient, diffuse;
};

SLightSum CPB_Context3d::SumLights(uint32_t vertex, const CPB_Point3d* normal) const {
    CPB_Point3d n = *normal;
    if (lightScaleNonUniform)
        n = Normalized({n.x * lightAxisScale[0], n.y * lightAxisScale[1], n.z * lightAxisScale[2]});
    const bool specularOn = specularScale != 0 && !(specularColor == CPB_Point3d{});
    SLightSum sum{baseColor, {}};
    for (int32_t i = 0; i < lights.Count(); ++i) {
        const CPB_Light3d& light = lights[i];
        if (light.off)
            continue;
        CPB_Point3d l = light.eyeDirection;
        float att = 1;
        if (light.type == CPB_Light3d::kPoint || light.type == CPB_Light3d::kSpot) {
            const CPB_Point3d& p = Element(vertices, vertexStride, vertex);
            CPB_Point3d toLight;
            const float q = light.EvaluateSpotVector(
                toLight, att, {p.x * lightAxisInvScale[0], p.y * lightAxisInvScale[1], p.z * lightAxisInvScale[2]});
            if (att <= 0)
                continue;
            l = Scaled(toLight, q);
        }
        // For a face lit from behind, k * d stays twice the signed cosine: -0.6 becomes d = 0.6
        // with k = -2, and the product is again -1.2. The reflection below needs that sign.
        float d = Dot(n, l), k = 2;
        if (twoSidedLighting && d < 0)
            d = -d, k = -2;
        if (d <= 0)
            continue;
        sum.diffuse = {sum.diffuse.x + light.diffuse.x * d * att, sum.diffuse.y + light.diffuse.y * d * att,
                       sum.diffuse.z + light.diffuse.z * d * att};
        if (!specularOn)
            continue;
        // The vector is the mirror direction reversed, so viewDirection has to lead from the eye
        // towards the surface for a highlight to show.
        const float s = Dot({l.x - k * d * n.x, l.y - k * d * n.y, l.z - k * d * n.z}, viewDirection);
        if (s <= 0)
            continue;
        // s / h approximates s to the power specularPower without calling pow. With a power of 10,
        // s = 1 gives 1 and s = 0.9 gives 0.9 / 1.9, about 0.47. An s above 1 can bring h to 0 or
        // below, hence the test.
        const float h = specularPower - specularPower * s + s;
        if (h <= 0)
            continue;
        const float f = att * (s * specularScale / h);
        sum.ambient = {sum.ambient.x + light.specular.x * f * specularColor.x,
                       sum.ambient.y + light.specular.y * f * specularColor.y,
                       sum.ambient.z + light.specular.z * f * specularColor.z};
    }
    return sum;
}

void CPB_Context3d::ColorLight(CPB_Point3d& out, uint32_t vertex, const CPB_Point3d* normal,
                               const CPB_Point3d* colour) const {
    const SLightSum sum = SumLights(vertex, normal);
    const bool litTexture = renderMode == kRenderTextureLit;
    const auto channel = [&](float a, float dl, float m) {
        const float dm = dl * m;
        // For lit textures both parts are halved and the diffuse one stops at 0.5: a = 0.4 and dm
        // = 1.6 give 0.2 + 0.5 = 0.7.
        const float v = litTexture ? 0.5f * a + (dm < 1 ? 0.5f * dm : 0.5f) : a + dm;
        return std::clamp(v, kPB_LitMin, kPB_LitMax);
    };
    out = {channel(sum.ambient.x, sum.diffuse.x, colour->x), channel(sum.ambient.y, sum.diffuse.y, colour->y),
           channel(sum.ambient.z, sum.diffuse.z, colour->z)};
    if (!fogEnabled || !projected)
        return;
    const float e = projected[vertex].z * invNearPlane;
    // Turns NaN away too; e is a divisor in the linear case.
    if (!(e > 0))
        return;
    CPB_Point3d fog = fogColor;
    float w;
    if (fogType == kFogLinear) {
        // 1 / e serves as the distance: with a start of 10 and an inverse range of 0.1, 15 gives f
        // = 0.5. w is the share of the lit colour that remains, so 0 is all fog.
        const float f = std::max((1 / e - fogStart) * fogInvRange, 0.0f);
        w = f < 1 ? 1 - f : 0;
        if (litTexture)
            fog = {fog.x * 0.5f + 0.5f, fog.y * 0.5f + 0.5f, fog.z * 0.5f + 0.5f};
    } else {
        // Here the share falls with the inverse distance: a fogAmount of 4 leaves the colour alone
        // up to 1 / e = 4 and keeps half of it at 8.
        const float x = fogAmount * e;
        if (x >= 1)
            return;
        w = std::clamp(x, 0.0f, 1.0f);
    }
    out = {fog.x + (out.x - fog.x) * w, fog.y + (out.y - fog.y) * w, fog.z + (out.z - fog.z) * w};
}

float CPB_Context3d::ColorLight(uint32_t, const CPB_Point3d* normal) const {
    CPB_Point3d n = *normal;
    if (lightScaleNonUniform)
        n = Normalized({n.x * lightAxisScale[0], n.y * lightAxisScale[1], n.z * lightAxisScale[2]});
    const bool specularOn = specularScale != 0 && !(specularColor == CPB_Point3d{});
    float intensity = baseColor.x, highlight = 0;
    for (int32_t i = 0; i < lights.Count(); ++i) {
        const CPB_Light3d& light = lights[i];
        if (light.type > CPB_Light3d::kSpot)
            continue;
        // Point and spot lights count as directional here, without position or attenuation, so the
        // vertex number is not needed. The x components stand for all three channels.
        const CPB_Point3d& l = light.eyeDirection;
        const float d0 = Dot(n, l);
        const float d = twoSidedLighting && d0 < 0 ? -d0 : d0;
        if (d <= 0)
            continue;
        intensity += light.diffuse.x * d;
        if (!specularOn)
            continue;
        const float s = Dot({l.x - 2 * d0 * n.x, l.y - 2 * d0 * n.y, l.z - 2 * d0 * n.z}, viewDirection);
        const float h = specularPower - specularPower * s + s;
        if (s > 0 && h != 0)
            highlight += s * specularScale * (light.specular.x * specularColor.x) / h;
    }
    // Diffuse light reaches 0.5 at most and highlights come on top: with a highlight of 0.2, an
    // intensity of 0.6 gives 0.5 and one of 3 gives 0.7.
    return std::clamp((intensity < 1 ? 0.5f * intensity : 0.5f) + highlight, kPB_IntensityMin, kPB_LitMax);
}

uint32_t CPB_Context3d::ColorLight(uint32_t vertex, const CPB_Point3d* normal, const CPB_Color3d* colour) const {
    if (renderMode == kRenderTextureLit)
        return 0;
    const SLightSum sum = SumLights(vertex, normal);
    const auto byte = [](float a, float d, int32_t c) {
        // a is a fraction and c a byte: a = 0.25, d = 0.5 and c = 200 give 64 + 100 + 0.5 and so
        // 164. The clamp keeps a channel from spilling into the next.
        return uint32_t(std::clamp(PB_FloatToFixed(256 * a + d * float(c) + 0.5f), 0, 255));
    };
    return byte(sum.ambient.x, sum.diffuse.x, colour->red) << 16 |
           byte(sum.ambient.y, sum.diffuse.y, colour->green) << 8 | byte(sum.ambient.z, sum.diffuse.z, colour->blue);
}

// The light that does not depend on the vertex, worked out ahead. The setters of its inputs call
// this because the sums read only baseColor.
void CPB_Context3d::ComputeBaseColor() {
    baseColor = {ambientLight.x * ambientColor.x + emissiveColor.x, ambientLight.y * ambientColor.y + emissiveColor.y,
                 ambientLight.z * ambientColor.z + emissiveColor.z};
    baseColorInt[0] = static_cast<int32_t>(baseColor.x + 0.5f);
    baseColorInt[1] = static_cast<int32_t>(baseColor.y + 0.5f);
    baseColorInt[2] = static_cast<int32_t>(baseColor.z + 0.5f);
}

// Light and material settings.

CPB_Light3d* CPB_Context3d::Light(uint32_t i) {
    // Null past the end, which makes the setters ignore a bad index.
    return i < static_cast<uint32_t>(lights.Count()) ? &lights[static_cast<int32_t>(i)] : nullptr;
}

void CPB_Context3d::SetLightCount(uint32_t n) {
    if (n <= static_cast<uint32_t>(INT32_MAX))
        lights.SetCount(static_cast<int32_t>(n));
}
void CPB_Context3d::DefaultLight(uint32_t i) {
    if (CPB_Light3d* l = Light(i))
        l->SetDefault();
}
void CPB_Context3d::SetLightType(uint32_t i, uint32_t type) {
    if (CPB_Light3d* l = Light(i))
        l->type = static_cast<int32_t>(type);
}
void CPB_Context3d::SetLightActive(uint32_t i, uint8_t active) {
    if (CPB_Light3d* l = Light(i))
        l->off = !active;
}
void CPB_Context3d::SetLightDirection(uint32_t i, const CPB_Point3d& v) {
    if (CPB_Light3d* l = Light(i))
        l->direction = Normalized(v);
}
void CPB_Context3d::SetLightDiffuse(uint32_t i, const CPB_Point3d& c) {
    if (CPB_Light3d* l = Light(i))
        l->diffuse = c;
}
void CPB_Context3d::SetLightSpecular(uint32_t i, const CPB_Point3d& c) {
    if (CPB_Light3d* l = Light(i))
        l->specular = c;
}
void CPB_Context3d::SetLightPosition(uint32_t i, const CPB_Point3d& p) {
    if (CPB_Light3d* l = Light(i))
        l->position = p;
}
void CPB_Context3d::SetLightAttenuation(uint32_t i, uint32_t kind) {
    if (CPB_Light3d* l = Light(i))
        l->attenuation = static_cast<int32_t>(kind);
}
void CPB_Context3d::SetLightMinMax(uint32_t i, float nearDistance, float farDistance) {
    CPB_Light3d* l = Light(i);
    if (!l)
        return;
    // Zero replaces an inverse that does not exist. Near 2 and far 10 give 0.5, 0.1 and 0.125.
    const auto inverse = [](float v) { return v != 0 ? 1 / v : 0.0f; };
    l->nearDistance = nearDistance, l->farDistance = farDistance;
    l->invNear = inverse(nearDistance), l->invFar = inverse(farDistance);
    l->invDistanceRange = inverse(farDistance - nearDistance);
}
// Both are cosines. Equal values make a hard edge, as EvaluateSpotVector then does not reach the
// blend that uses invSpotRange.
void CPB_Context3d::SetLightRange(uint32_t i, float start, float end) {
    if (CPB_Light3d* l = Light(i)) {
        l->spotStart = start, l->spotEnd = end;
        l->invSpotRange = end != start ? 1 / (end - start) : 0.0f;
    }
}

// Strict shares the intensity procedure of the vertex mode because intensities do not depend on a
// material. Slots already lit keep their marks here, so results from the old mode last until
// ClearLightCache.
void CPB_Context3d::SetLightCache(uint32_t mode) {
    lightCacheMode = mode;
    switch (mode) {
        case kLightCacheStrict:
            colorLightProc = PB_LightVerticesStrict, intensityLightProc = PB_LightVerticesVertexI;
            break;
        case kLightCacheVertex:
            colorLightProc = PB_LightVerticesVertex, intensityLightProc = PB_LightVerticesVertexI;
            break;
        case kLightCacheNone: colorLightProc = PB_LightVerticesNone, intensityLightProc = PB_LightVerticesNoneI; break;
        case kLightCacheOff: colorLightProc = PB_LightVerticesNULL, intensityLightProc = PB_LightVerticesNULLI; break;
        default: colorLightProc = PB_LightVerticesAlways, intensityLightProc = PB_LightVerticesAlwaysI;
    }
}

void CPB_Context3d::ClearLightCache() {
    if (lightCache)
        std::fill_n(lightCache, vertexCount, kPB_NotLit);
}

void CPB_Context3d::SetAmbientLight(CPB_Point3d c) {
    ambientLight = c;
    ComputeBaseColor();
}
void CPB_Context3d::SetAmbientColor(CPB_Point3d c) {
    ambientColor = c;
    ComputeBaseColor();
}
void CPB_Context3d::SetEmissiveColor(CPB_Point3d c) {
    emissiveColor = c;
    ComputeBaseColor();
}
void CPB_Context3d::SetSpecularParams(float power, float scale) {
    // A scale of 0 switches highlights off altogether.
    specularPower = power, specularScale = scale;
}
void CPB_Context3d::GetSpecularParams(float& power, float& scale) const {
    power = specularPower, scale = specularScale;
}
