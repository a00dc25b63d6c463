/*
 * Carries points from model space to eye space and on to the screen, and answers questions about
 * the result. TransformVertices sizes the arrays, folds scale, translation and near plane together
 * and lets MatrixTransform fill transformed, projected and lightCache; ProjectBBox runs the same
 * loop on eight corners in scratch arrays. Points are row vectors, and a screen z is the
 * reciprocal of eye z, so larger means nearer. ComputeOrigin, ProjectTranslate and the back-face
 * tests go by the matrix, projection kind and clip state that TransformVertices leaves behind, so
 * it has to run before them.
 */
#include <algorithm>
#include <cmath>

#include "raster3d/pb_context.h"
#include "raster3d/pb_decode.h"
#include "raster3d/pb_fixed.h"

// Both counters are shared by all contexts, and TransformVertices on any one of them sets them
// back to zero. The relaxed stores give no ordering for other data.
std::atomic<uint32_t> glightcount = 0;
std::atomic<uint32_t> gpolycount = 0;

namespace {

/// The eight corners of a box, each with its three neighbours along the box's edges.
constexpr int gPB_BoxConnection[8][3] = {{1, 4, 3}, {2, 0, 5}, {3, 1, 6}, {2, 0, 7},
                                         {5, 7, 0}, {4, 6, 1}, {7, 2, 5}, {6, 4, 3}};
// Added to an orthographic eye z before its reciprocal is taken, so a point at depth 0 gets a
// screen z of about 1e6 and not infinity.
constexpr float kOrthoDepthOffset = 1e-6f;
/// The ZVisible sampling starts with every 64th row.
constexpr int kCoarsestLevel = 6;

// With row vectors the fourth column yields w, so a non-zero entry in its first three rows makes w
// depend on the point. m[15] is a constant term and does not count.
bool IsPerspective(const float* m) {
    return m[3] != 0 || m[7] != 0 || m[11] != 0;
}

/// A 3 x 4 matrix widened to 4 x 4; perspective puts the third column into w and eye z at 1.
void Widen(const CPB_Matrix3d& in, bool orthographic, float* m) {
    // Reads the matrix as twelve consecutive floats, three to a row, so the member order has to
    // stay that way.
    const float* p = &in.m00;
    for (int r = 0; r < 4; ++r) {
        m[4 * r + 0] = p[3 * r + 0];
        m[4 * r + 1] = p[3 * r + 1];
        if (orthographic) {
            m[4 * r + 2] = p[3 * r + 2];
            m[4 * r + 3] = r == 3 ? 1.0f : 0.0f;
        } else {
            m[4 * r + 2] = r == 3 ? 1.0f : 0.0f;
            m[4 * r + 3] = p[3 * r + 2];
        }
    }
}

// The corner order has to match gPB_BoxConnection: corner 0 is b on all axes, and its neighbours
// 1, 4 and 3 each differ from it in one coordinate. Reordering one table alone would make
// ProjectBBox cut along diagonals.
void BoundsToPoints(CPB_Point3d* out, const CPB_Point3d& a, const CPB_Point3d& b) {
    const CPB_Point3d corners[8] = {{b.x, b.y, b.z}, {b.x, a.y, b.z}, {a.x, a.y, b.z}, {a.x, b.y, b.z},
                                    {b.x, b.y, a.z}, {b.x, a.y, a.z}, {a.x, a.y, a.z}, {a.x, b.y, a.z}};
    std::copy_n(corners, 8, out);
}

CPB_Point3d Normalized(const CPB_Point3d& p) {
    const float k = PB_InvLength(p.x * p.x + p.y * p.y + p.z * p.z);
    return {p.x * k, p.y * k, p.z * k};
}

}  // namespace

void CPB_Context3d::Project(const CPB_Point3d* in, CPB_Point3d* out) const {
    ProjectTranslate(in, 0, 0, out);
}

// Goes by the current orthographic flag. The perspective branch divides by z unchecked, so callers
// need a non-zero z; the clipping code passes points it has just placed at the clip depth.
void CPB_Context3d::ProjectTranslate(const CPB_Point3d* in, float dx, float dy, CPB_Point3d* out) const {
    if (orthographic)
        *out = {in->x + dx, in->y + dy, in->z != 0 ? 1 / in->z : 0.0f};
    else
        *out = {in->x / in->z + dx, in->y / in->z + dy, 1 / in->z};
}

// The near-plane factor goes in first, as TransformVertices does through its scale. A depth of 0
// gives 0.
float CPB_Context3d::ProjectZ(float depth) const {
    const float d = depth * invNearPlane;
    return d != 0 ? 1 / d : 0.0f;
}

// Writes the eye and screen position of each point and resets its mark, so that it has to be lit
// afresh. The result is true when every eye z is at least clipZ, which includes a count of 0.
bool CPB_Context3d::MatrixTransform(const float* m, const CPB_Point3d& s, const CPB_Point3d& t, const CPB_Point3d* src,
                                    CPB_Point3d* eye, CPB_Point3d* screen, float* marks, uint32_t count,
                                    uint8_t keepOneEye) {
    float k[16];
    for (int r = 0; r < 4; ++r) {
        k[4 * r + 0] = m[4 * r + 0] * s.x;
        k[4 * r + 1] = m[4 * r + 1] * s.y;
        k[4 * r + 2] = m[4 * r + 2] * s.z;
        // The w column takes the z scale, because w becomes eye z in perspective.
        k[4 * r + 3] = m[4 * r + 3] * s.z;
    }
    const bool perspective = IsPerspective(k);
    bool allInFront = true;
    const auto* p = reinterpret_cast<const float*>(src);
    // The context's own vertices lie vertexStride floats apart; other sources, such as the box
    // corners, are packed in threes.
    const uint32_t stride = src == vertices ? vertexStride : 3;
    for (uint32_t i = 0; i < count; ++i, p += stride) {
        const float x = p[0], y = p[1], z = p[2];
        CPB_Point3d e;
        if (perspective) {
            const float w = x * k[3] + y * k[7] + z * k[11] + k[15];
            // The translation is multiplied by w because x and y are divided by w next: with t.x =
            // 100 and w = 4, the 400 added here comes back as 100.
            e = {x * k[0] + y * k[4] + z * k[8] + k[12] + t.x * w, x * k[1] + y * k[5] + z * k[9] + k[13] + t.y * w, w};
            screen[i] = {e.x / w, e.y / w, 1 / w};
        } else {
            e = {x * k[0] + y * k[4] + z * k[8] + k[12] + t.x, x * k[1] + y * k[5] + z * k[9] + k[13] + t.y,
                 x * k[2] + y * k[6] + z * k[10] + k[14] + kOrthoDepthOffset};
            screen[i] = {e.x, e.y, 1 / e.z};
        }
        // With keepOneEye each point overwrites eye[0] and just the last one is left, so eye
        // positions must not be read by vertex index afterwards.
        eye[keepOneEye ? 0 : i] = e;
        marks[i] = kPB_NotLit;
        allInFront = allInFront && e.z >= clipZ;
    }
    return allInFront;
}

// The arrays have to be sized before they are written. If that fails the result is 0 and this
// method has not yet touched the matrix, projection kind or clip flag, though the cached origin is
// already dropped.
uint8_t CPB_Context3d::TransformVertices(const float* m, CPB_Point3d scale, CPB_Point3d translate, uint8_t keepOneEye) {
    isSoftware = Type() == kTypeSoftware;
    glightcount.store(0, std::memory_order_relaxed);
    gpolycount.store(0, std::memory_order_relaxed);
    originValid = 0;
    if (!SetArraySpace(vertexCount, normalCount, colorCount, uvCount))
        return 0;
    CPB_Point3d s{scale.x * vpScale.x * portScale, scale.y * vpScale.y, scale.z * vpScale.z};
    const CPB_Point3d t{(translate.x + vpTranslate.x + accumOffset.x) * portScale,
                        translate.y + vpTranslate.y + accumOffset.y, translate.z + vpTranslate.z + accumOffset.z};
    negTranslate[0] = -t.x, negTranslate[1] = -t.y, negTranslate[2] = -t.z;
    // Taken before the near-plane factor goes into s, so these undo the scale without that factor.
    // The reciprocals need non-zero scale components.
    invScale[0] = 1 / s.x, invScale[1] = 1 / s.y, invScale[2] = 1 / s.z;
    float* v = &viewMatrix.m00;
    if (IsPerspective(m)) {
        // x, y and w all get the same factor, so x / w and y / w stay as they were; eye z and its
        // reciprocal are what change.
        s = {s.x * invNearPlane, s.y * invNearPlane, s.z * invNearPlane};
        orthographic = 0;
        // Drops the third column (2, 6, 10, 14), since w serves as eye z here. What remains is the
        // layout that Widen expands, so a 3 x 4 matrix comes back unchanged.
        const int kept[12] = {0, 1, 3, 4, 5, 7, 8, 9, 11, 12, 13, 15};
        for (int i = 0; i < 12; ++i)
            v[i] = m[kept[i]];
    } else {
        s.z *= invNearPlane;
        orthographic = 1;
        // Here the fourth column is dropped, and the z column gives eye z.
        const int kept[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
        for (int i = 0; i < 12; ++i)
            v[i] = m[kept[i]];
    }
    const bool inFront =
        !vertices || MatrixTransform(m, s, t, vertices, transformed, projected, lightCache, vertexCount, keepOneEye);
    // MatrixTransform marks one entry per vertex. With 8 vertices and 24 normals, entries 8 to 23
    // have to be reset here or they would keep old light.
    if (normalCount > vertexCount)
        std::fill(lightCache + vertexCount, lightCache + normalCount, kPB_NotLit);
    zClipped = !inFront;
    UpdateDecoders({}, Decoder_Base::kUpdateTransform);
    return 1;
}

uint8_t CPB_Context3d::TransformVertices(const CPB_Matrix3d& m, CPB_Point3d scale, CPB_Point3d translate,
                                         uint8_t keepOneEye) {
    float wide[16];
    // Widen goes by the flag from before this call, so the flag must already suit m. Keeping a
    // single eye position is honoured for orthographic views alone.
    Widen(m, orthographic, wide);
    return TransformVertices(wide, scale, translate, orthographic ? keepOneEye : 0);
}

// Finds the point that the view matrix sends to zero and caches it until TransformVertices clears
// originValid. An identity rotation with translation (0, 0, 5) gives (0, 0, -5).
void CPB_Context3d::ComputeOrigin() {
    if (originValid)
        return;
    const CPB_Matrix3d& r = viewMatrix;
    // p R + T = 0: p = -T R^-1, by Cramer's rule.
    const float det = CPB_Matrix3d::Det3x3(r.m00, r.m01, r.m02, r.m10, r.m11, r.m12, r.m20, r.m21, r.m22);
    // A singular matrix has no such point; the zero factor makes the origin (0, 0, 0) instead of
    // infinite.
    const float f = det != 0 ? 1 / det : 0.0f;
    const float bx = -r.tx, by = -r.ty, bz = -r.tz;
    // Columns of R are the equations' coefficients: x m00 + y m10 + z m20 = bx, and so on.
    cameraOrigin = {CPB_Matrix3d::Det3x3(bx, r.m10, r.m20, by, r.m11, r.m21, bz, r.m12, r.m22) * f,
                    CPB_Matrix3d::Det3x3(r.m00, bx, r.m20, r.m01, by, r.m21, r.m02, bz, r.m22) * f,
                    CPB_Matrix3d::Det3x3(r.m00, r.m10, bx, r.m01, r.m11, by, r.m02, r.m12, bz) * f};
    originValid = 1;
}

// Divides each of the first three columns by its length, translation row included: a length of 2
// turns a translation of 10 into 5. The fourth column of dst is not written, so the caller has to
// initialise it.
bool CPB_Context3d::PB_NormalizeMatrix(const float* src, float* dst) {
    const float a[3] = {std::hypot(src[0], src[4], src[8]), std::hypot(src[1], src[5], src[9]),
                        std::hypot(src[2], src[6], src[10])};
    // Lengths within 0.001 of the first count as uniform: 1, 1.0005, 1 do, while 1, 1.01, 1 do
    // not.
    lightScaleNonUniform = std::fabs(a[1] - a[0]) > 0.001f || std::fabs(a[2] - a[0]) > 0.001f;
    for (int c = 0; c < 3; ++c) {
        lightAxisScale[c] = a[c];
        // A collapsed axis gets the reciprocal 0, which turns it into zeros instead of dividing by
        // zero.
        lightAxisInvScale[c] = a[c] != 0 ? 1 / a[c] : 0.0f;
        for (int r = 0; r < 4; ++r)
            dst[4 * r + c] = src[4 * r + c] * lightAxisInvScale[c];
    }
    return lightScaleNonUniform;
}

// Here the rows are measured, not the columns as in the 4 x 4 overload, so lightAxisScale holds
// row lengths after this call.
bool CPB_Context3d::PB_NormalizeMatrix(const CPB_Matrix3d* src, CPB_Matrix3d* dst) {
    const float* s = &src->m00;
    float* d = &dst->m00;
    float a[3];
    for (int r = 0; r < 3; ++r)
        a[r] = std::hypot(s[3 * r], s[3 * r + 1], s[3 * r + 2]);
    lightScaleNonUniform = std::fabs(a[1] - a[0]) > 0.001f || std::fabs(a[2] - a[0]) > 0.001f;
    for (int r = 0; r < 3; ++r) {
        lightAxisScale[r] = a[r];
        lightAxisInvScale[r] = a[r] != 0 ? 1 / a[r] : 0.0f;
        for (int c = 0; c < 3; ++c)
            d[3 * r + c] = s[3 * r + c] * lightAxisInvScale[r];
        d[9 + r] = s[9 + r] * lightAxisInvScale[r];
    }
    return lightScaleNonUniform;
}

bool CPB_Context3d::TransformLights(const CPB_Matrix3d* m) {
    CPB_Matrix3d local{};
    const bool nonUniform = PB_NormalizeMatrix(m, &local);
    for (int32_t i = 0; i < lights.Count(); ++i)
        lights[i].TransformLight(local);
    return nonUniform;
}

bool CPB_Context3d::TransformLights(const float* m) {
    float local[16] = {};
    const bool nonUniform = PB_NormalizeMatrix(m, local);
    for (int32_t i = 0; i < lights.Count(); ++i) {
        CPB_Light3d& l = lights[i];
        const CPB_Point3d& d = l.direction;
        // Directions go through the 3 x 3 part alone, since a translation must not turn them, and
        // are brought back to unit length.
        l.eyeDirection = Normalized({d.x * local[0] + d.y * local[4] + d.z * local[8],
                                     d.x * local[1] + d.y * local[5] + d.z * local[9],
                                     d.x * local[2] + d.y * local[6] + d.z * local[10]});
        // For other light types eyePosition keeps its old value.
        if (l.type == CPB_Light3d::kPoint || l.type == CPB_Light3d::kSpot) {
            const CPB_Point3d& p = l.position;
            l.eyePosition = {p.x * local[0] + p.y * local[4] + p.z * local[8] + local[12],
                             p.x * local[1] + p.y * local[5] + p.z * local[9] + local[13],
                             p.x * local[2] + p.y * local[6] + p.z * local[10] + local[14]};
        }
    }
    return nonUniform;
}

void CPB_Context3d::TransformView(const float* m, uint8_t negateDirection) {
    // The third row is where the matrix sends the axis (0, 0, 1), translation left out.
    CPB_Point3d d = Normalized({m[8], m[9], m[10]});
    if (negateDirection)
        d = {-d.x, -d.y, -d.z};
    SetViewDirection(d);
}

void CPB_Context3d::TransformView(const CPB_Matrix3d* m, uint8_t negateDirection) {
    CPB_Point3d d{0, 0, 1};
    m->TransformPoint(d, 0);
    d = Normalized(d);
    if (negateDirection)
        d = {-d.x, -d.y, -d.z};
    SetViewDirection(d);
}

// Finds the screen bounds and depth range of a box, cutting it at the clip plane where needed. It
// works in the bbox arrays and leaves the transformed vertices alone. Unlike TransformVertices it
// does not apply portScale. out may be null when just the answer matters.
uint8_t CPB_Context3d::ProjectBBox(const float* m, const CPB_Point3d& scale, const CPB_Point3d& translate,
                                   const CPB_Point3d& min, const CPB_Point3d& max, CPB_Rect3d* out) {
    BoundsToPoints(bboxCorners, min, max);
    const bool perspective = IsPerspective(m);
    CPB_Point3d s{scale.x * vpScale.x, scale.y * vpScale.y, scale.z * vpScale.z};
    const CPB_Point3d t{translate.x + vpTranslate.x + accumOffset.x, translate.y + vpTranslate.y + accumOffset.y,
                        translate.z + vpTranslate.z + accumOffset.z};
    s = perspective ? CPB_Point3d{s.x * invNearPlane, s.y * invNearPlane, s.z * invNearPlane}
                    : CPB_Point3d{s.x, s.y, s.z * invNearPlane};
    const bool allInFront = MatrixTransform(m, s, t, bboxCorners, bboxTransformed, bboxProjected, bboxMarks, 8, 0);
    CPB_Rect3d b;
    bool any = false;
    const auto enter = [&](const CPB_Point3d& p) {
        if (!any) {
            b = {p.x, p.y, p.z, p.x, p.y, p.z};
            any = true;
            return;
        }
        b = {std::min(b.minX, p.x), std::min(b.minY, p.y), std::min(b.minZ, p.z),
             std::max(b.maxX, p.x), std::max(b.maxY, p.y), std::max(b.maxZ, p.z)};
    };
    if (allInFront) {
        for (const CPB_Point3d& p : bboxProjected)
            enter(p);
    } else {
        // ProjectTranslate goes by the member flag, which need not describe this matrix, so it is
        // switched for the cuts and put back afterwards.
        const uint8_t kept = orthographic;
        orthographic = !perspective;
        for (int i = 0; i < 8; ++i) {
            const CPB_Point3d& e0 = bboxTransformed[i];
            if (e0.z >= clipZ) {
                enter(bboxProjected[i]);
                continue;
            }
            // Cuts are made from the corner behind the plane towards neighbours in front of it, so
            // a crossing edge is entered once.
            for (int n : gPB_BoxConnection[i]) {
                const CPB_Point3d& e1 = bboxTransformed[n];
                if (!(e0.z < clipZ && e1.z > clipZ))
                    continue;
                // With clipZ = 1, e0.z = 0.5 and e1.z = 2.5, f is 0.25 and the cut lands at z =
                // 0.5 + 2 * 0.25 = 1.
                const float f = e1.z != e0.z ? (clipZ - e0.z) / (e1.z - e0.z) : 0.0f;
                const CPB_Point3d cut{e0.x + (e1.x - e0.x) * f, e0.y + (e1.y - e0.y) * f, e0.z + (e1.z - e0.z) * f};
                CPB_Point3d p;
                // No shift is passed, as the eye position already contains the translation.
                ProjectTranslate(&cut, 0, 0, &p);
                enter(p);
            }
        }
        orthographic = kept;
    }
    // Screen z is a reciprocal, so the clip plane has the largest z that can be seen, and clipZ
    // must not be zero.
    const float zMax = 1 / clipZ;
    const bool off = !any || b.maxZ <= 0 || b.minZ > zMax || (b.minZ <= 0 && b.maxZ > zMax);
    if (out)
        *out = off ? CPB_Rect3d{}
                   : CPB_Rect3d{b.minX, b.minY, std::min(b.minZ, zMax), b.maxX, b.maxY, std::min(b.maxZ, zMax)};
    return !off;
}

uint8_t CPB_Context3d::ProjectBBox(const CPB_Matrix3d& m, const CPB_Point3d& scale, const CPB_Point3d& translate,
                                   const CPB_Point3d& min, const CPB_Point3d& max, CPB_Rect3d* out) {
    float wide[16];
    Widen(m, orthographic, wide);
    return ProjectBBox(wide, scale, translate, min, max, out);
}

// Returns 0 for hidden, 1 for visible and 2 when there is no colour bucket. Without a depth test,
// or without an active z-buffer, a rectangle that meets the clip area counts as visible.
int CPB_Context3d::ZVisible(const CPB_Rect* rect, float depth, uint8_t testZ, int finestLevel) {
    // A rectangle is looked at within the clip rectangle; none means the whole bucket.
    CPB_Rect area = rect ? UsableClip() : Rect();
    if (rect) {
        const CPB_Rect r = ToPort(*rect);
        area = {std::max(area.left, r.left), std::max(area.top, r.top), std::min(area.right, r.right),
                std::min(area.bottom, r.bottom)};
        if (area.left >= area.right || area.top >= area.bottom)
            return 0;
    }
    if (!testZ)
        return 1;
    if (!colorBucket.mBaseAddr)
        return 2;
    if (!zBuffer || !GetZBufferActive())
        return 1;
    // The depth is scaled by 2^27 and shifted by the z translation to compare with the stored
    // values, of which a smaller one is farther away.
    const int32_t v = PB_WrapAdd(GetZTranslation(), PB_FloatToFixed(depth * 134217728.0f));
    const int finest = std::clamp(finestLevel, 0, kCoarsestLevel);
    const int32_t pitch = zBucket.mWidth;
    // Rows are visited from coarse to fine, so a large visible area is found early: offsets 0, 64,
    // 128, then 32, 96, then 16, 48 and so on. A finestLevel of 2 stops at every fourth row, and a
    // gap between those rows goes unnoticed.
    for (int level = kCoarsestLevel; level >= finest; --level) {
        const int step = 1 << level;
        for (int32_t offset = 0; area.top + offset < area.bottom; offset += step) {
            if (level < kCoarsestLevel && offset % (step * 2) == 0)
                continue;  // examined at a coarser level
            const int32_t* row = zBuffer + ptrdiff_t{area.top + offset} * pitch;
            for (int32_t x = area.left; x < area.right; ++x)
                if (row[x] < v)
                    return 1;
        }
    }
    return 0;
}

// Back faces.

void CPB_Context3d::SetBackFaceDirection(uint8_t direction) {
    backFaceDirection = direction;
    UpdateDecoders(decoderOffset, Decoder_Base::kUpdateCulling);
}

void CPB_Context3d::SetBackFaceCulling(uint8_t on) {
    backFaceCullingOff = !on;
    UpdateDecoders(decoderOffset, Decoder_Base::kUpdateCulling);
}

uint8_t CPB_Context3d::SetBackFaceArrayOffset(uint32_t offset) {
    // This is the bit of the first triangle, used from the next reset or marking on; bits below it
    // are kept.
    backFaceArrayOffset = offset;
    return 1;
}

namespace {

/// Sets or clears every bit from `start` on.
void PartialBits(CPB_BitArray& bits, uint32_t start, bool value) {
    const uint32_t count = bits.BitCount();
    uint32_t i = start;
    // Bits up to the next byte border are set one at a time and the rest by bytes: a start of 13
    // sets bits 13 to 15, then fills from byte 2.
    for (; i < count && (i & 7); ++i)
        bits.SetBit(i, value);
    if (i < count)
        std::fill(bits.Data() + (i >> 3), bits.Data() + bits.Count(), value ? 0xFF : 0);
}

}  // namespace

bool CPB_Context3d::ResetBackFaceArray(uint32_t triangles) {
    // The sum is tested in 64 bits, since in 32 it could wrap and size the array too small.
    if (uint64_t{triangles} + backFaceArrayOffset > UINT32_MAX || !backFaces.SetSize(triangles + backFaceArrayOffset))
        return false;
    // With culling on, the triangles begin as turned away and DecodeTriangles clears the bits of
    // those it handles; with culling off they begin clear.
    PartialBits(backFaces, backFaceArrayOffset, !backFaceCullingOff);
    return true;
}

SPB_BitArrayInfo* CPB_Context3d::GetBackFaceArray() {
    backFaces.GetStruct(backFaceInfo);
    return &backFaceInfo;
}

bool CPB_Context3d::BackFaceTriangles(const uint32_t* indices, uint32_t count) {
    if (!backFaces.SetSize(backFaceArrayOffset + count / 3))
        return false;
    PartialBits(backFaces, backFaceArrayOffset, false);
    // Null indices are no failure: the bits from the offset on simply stay clear.
    if (!indices)
        return true;
    for (uint32_t i = 0; i + 2 < count; i += 3) {
        bool away;
        // A vertex behind the clip plane has no usable screen position, so the side comes from eye
        // space, as the sign of the triple product a . (u x w) with the eye at zero.
        if (ZClipped()) {
            const CPB_Point3d &a = transformed[indices[i]], &b = transformed[indices[i + 1]],
                              &c = transformed[indices[i + 2]];
            const CPB_Point3d u{b.x - a.x, b.y - a.y, b.z - a.z}, w{c.x - b.x, c.y - b.y, c.z - b.z};
            const float d =
                a.x * (u.y * w.z - u.z * w.y) + a.y * (u.z * w.x - u.x * w.z) + a.z * (u.x * w.y - u.y * w.x);
            away = (d <= 0) != (backFaceDirection != 0);
        } else {
            const CPB_Point3d &p0 = projected[indices[i]], &p1 = projected[indices[i + 1]],
                              &p2 = projected[indices[i + 2]];
            // The exact opposite of Decoder_Base::FacesViewer, so both must change together.
            // Corners (0,0), (1,0), (0,1) give 1 > 0, which is away for direction 0.
            away = ((p0.x - p1.x) * (p1.y - p2.y) > (p1.x - p2.x) * (p0.y - p1.y)) != (backFaceDirection != 0);
        }
        backFaces.SetBit(backFaceArrayOffset + i / 3, away);
    }
    return true;
}
