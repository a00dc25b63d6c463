#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "raster3d/pb_context.h"
#include "tests/raster3d/support/context_fixture.h"

// Contexts on different threads share only tables that are built once; each draws what it draws alone. Under the
// thread sanitizer this also shows that nothing shared is written while another context reads it.

namespace {

using C = CPB_Context3d;

constexpr int kSide = 48;

/// Every render mode, in 32 and 16 bits, into fresh contexts, and a few lines; the pixels of each picture in turn.
std::vector<uint32_t> DrawEveryMode() {
    std::vector<uint32_t> pixels;
    for (int depth : {32, 16})
        for (uint32_t mode = 0; mode < C::kRenderModeCount; ++mode) {
            Target t(kSide, kSide, depth);
            t.bucket.Fill(0);
            t.c->ClearZBuffer(nullptr);
            DrawScreenPolygon(*t.c, {{3, 2, 1}, {44, 9, 2}, {30, 45, 3}, {6, 38, 1.5f}}, mode);
            // Lines in the same mode, over the polygon.
            std::vector<CPB_Point3d> ends = {{2, 40, 0.5f}, {45, 4, 0.5f}, {20, 46, 0.5f}};
            t.c->SetVerticesArray(ends.data(), 3, uint32_t(ends.size()));
            t.c->SetNormalsArray(nullptr, 3, 0);
            t.c->SetTextureCoordsArray(nullptr, 2, 0);
            Transform(*t.c);
            const uint32_t indices[3] = {0, 1, 2};
            const CPB_Point3d white{1, 1, 1};
            t.c->RenderLineStrip(indices, 3, &white);
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    pixels.push_back(t.bucket.Pixel(x, y));
        }
    return pixels;
}

TEST(ConcurrentContexts, DrawAsTheyDrawAlone) {
    const std::vector<uint32_t> alone = DrawEveryMode();
    constexpr int kThreads = 4;
    std::vector<std::vector<uint32_t>> drawn(kThreads);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&drawn, i] {
                for (int round = 0; round < 3; ++round)
                    drawn[size_t(i)] = DrawEveryMode();
            });
    }
    for (const std::vector<uint32_t>& pixels : drawn)
        EXPECT_EQ(pixels, alone);
}

}  // namespace
