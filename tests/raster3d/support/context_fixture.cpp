#include "tests/raster3d/support/context_fixture.h"

#include <numeric>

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

Target::Target(int width, int height, int depth, bool topDown)
    : bucket(width, height, depth, topDown), owner(MakeContext()), c(owner.get()) {
    c->AttachBucket(bucket.Bucket());
    c->AttachZBuffer(DescribeDepth(bucket.ZBuffer(), width, height));
}

void Transform(CPB_Context3d& c) {
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    c.TransformVertices(m, {1, 1, 1}, {}, 0);
}

namespace {

bool Textured(uint32_t mode) {
    return mode == CPB_Context3d::kRenderTexture || mode == CPB_Context3d::kRenderTextureLit;
}

/// What DrawScreen binds for the texture modes, when the caller has bound nothing.
uint32_t gChecker[16] = {0xFF2040FF, 0xFFFF4020, 0xFF2040FF, 0xFFFF4020, 0xFFFF4020, 0xFF2040FF,
                         0xFFFF4020, 0xFF2040FF, 0xFF2040FF, 0xFFFF4020, 0xFF2040FF, 0xFFFF4020,
                         0xFFFF4020, 0xFF2040FF, 0xFFFF4020, 0xFF2040FF};

}  // namespace

void DrawScreenTriangles(CPB_Context3d& c, const std::vector<std::vector<CPB_Point3d>>& triangles, uint32_t mode) {
    std::vector<CPB_Point3d> points, normals, colours;
    std::vector<CPB_Point2d> uvs;
    for (const auto& t : triangles)
        for (const CPB_Point3d& p : t) {
            points.push_back(p);
            normals.push_back({0.3f, -0.2f, -0.93f});
            colours.push_back({0.9f, 0.6f, 0.3f});
            uvs.push_back({p.x * 8, p.y * 8});
        }
    c.SetVerticesArray(points.data(), 3, uint32_t(points.size()));
    c.SetNormalsArray(normals.data(), 3, uint32_t(normals.size()));
    c.SetTextureCoordsArray(uvs.data(), 2, uint32_t(uvs.size()));
    static CPB_PixelBucket checker = DescribeTexture(gChecker, 4, 4);
    if (Textured(mode) && !c.GetTexture())
        c.SetTexture(&checker, 0, 0, CPB_Context3d::kChannelTexture);
    c.SetBackFaceCulling(0);
    c.SetRenderMode(mode);
    Transform(c);
    c.TransformUV();
    std::vector<uint32_t> indices(points.size());
    std::iota(indices.begin(), indices.end(), 0u);
    const CPB_Point3d colour{0.9f, 0.6f, 0.3f};
    c.RenderTriangles(indices.data(), uint32_t(indices.size()), &colour);
}

void DrawScreenPolygon(CPB_Context3d& c, const std::vector<CPB_Point3d>& corners, uint32_t mode) {
    std::vector<CPB_Point3d> normals(corners.size(), CPB_Point3d{0.3f, -0.2f, -0.93f});
    std::vector<CPB_Point2d> uvs;
    for (const CPB_Point3d& p : corners)
        uvs.push_back({p.x * 8, p.y * 8});
    std::vector<CPB_Point3d> points = corners;
    c.SetVerticesArray(points.data(), 3, uint32_t(points.size()));
    c.SetNormalsArray(normals.data(), 3, uint32_t(normals.size()));
    c.SetTextureCoordsArray(uvs.data(), 2, uint32_t(uvs.size()));
    static CPB_PixelBucket checker = DescribeTexture(gChecker, 4, 4);
    if (Textured(mode) && !c.GetTexture())
        c.SetTexture(&checker, 0, 0, CPB_Context3d::kChannelTexture);
    c.SetBackFaceCulling(0);
    c.SetRenderMode(mode);
    Transform(c);
    c.TransformUV();
    std::vector<uint32_t> indices(points.size());
    std::iota(indices.begin(), indices.end(), 0u);
    const CPB_Point3d colour{0.9f, 0.6f, 0.3f};
    c.RenderPolygon(indices.data(), uint32_t(indices.size()), &colour);
}
