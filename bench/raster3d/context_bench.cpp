/*
 * Times whole frames of the 3D context against two other renderers and reports each pair as a
 * ratio. A Scene holds random triangles built from a fixed seed, and ContextDrawing turns them
 * into one frame on its own target. VersusPeer sends that scene through the context and through a
 * GlPeer, after leaving early when there is no peer or no Gouraud span to measure. The comparison
 * with QK_Raster3D converts the same points into QK_poly records and leaves lighting out.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/ratio.h"
#include "gfx/image/qk_base_image.h"
#include "gfx/raster/qk_poly.h"
#include "gfx/raster/qk_raster3d.h"
#include "raster3d/pb_context.h"
#include "raster3d/pb_scanner_gouraud.h"
#include "raster3d/pb_span_template.h"
#include "tests/raster3d/support/context_fixture.h"
#include "tests/raster3d/support/gl_peer.h"

// Single-threaded, 512 x 512, 32-bit with depth: the 3D context against Mesa's llvmpipe on one thread drawing the
// same triangles, and against QK_Raster3D on the flat triangles it can draw. Each ratio is the context's best time
// over the other's, so below 1 means the context is faster.

namespace {

constexpr int kSide = 512;
constexpr int kTriangles = 20000;

/// Right triangles of `area` pixels scattered over the target, each at a depth of its own, and their normals.
struct Scene {
    // points and normals run in parallel, three entries to a triangle, while faceNormals has one
    // entry to a triangle.
    std::vector<CPB_Point3d> points, normals, faceNormals;
    std::vector<uint32_t> indices;

    explicit Scene(float area) {
        std::mt19937 rng(8);
        // A right triangle with two legs of sqrt(2 * area) covers area pixels: 8 gives legs of 4,
        // and 2000 gives about 63. Corners start no further than kSide - leg, so no triangle
        // crosses the border.
        const float leg = std::sqrt(2 * area);
        std::uniform_real_distribution<float> at(0, kSide - leg), unit(0, 1);
        for (int i = 0; i < kTriangles; ++i) {
            const float x = at(rng), y = at(rng), z = 0.2f + 0.7f * unit(rng);
            points.insert(points.end(), {{x, y, z}, {x + leg, y, z}, {x, y + leg, z}});
            const float a = unit(rng) * 6.2831853f;
            // Unit length, since 0.36 + 0.64 = 1. Only the direction around z varies, so the dot
            // product with kLight stays between about -0.03 and 0.95 and the triangles differ in
            // shade.
            const CPB_Point3d n{0.6f * std::cos(a), 0.6f * std::sin(a), -0.8f};
            normals.insert(normals.end(), 3, n);
            faceNormals.push_back(n);
        }
        for (uint32_t i = 0; i < points.size(); ++i)
            indices.push_back(i);
    }
};

const CPB_Point3d kLight{0.577f, 0.577f, -0.577f};

/// One frame of the context: clear depth, transform and light, draw.
struct ContextDrawing {
    Target target{kSide, kSide};

    explicit ContextDrawing(uint32_t mode) {
        // All triangles wind the same way, so culling that side would empty the whole picture.
        target.c->SetBackFaceCulling(0);
        target.c->SetRenderMode(mode);
        target.c->SetLightCache(CPB_Context3d::kLightCacheVertex);
        target.c->SetLightDirection(0, kLight);
    }
    void Draw(Scene& s, bool faceLit) {
        CPB_Context3d& c = *target.c;
        // The same triangles come back each frame at the same depths, so without this clear a
        // frame would be tested against the depths of the one before.
        c.ClearZBuffer(nullptr);
        c.SetVerticesArray(s.points.data(), 3, uint32_t(s.points.size()));
        c.SetNormalsArray(s.normals.data(), 3, uint32_t(s.normals.size()));
        Transform(c);
        CPB_Matrix3d identity;
        identity.Identity();
        c.TransformLights(&identity);
        // The face normals equal the corner normals of their triangles, so flat and Gouraud frames
        // are lit from the same directions.
        if (faceLit)
            c.SetPolyNormals(s.faceNormals.data());
        const CPB_Point3d colour{0.9f, 0.6f, 0.3f};
        c.RenderTriangles(s.indices.data(), uint32_t(s.indices.size()), &colour);
    }
};

bool HasGouraudSpans() {
    // Lets the scanner choose its span procedure on a tiny target; if it settles on the null
    // procedure, there is nothing to time.
    Target t(8, 8);
    t.c->gouraudScanner->UpdateScanner();
    return t.c->gouraudScanner->mScanProc != LocalScanTwoEdgesNULL;
}

void VersusPeer(benchmark::State& state, float area, uint32_t mode, bool smooth) {
    // Both reasons to skip are checked before the scene is built, and peer must not be used before
    // the null check.
    const std::unique_ptr<GlPeer> peer = GlPeer::Make(kSide, kSide);
    if (!peer)
        return state.SkipWithError("no EGL peer here");
    if (mode == CPB_Context3d::kRenderGouraud && !HasGouraudSpans())
        return state.SkipWithError("the Gouraud spans are not built yet");
    Scene scene(area);
    ContextDrawing drawing(mode);
    ReportRatio(
        state, [&] { drawing.Draw(scene, mode == CPB_Context3d::kRenderFlat); },
        [&] { peer->Draw(scene.points, &scene.normals, nullptr, kLight, smooth); });
}

void BM_LitFlatTriangles8VersusLlvmpipe(benchmark::State& state) {
    VersusPeer(state, 8, CPB_Context3d::kRenderFlat, false);
}
void BM_LitFlatTriangles32VersusLlvmpipe(benchmark::State& state) {
    VersusPeer(state, 32, CPB_Context3d::kRenderFlat, false);
}
void BM_LitGouraudTriangles8VersusLlvmpipe(benchmark::State& state) {
    VersusPeer(state, 8, CPB_Context3d::kRenderGouraud, true);
}
void BM_LitGouraudTriangles32VersusLlvmpipe(benchmark::State& state) {
    VersusPeer(state, 32, CPB_Context3d::kRenderGouraud, true);
}
void BM_GouraudFillVersusLlvmpipe(benchmark::State& state) {
    // 20000 triangles of 2000 pixels are 40 million pixels, about 150 times the target, so filling
    // outweighs the setup of triangles here.
    VersusPeer(state, 2000, CPB_Context3d::kRenderGouraud, true);
}

/// Flat triangles through QK_Raster3D, given in its clip space (x and y in half heights, larger z nearer).
void BM_FlatTrianglesVersusRaster3D(benchmark::State& state) {
    Scene scene(float(state.range(0)));
    ContextDrawing drawing(CPB_Context3d::kRenderFlat);
    drawing.target.c->SetLightCache(CPB_Context3d::kLightCacheNone);
    QK_BaseImage image(kSide, kSide);
    QK_Raster3D raster;
    raster.SetDest(image.Image());
    // The context's colour of 0.9, 0.6, 0.3 on a scale of 255.
    raster.SetColor(230, 153, 76);
    std::vector<QK_poly> polys(kTriangles);
    for (int i = 0; i < kTriangles; ++i) {
        polys[size_t(i)].count = 3;
        for (int k = 0; k < 3; ++k) {
            const CPB_Point3d& p = scene.points[size_t(3 * i + k)];
            QK_polyVertex& v = polys[size_t(i)].vertices[k];
            // Pixel x of 0 and 512 becomes -1 and 1, and y is flipped. Depth is reversed as well:
            // 0.2 becomes 0.6 and 0.9 becomes -0.8, so the nearer triangle keeps the larger z.
            v.x = (p.x - kSide / 2) / (kSide / 2), v.y = (kSide / 2 - p.y) / (kSide / 2), v.z = 1 - 2 * p.z, v.w = 1;
        }
    }
    // DrawPoly takes a pointer it may write through, so each frame draws from a fresh copy of
    // polys. The sizes match, so the assignment reuses the storage.
    std::vector<QK_poly> work = polys;
    ReportRatio(
        state, [&] { drawing.Draw(scene, false); },
        [&] {
            raster.ClearZ();
            work = polys;
            for (QK_poly& poly : work)
                raster.DrawPoly(&poly);
        });
}

BENCHMARK(BM_LitFlatTriangles8VersusLlvmpipe)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LitFlatTriangles32VersusLlvmpipe)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LitGouraudTriangles8VersusLlvmpipe)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LitGouraudTriangles32VersusLlvmpipe)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GouraudFillVersusLlvmpipe)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatTrianglesVersusRaster3D)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace
