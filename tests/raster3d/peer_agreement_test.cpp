#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "raster3d/pb_context.h"
#include "tests/raster3d/support/context_fixture.h"
#include "tests/raster3d/support/gl_peer.h"

namespace {

constexpr int kSide = 128;
/// A grey that both turn into the byte 191.
constexpr float kClearGrey = 191.0f / 255;

/// How far a pixel centre lies from the segment a-b.
double DistanceToSegment(double px, double py, const CPB_Point3d& a, const CPB_Point3d& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

/// Colours 0x??RRGGBB equal to within one step a channel, as two roundings of one float may leave them.
bool SameColour(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 1)
            return false;
    return true;
}

TEST(PeerAgreement, TrianglesCoverTheSamePixelsInTheSameDepthOrder) {
    const std::unique_ptr<GlPeer> peer = GlPeer::Make(kSide, kSide);
    if (!peer)
        GTEST_SKIP() << "no EGL peer here";
    std::mt19937 rng(27);
    std::uniform_real_distribution<float> at(-8, kSide + 8), size(2, 40), unit(0, 1);
    std::vector<CPB_Point3d> points, colours;
    for (int i = 0; i < 300; ++i) {
        const float x = at(rng), y = at(rng), s = size(rng);
        // Each triangle at a depth of its own, out of drawing order, so that the depth test decides and nearer and
        // farther are never close calls.
        const float z = 0.2f + 0.7f * float((i * 37) % 300) / 300;
        points.push_back({x, y, z});
        points.push_back({x + s * unit(rng) + 1, y + s * (unit(rng) - 0.5f), z});
        points.push_back({x + s * (unit(rng) - 0.5f), y + s * unit(rng) + 1, z});
        const CPB_Point3d colour{float(i % 251) / 255, float(i / 251 + 1) / 255, float(i * 7 % 253) / 255};
        colours.insert(colours.end(), 3, colour);
    }
    peer->Draw(points, nullptr, &colours, {}, false);
    const std::vector<uint32_t> theirs = peer->Pixels();

    Target t(kSide, kSide);
    t.c->SetClearColor({kClearGrey, kClearGrey, kClearGrey});
    t.c->ClearBucket(nullptr);
    t.c->SetVerticesArray(points.data(), 3, uint32_t(points.size()));
    t.c->SetBackFaceCulling(0);
    t.c->SetRenderMode(CPB_Context3d::kRenderFlat);
    Transform(*t.c);
    for (uint32_t i = 0; i < points.size(); i += 3) {
        const uint32_t triangle[3] = {i, i + 1, i + 2};
        t.c->RenderTriangles(triangle, 3, &colours[i]);
    }

    int compared = 0, excused = 0, differing = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const bool same = SameColour(t.bucket.Pixel(x, y), theirs[size_t(y) * kSide + x]);
            double nearest = 1e9;
            for (size_t k = 0; k < points.size(); k += 3)
                for (int e = 0; e < 3; ++e)
                    nearest =
                        std::min(nearest, DistanceToSegment(x + 0.5, y + 0.5, points[k + e], points[k + (e + 1) % 3]));
            if (nearest <= 0.5) {
                excused += !same;
                continue;
            }
            ++compared;
            differing += !same;
        }
    EXPECT_EQ(differing, 0) << "of " << compared << " compared, " << excused << " excused";
    EXPECT_GT(compared, kSide * kSide / 4);
}

}  // namespace
