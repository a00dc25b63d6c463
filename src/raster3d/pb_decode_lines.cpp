/*
 * Draws line segments and points for the decoders, and computes reflection coordinates for
 * environment mapping. The plain pair sends projected vertices straight to the line scanner, while
 * the clipped pair first compares eye depth with the context's near plane and cuts crossing
 * segments in scratch slots past the arrays' counts. Lighting or reflection runs over the whole
 * index list before the first segment is drawn, because the drawing loops only read the finished
 * arrays. Colours set on the scanner stay in force until the next SetColor, so they are set ahead
 * of the draw that needs them.
 */
#include <cmath>
#include <cstring>

#include "raster3d/pb_context.h"
#include "raster3d/pb_decode.h"
#include "raster3d/pb_line_scanner.h"

namespace {

using C = CPB_Context3d;

/// What a line carries, by render mode: a flat colour, texture coordinates, environment coordinates (with or
/// without a texture under them) or lit colours.
enum class ELineKind { kFlat, kTexture, kEnvironment, kEnvironmentTexture, kLit };

// A texture mode with no texture bound falls back to lit colours, and a textured environment mode
// falls back to the plain environment, so the drawing code never takes texture coordinates without
// a texture.
ELineKind KindOf(uint32_t mode, bool textureBound) {
    switch (mode) {
        case C::kRenderFlat: return ELineKind::kFlat;
        case C::kRenderTexture:
        case C::kRenderTextureLit: return textureBound ? ELineKind::kTexture : ELineKind::kLit;
        case C::kRenderEnvironment: return ELineKind::kEnvironment;
        case C::kRenderEnvironmentTexture:
        case C::kRenderEnvironmentTextureAlt:
            return textureBound ? ELineKind::kEnvironmentTexture : ELineKind::kEnvironment;
        default: return ELineKind::kLit;
    }
}

// Lets two-component coordinates go through the scanner calls that take three-component
// attributes; the third component is just zero.
CPB_Point3d Widened(const CPB_Point2d& p) {
    return {p.x, p.y, 0};
}

/// The segments of a strip (step 1) or of separate lines (step 2), as positions k.
template <class F>
void EachSegment(uint32_t n, uint8_t strip, F&& f) {
    const uint32_t step = strip ? 1 : 2;
    // Testing k + 1 < n instead of k < n - 1 keeps an n of 0 from wrapping around. A leftover
    // vertex is dropped: with n = 5, separate lines give k = 0 and 2 and vertex 4 is not drawn,
    // while a strip gives k = 0, 1, 2 and 3.
    for (uint32_t k = 0; k + 1 < n; k += step)
        f(k);
}

}  // namespace

// Resolves what the lines carry once, prepares that attribute for the whole list, then draws
// segment by segment. Returns false only when there is no context, no line scanner or fewer than
// two vertices.
bool Decoder::DecodeLineStrip(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour, uint8_t strip) {
    if (!context || !lineScanner || n < 2)
        return false;
    C& c = *context;
    CPB_LineScanner& l = *lineScanner;
    const CPB_Point3d* tint = colour ? colour : &c.diffuseColor;
    const auto vertex = [&](uint32_t k) { return indices ? indices[k] : k; };
    // Local copies, so that dropping the normal list below leaves the context's own pointer alone.
    const uint32_t* normalIndices = c.normalIndices;
    const uint32_t* uvIndices = c.textureIndices;
    const ELineKind kind = KindOf(c.GetRenderMode(), l.mCurTexture != nullptr);
    if (kind == ELineKind::kEnvironment || kind == ELineKind::kEnvironmentTexture) {
        if (envReflect) {
            LightEnvTriangles(&c, indices, normalIndices, n, envFactor);
            // LightEnvTriangles stores its results by vertex index, so from here on the
            // coordinates must be looked up by vertex and no longer through the normal list.
            normalIndices = nullptr;
        }
        l.SetColor(tint);
    } else if (kind == ELineKind::kFlat) {
        // With a face normal the colour is set inside the segment loop instead.
        if (!curPolyNormal)
            l.SetColor(tint);
    } else if (kind == ELineKind::kLit) {
        c.colorLightProc(&c, indices, n, tint);
    }
    // A line carrying one of the pairs, taken through its own index list when there is one.
    const auto pairLine = [&](const CPB_Point2d* pairs, const uint32_t* list, uint32_t k, uint32_t i0, uint32_t i1) {
        if (list && indices)
            l.RealLineTo(projected[i0], Widened(pairs[list[k]]), projected[i1], Widened(pairs[list[k + 1]]));
        else
            l.RealLineTo(projected, pairs, i0, i1);
    };
    EachSegment(n, strip, [&](uint32_t k) {
        const uint32_t i0 = vertex(k), i1 = vertex(k + 1);
        switch (kind) {
            case ELineKind::kFlat:
                if (curPolyNormal) {
                    CPB_Point3d lit;
                    // The colour is lit at the first vertex of the whole list, not of the segment,
                    // so all segments share one flat colour.
                    c.ColorLight(lit, vertex(0), curPolyNormal, tint);
                    l.SetColor(&lit);
                }
                l.RealLineTo(projected, i0, i1);
                break;
            case ELineKind::kTexture: pairLine(transformedUVs, uvIndices, k, i0, i1); break;
            case ELineKind::kEnvironment: pairLine(envCoords, normalIndices, k, i0, i1); break;
            case ELineKind::kEnvironmentTexture: {
                // Position, environment and texture coordinates may each have their own index
                // list. A list counts only when vertex indices are given too; otherwise the vertex
                // index serves for that attribute.
                const uint32_t e0 = normalIndices && indices ? normalIndices[k] : i0;
                const uint32_t e1 = normalIndices && indices ? normalIndices[k + 1] : i1;
                const uint32_t t0 = uvIndices && indices ? uvIndices[k] : i0;
                const uint32_t t1 = uvIndices && indices ? uvIndices[k + 1] : i1;
                l.RealLineTo(projected[i0], Widened(envCoords[e0]), transformedUVs[t0], projected[i1],
                             Widened(envCoords[e1]), transformedUVs[t1]);
                break;
            }
            case ELineKind::kLit:
                if (normalIndices && indices)
                    l.RealLineTo(projected, litColors, &indices[k], &normalIndices[k]);
                else
                    l.RealLineTo(projected, litColors, i0, i1);
                break;
        }
    });
    return true;
}

// Lights all the points in one call, then plots each in its own colour. An empty list draws
// nothing and still returns true.
bool Decoder::DecodePointCloud(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) {
    if (!context || !lineScanner)
        return false;
    context->colorLightProc(context, indices, n, colour ? colour : &context->diffuseColor);
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t i = indices ? indices[k] : k;
        lineScanner->SetColor(&litColors[i]);
        lineScanner->PlotPoint(projected, i);
    }
    return true;
}

// Works like the plain version for segments in front of the plane and cuts those that cross it. A
// true result does not mean that something was drawn, since every segment may lie behind.
bool DecoderClipped::DecodeLineStrip(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour, uint8_t strip) {
    if (!context || !lineScanner || n < 2)
        return false;
    C& c = *context;
    CPB_LineScanner& l = *lineScanner;
    const CPB_Point3d* tint = colour ? colour : &c.diffuseColor;
    const auto vertex = [&](uint32_t k) { return indices ? indices[k] : k; };
    const float clip = c.GetClipZ();
    // Positions, lit or environment values, and texture coordinates are counted separately, so
    // each has its own first scratch slot. Every cut segment reuses the same two slots, which is
    // possible because it is drawn before the next one is looked at.
    const uint32_t s = c.vertexCount, e = SpareNormalSlot(), u = c.uvCount;
    const uint32_t* normalIndices = c.normalIndices;
    const uint32_t* uvIndices = c.textureIndices;
    const uint32_t mode = c.GetRenderMode();
    const bool environment = mode == C::kRenderEnvironment || mode == C::kRenderEnvironmentTexture ||
                             mode == C::kRenderEnvironmentTextureAlt;
    // Texture coordinates are carried only in the textured environment modes with a texture bound;
    // all modes outside the environment ones draw with lit colours here.
    const bool textured = environment && mode != C::kRenderEnvironment && l.mCurTexture;
    if (environment) {
        if (envReflect) {
            LightEnvTriangles(&c, indices, normalIndices, n, envFactor);
            normalIndices = nullptr;
        }
        l.SetColor(tint);
    } else {
        // Without normals the procedure copies the colours unlit, as the plain lines have them.
        c.colorLightProc(&c, indices, n, tint);
    }
    EachSegment(n, strip, [&](uint32_t k) {
        const uint32_t i0 = vertex(k), i1 = vertex(k + 1);
        const uint32_t e0 = normalIndices && indices ? normalIndices[k] : i0;
        const uint32_t e1 = normalIndices && indices ? normalIndices[k + 1] : i1;
        const uint32_t t0 = uvIndices && indices ? uvIndices[k] : i0;
        const uint32_t t1 = uvIndices && indices ? uvIndices[k + 1] : i1;
        const float z0 = transformed[i0].z, z1 = transformed[i1].z;
        // Larger depth is further in front. An end exactly on the plane counts as in front, so
        // depths 1 and 3 with the plane at 1 are drawn whole.
        if (!(z0 < clip || z1 < clip)) {
            if (environment && !textured)
                l.RealLineTo(projected[i0], Widened(envCoords[e0]), projected[i1], Widened(envCoords[e1]));
            else if (textured)
                l.RealLineTo(projected[i0], Widened(envCoords[e0]), transformedUVs[t0], projected[i1],
                             Widened(envCoords[e1]), transformedUVs[t1]);
            else
                l.RealLineTo(projected, litColors, i0, i1);
            return;
        }
        // At least one end is behind by now, so this drops segments whose other end is behind or
        // just touches the plane. What remains has its ends strictly on opposite sides.
        if ((z0 <= clip && z1 <= clip) || (z0 >= clip && z1 >= clip))
            return;
        // Both scratch slots take the segment's ends whole, and the end behind the plane moves onto it. Lit colours
        // are kept by normal slot, so theirs lie past the normals too.
        transformed[s] = transformed[i0], transformed[s + 1] = transformed[i1];
        litColors[e] = litColors[i0], litColors[e + 1] = litColors[i1];
        if (environment)
            envCoords[e] = envCoords[e0], envCoords[e + 1] = envCoords[e1];
        if (textured)
            transformedUVs[u] = transformedUVs[t0], transformedUVs[u + 1] = transformedUVs[t1];
        // Fraction of the way from the first end to the plane, for either direction. With the
        // plane at 1, depths 0.5 and 2.5 give t = 0.25 and move slot 0 to 0.5 + 0.25 * 2 = 1;
        // depths 3 and 0 give t = 2/3 and move slot 1 to 3 - 2 = 1.
        const float t = z1 != z0 ? (clip - z0) / (z1 - z0) : 0.0f;
        const uint32_t moved = z0 <= clip ? 0 : 1;
        const auto lerp3 = [t](const CPB_Point3d& a, const CPB_Point3d& b) {
            return CPB_Point3d{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
        };
        const auto lerp2 = [t](const CPB_Point2d& a, const CPB_Point2d& b) {
            return CPB_Point2d{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        };
        // The destination is also one of the inputs. The lerp returns a new value, so both ends
        // are read before the slot is overwritten.
        transformed[s + moved] = lerp3(transformed[s], transformed[s + 1]);
        litColors[e + moved] = lerp3(litColors[e], litColors[e + 1]);
        if (environment)
            envCoords[e + moved] = lerp2(envCoords[e], envCoords[e + 1]);
        if (textured)
            transformedUVs[u + moved] = lerp2(transformedUVs[u], transformedUVs[u + 1]);
        // Only eye-space positions were copied and cut, so both slots need projecting, including
        // the end that did not move.
        for (uint32_t slot : {s, s + 1})
            c.ProjectTranslate(&transformed[slot], projOffset.x, projOffset.y, &projected[slot]);
        if (environment && !textured)
            l.RealLineTo(projected[s], Widened(envCoords[e]), projected[s + 1], Widened(envCoords[e + 1]));
        else if (textured)
            l.RealLineTo(projected[s], Widened(envCoords[e]), transformedUVs[u], projected[s + 1],
                         Widened(envCoords[e + 1]), transformedUVs[u + 1]);
        else {
            // Positions and colours sit at different scratch bases, hence two index pairs for one
            // segment.
            const unsigned slots[2] = {s, s + 1}, lit[2] = {e, e + 1};
            l.RealLineTo(projected, litColors, slots, lit);
        }
    });
    return true;
}

// All points are lit, even those then skipped for their depth; a point exactly on the plane is
// still plotted.
bool DecoderClipped::DecodePointCloud(const uint32_t* indices, uint32_t n, const CPB_Point3d* colour) {
    if (!context || !lineScanner)
        return false;
    context->colorLightProc(context, indices, n, colour ? colour : &context->diffuseColor);
    const float clip = context->GetClipZ();
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t i = indices ? indices[k] : k;
        if (transformed[i].z < clip)
            continue;  // eye depth, as the polygons and lines are tested
        lineScanner->SetColor(&litColors[i]);
        lineScanner->PlotPoint(projected, i);
    }
    return true;
}

// Writes the context's environment coordinates by vertex index, whichever normal index was used.
// If one of the needed arrays is absent it returns silently and leaves the coordinates as they
// were.
void LightEnvTriangles(CPB_Context3d* context, const uint32_t* indices, const uint32_t* normalIndices, uint32_t n,
                       float factor) {
    C& c = *context;
    if (!c.vertices || !c.normals || !c.envCoords || !c.lightCache)
        return;
    c.ComputeOrigin();
    const float k = 2 * factor;
    const float* m = &c.viewMatrix.m00;
    const auto at = [](const CPB_Point3d* a, uint32_t stride, uint32_t i) {
        // Strides count floats, not bytes or points.
        return reinterpret_cast<const float*>(a) + size_t{i} * stride;
    };
    for (uint32_t q = 0; q < n; ++q) {
        const uint32_t v = indices ? indices[q] : q;
        const uint32_t normal = normalIndices ? normalIndices[q] : v;
        uint32_t cached;
        // The first four bytes of a vertex's cache entry hold the normal index it was last
        // computed with. A match skips the work, so a changed camera, position or factor takes
        // effect only once the entry no longer matches. A vertex listed with two different normals
        // is recomputed and keeps the later result.
        std::memcpy(&cached, &c.lightCache[v], 4);
        if (cached == normal)
            continue;
        std::memcpy(&c.lightCache[v], &normal, 4);
        const float* p = at(c.vertices, c.vertexStride, v);
        const float* nn = at(c.normals, c.normalStride, normal);
        const float d[3] = {c.cameraOrigin.x - p[0], c.cameraOrigin.y - p[1], c.cameraOrigin.z - p[2]};
        // With factor 1 and a unit normal this mirrors the view vector: d = (0, 0, 1) and normal
        // (0, 0, 1) give w = 2 and r = (0, 0, -1). Normals are used as stored, without
        // normalising.
        const float w = k * (d[0] * nn[0] + d[1] * nn[1] + d[2] * nn[2]);
        const float r[3] = {d[0] - w * nn[0], d[1] - w * nn[1], d[2] - w * nn[2]};
        // Only the matrix's nine leading floats are used, with no translation, since r is a
        // direction.
        const float ex = m[0] * r[0] + m[3] * r[1] + m[6] * r[2];
        const float ey = m[1] * r[0] + m[4] * r[1] + m[7] * r[2];
        const float ez = m[2] * r[0] + m[5] * r[1] + m[8] * r[2];
        // The 0.49 scale keeps coordinates just inside the unit square, from about 0.01 to 0.99.
        // An eye vector (3, 0, 4) has length 5, so the result is 0.5 + 0.49 * 3 / 5 = 0.794 and
        // 0.5.
        const float s = 0.49f * PB_InvLength(ex * ex + ey * ey + ez * ez);
        c.envCoords[v] = {0.5f + s * ex, 0.5f + s * ey};
    }
}
