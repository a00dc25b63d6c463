/*
 * Gives tests a context that draws into guarded memory, and draws corners given in screen pixels
 * through it. Target attaches its bucket and depth buffer to a new context. Both public draw
 * functions end in DrawCorners, which sets the vertex, normal and texture coordinate arrays, lets
 * Prepare bind what the mode reads and run the transforms, and then calls the render operation.
 * That order matters, because the transforms work on the arrays set before them.
 */
#include "tests/raster3d/support/context_fixture.h"

#include <numeric>

#include "raster3d/pb_context.h"

// Rows are taken as packed and 32 bits deep, so a 4 texel wide texture has rows of 16 bytes and
// the texels must hold width * height words.
CPB_PixelBucket DescribeTexture(uint32_t* texels, int width, int height) {
    CPB_PixelBucket b;
    PB_DescribeBucket(&b, reinterpret_cast<uint8_t*>(texels), width * 4, width, height, 32, 32, 4, true, 0);
    return b;
}

CPB_PixelBucket DescribeDepth(int32_t* depths, int width, int height) {
    CPB_PixelBucket b;
    PB_DescribeBucket(&b, reinterpret_cast<uint8_t*>(depths), width * 4, width, height, 32, 32, 4, true, 0);
    return b;
}

// The members are built in declaration order, so c can be taken from owner. They are destroyed in
// reverse, so the context is released while the memory it draws into still exists.
Target::Target(int width, int height, int depth, bool topDown)
    : bucket(width, height, depth, topDown), owner(MakeContext()), c(owner.get()) {
    c->AttachBucket(bucket.Bucket());
    // Depths are 4 bytes each in packed rows, whatever the colour depth or row padding of the
    // bucket.
    c->AttachZBuffer(DescribeDepth(bucket.ZBuffer(), width, height));
}

void Transform(CPB_Context3d& c) {
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    c.TransformVertices(m, {1, 1, 1}, {}, 0);
}

void TransformAll(CPB_Context3d& c) {
    Transform(c);
    c.TransformUV();
    CPB_Matrix3d identity;
    identity.Identity();
    c.TransformLights(&identity);
    c.TransformEnv(&identity);
}

namespace {

// The two environment texture modes also count as Environment, so Prepare binds a texture and an
// environment map for them.
bool Textured(uint32_t mode) {
    return mode == CPB_Context3d::kRenderTexture || mode == CPB_Context3d::kRenderTextureLit ||
           mode == CPB_Context3d::kRenderEnvironmentTexture || mode == CPB_Context3d::kRenderEnvironmentTextureAlt;
}

bool Environment(uint32_t mode) {
    return mode == CPB_Context3d::kRenderEnvironment || mode == CPB_Context3d::kRenderEnvironmentTexture ||
           mode == CPB_Context3d::kRenderEnvironmentTextureAlt;
}

/// A 256 x 256 environment map of two tones.
CPB_PixelBucket* EnvironmentMap() {
    static std::vector<uint32_t> texels = [] {
        std::vector<uint32_t> t(256 * 256);
        // Row plus column gives diagonal bands 32 texels wide: texel (0, 0) sums to 0 and is
        // light, texel (20, 20) sums to 40 and is dark.
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = (i / 256 + i % 256) % 64 < 32 ? 0xFF80C0E0 : 0xFF406080;
        return t;
    }();
    static CPB_PixelBucket map = DescribeTexture(texels.data(), 256, 256);
    return &map;
}

/// What DrawScreen binds for the texture modes, when the caller has bound nothing.
uint32_t gChecker[16] = {0xFF2040FF, 0xFFFF4020, 0xFF2040FF, 0xFFFF4020, 0xFFFF4020, 0xFF2040FF,
                         0xFFFF4020, 0xFF2040FF, 0xFF2040FF, 0xFFFF4020, 0xFF2040FF, 0xFFFF4020,
                         0xFFFF4020, 0xFF2040FF, 0xFFFF4020, 0xFF2040FF};

void Prepare(CPB_Context3d& c, uint32_t mode) {
    static CPB_PixelBucket checker = DescribeTexture(gChecker, 4, 4);
    // A texture the caller has bound is kept; the environment map below is bound regardless.
    if (Textured(mode) && !c.GetTexture())
        c.SetTexture(&checker, 0, 0, CPB_Context3d::kChannelTexture);
    if (Environment(mode))
        c.SetTexture(EnvironmentMap(), 0, 0, CPB_Context3d::kChannelEnvironment);
    if (mode == CPB_Context3d::kRenderShadow)
        c.AllocShadowBuffer();
    c.SetBackFaceCulling(0);
    c.SetRenderMode(mode);
    TransformAll(c);
}

}  // namespace

namespace {

/// Draws the corners, which the render operation names 0, 1, 2, ..., with what every mode reads.
void DrawCorners(CPB_Context3d& c, std::vector<CPB_Point3d> points, uint32_t mode,
                 bool (CPB_Context3d::*render)(const uint32_t*, uint32_t, const CPB_Point3d*)) {
    // The normal has a length of about 0.997, so it is close to a unit vector, and it is the same
    // at each corner.
    std::vector<CPB_Point3d> normals(points.size(), CPB_Point3d{0.3f, -0.2f, -0.93f});
    std::vector<CPB_Point2d> uvs;
    for (const CPB_Point3d& p : points)
        uvs.push_back({p.x / 16, p.y / 16});  // a texture repeat every 16 pixels
    c.SetVerticesArray(points.data(), 3, uint32_t(points.size()));
    c.SetNormalsArray(normals.data(), 3, uint32_t(normals.size()));
    c.SetTextureCoordsArray(uvs.data(), 2, uint32_t(uvs.size()));
    Prepare(c, mode);
    std::vector<uint32_t> indices(points.size());
    std::iota(indices.begin(), indices.end(), 0u);
    const CPB_Point3d colour{0.9f, 0.6f, 0.3f};
    (c.*render)(indices.data(), uint32_t(indices.size()), &colour);
}

using Render = bool (CPB_Context3d::*)(const uint32_t*, uint32_t, const CPB_Point3d*);

}  // namespace

// Joins the triangles into one list, so two of them are drawn with indices 0 to 5. Each entry must
// hold three corners, or the later ones shift into other triangles.
void DrawScreenTriangles(CPB_Context3d& c, const std::vector<std::vector<CPB_Point3d>>& triangles, uint32_t mode) {
    std::vector<CPB_Point3d> points;
    for (const auto& t : triangles)
        points.insert(points.end(), t.begin(), t.end());
    DrawCorners(c, std::move(points), mode, static_cast<Render>(&CPB_Context3d::RenderTriangles));
}

void DrawScreenPolygon(CPB_Context3d& c, const std::vector<CPB_Point3d>& corners, uint32_t mode) {
    DrawCorners(c, corners, mode, static_cast<Render>(&CPB_Context3d::RenderPolygon));
}
