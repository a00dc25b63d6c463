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

TEST(ConcurrentContexts, HoldOneSixteenBitLayoutAtATime) {
    // The 16-bit layout is the process's: a second layout would change what the first context's pixels mean.
    GuardedBucket wide(8, 8, 16), plain(8, 8, 16), alsoWide(8, 8, 16);
    CPB_PixelBucket greenSix = wide.Bucket(), fiveFiveFive = plain.Bucket(), greenSixToo = alsoWide.Bucket();
    greenSix.mPixelFormat = greenSixToo.mPixelFormat = 12;
    fiveFiveFive.mPixelFormat = 0;
    const auto clearRed = [](C& c) {
        c.SetClearColor({200.0f / 255, 0, 0});
        c.ClearBucket(nullptr);
        return c.GetBucket()->mValid ? *reinterpret_cast<const uint16_t*>(c.GetBucket()->PixelPtr(3, 3)) : -1;
    };

    ContextPtr first = MakeContext(), second = MakeContext(), third = MakeContext();
    ASSERT_EQ(first->AttachBucket(greenSix), 1);
    EXPECT_EQ(clearRed(*first), 0xC800);
    EXPECT_EQ(second->AttachBucket(fiveFiveFive), 0);
    EXPECT_STRNE(second->LastError(), "");
    EXPECT_FALSE(second->GetBucket()->mValid);
    EXPECT_EQ(clearRed(*first), 0xC800);  // still 5-6-5

    ASSERT_EQ(third->AttachBucket(greenSixToo), 1);  // the same layout is shared
    EXPECT_STREQ(third->LastError(), "");
    EXPECT_EQ(clearRed(*third), 0xC800);

    // Once no context draws in 5-6-5, the other layout may be had.
    first.reset();
    EXPECT_EQ(second->AttachBucket(fiveFiveFive), 0);
    GuardedBucket deep(8, 8, 32);
    ASSERT_EQ(third->AttachBucket(deep.Bucket()), 1);
    ASSERT_EQ(second->AttachBucket(fiveFiveFive), 1);
    EXPECT_EQ(clearRed(*second), 0x6400);
    EXPECT_TRUE(wide.GuardsIntact() && plain.GuardsIntact() && alsoWide.GuardsIntact());
}

TEST(ConcurrentContexts, KeepTheirOwnEnvironmentDither) {
    const auto drawEnvironment = [](Target& t) {
        t.bucket.Fill(0);
        t.c->ClearZBuffer(nullptr);
        DrawScreenPolygon(*t.c, {{3, 2, 1}, {44, 9, 2}, {30, 45, 3}, {6, 38, 1.5f}}, C::kRenderEnvironment);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                pixels.push_back(t.bucket.Pixel(x, y));
        return pixels;
    };
    Target first(kSide, kSide), second(kSide, kSide);
    const std::vector<uint32_t> before = drawEnvironment(first);
    second.c->SetRenderHint(C::kHintEnvDither, 6u);
    EXPECT_EQ(second.c->GetRenderHint(C::kHintEnvDither), 6u);
    EXPECT_NE(drawEnvironment(second), before);  // the amount shows in the pixels
    EXPECT_EQ(first.c->GetRenderHint(C::kHintEnvDither), 0u);
    EXPECT_EQ(drawEnvironment(first), before);
}
