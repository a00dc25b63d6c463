#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "raster3d/pb_context.h"
#include "tests/raster3d/support/context_fixture.h"
#include "tests/raster3d/support/gl_peer.h"

namespace {

constexpr int kSide = 128;
/// A grey that both turn into the byte 191.
constexpr float kClearGrey = 191.0f / 255;

/// How far a pixel centre lies from the segment (ax, ay)-(bx, by).
double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}
double DistanceToSegment(double px, double py, const CPB_Point3d& a, const CPB_Point3d& b) {
    return DistanceToSegment(px, py, a.x, a.y, b.x, b.y);
}

/// Colours 0x??RRGGBB equal to within one step a channel, as two roundings of one float may leave them.
bool SameColour(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 1)
            return false;
    return true;
}

/// The colour of triangle i: no two of the first 60,000 or so lie within one step a channel of each other.
CPB_Point3d DistinctColour(int i) {
    return {float(i % 251) / 255, float(i / 251 + 1) / 255, float(i * 7 % 253) / 255};
}

/// Draws the triangles, given in pixels, with the peer and flat with the context, and expects the same colour at
/// every pixel more than half a pixel from every edge, of which there must be at least `minimum`.
void ExpectTheSamePicture(GlPeer& peer, int side, std::vector<CPB_Point3d> points, std::vector<CPB_Point3d> colours,
                          int minimum) {
    peer.Draw(points, nullptr, &colours, {}, false);
    const std::vector<uint32_t> theirs = peer.Pixels();

    Target t(side, side);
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
    EXPECT_TRUE(t.bucket.GuardsIntact());

    int compared = 0, excused = 0, differing = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const bool same = SameColour(t.bucket.Pixel(x, y), theirs[size_t(y) * side + x]);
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
    EXPECT_GT(compared, minimum);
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
        colours.insert(colours.end(), 3, DistinctColour(i));
    }
    ExpectTheSamePicture(*peer, kSide, points, colours, kSide * kSide / 4);
}

TEST(PeerAgreement, ATriangleReachingFarOffTheScreenCoversWhatItCovers) {
    // One corner far to the left or right of a 512-pixel screen and two on it: past 2^19 pixels, edge positions
    // in fixed point would wrap.
    constexpr int kWide = 512;
    const std::unique_ptr<GlPeer> peer = GlPeer::Make(kWide, kWide);
    if (!peer)
        GTEST_SKIP() << "no EGL peer here";
    const std::vector<CPB_Point3d> colours(3, {0.9f, 0.6f, 0.3f});
    for (const float far : {5e5f, 6e5f, 1e6f, 1e8f}) {
        SCOPED_TRACE(far);
        ExpectTheSamePicture(*peer, kWide, {{-far, 260, 0.5f}, {400, 100, 0.5f}, {400, 500, 0.5f}}, colours,
                             kWide * kWide / 8);
        ExpectTheSamePicture(*peer, kWide, {{kWide + far, 260, 0.5f}, {100, 100, 0.5f}, {100, 500, 0.5f}}, colours,
                             kWide * kWide / 8);
    }
}

// --- Perspective scenes ---------------------------------------------------------------------------------------

/// The perspective scenes' target, larger than the flat one's: its triangles are many and large, and the pixels
/// near their outlines are not compared.
constexpr int kView = 256;
constexpr double kFocal = 200, kNear = 0.125, kCentre = kView / 2.0;

/// Flat triangles in eye space (x right, y down, z ahead), one colour a corner.
struct Scene {
    std::vector<CPB_Point3d> points, colours;

    void Add(const CPB_Point3d& a, const CPB_Point3d& b, const CPB_Point3d& c) {
        const int i = int(points.size() / 3);
        points.insert(points.end(), {a, b, c});
        colours.insert(colours.end(), 3, DistinctColour(i));
    }
    void AddQuad(const CPB_Point3d& a, const CPB_Point3d& b, const CPB_Point3d& c, const CPB_Point3d& d) {
        Add(a, b, c);
        Add(a, c, d);
    }
};

/// A triangle as the screen shows it: its outline after the near plane has cut it, and its plane n . p = d.
struct SeenTriangle {
    std::vector<std::array<double, 2>> outline;
    double nx, ny, nz, d;
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;  ///< the outline's bounds

    /// Whether the point lies within half a pixel of the outline's bounds, where the outline may touch it.
    bool Near(double px, double py) const {
        return px >= left - 0.5 && px <= right + 0.5 && py >= top - 0.5 && py <= bottom + 0.5;
    }
};

SeenTriangle See(const CPB_Point3d* corners) {
    std::vector<std::array<double, 3>> kept;
    for (int i = 0; i < 3; ++i) {
        const CPB_Point3d &a = corners[i], &b = corners[(i + 1) % 3];
        const double da = a.z - kNear, db = b.z - kNear;
        if (da >= 0)
            kept.push_back({a.x, a.y, a.z});
        if ((da < 0) != (db < 0)) {
            const double t = da / (da - db);
            kept.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), kNear});
        }
    }
    SeenTriangle seen;
    for (const auto& p : kept) {
        const double x = kCentre + kFocal * p[0] / p[2], y = kCentre + kFocal * p[1] / p[2];
        seen.outline.push_back({x, y});
        seen.left = std::min(seen.left, x), seen.right = std::max(seen.right, x);
        seen.top = std::min(seen.top, y), seen.bottom = std::max(seen.bottom, y);
    }
    const CPB_Point3d &a = corners[0], &b = corners[1], &c = corners[2];
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    seen.nx = uy * vz - uz * vy;
    seen.ny = uz * vx - ux * vz;
    seen.nz = ux * vy - uy * vx;
    seen.d = seen.nx * a.x + seen.ny * a.y + seen.nz * a.z;
    return seen;
}

/// The depth at which the ray through the screen point meets the triangle, when its outline holds the point.
std::optional<double> DepthAt(const SeenTriangle& t, double px, double py) {
    const size_t n = t.outline.size();
    if (n < 3)
        return std::nullopt;
    int positive = 0, negative = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto &a = t.outline[i], &b = t.outline[(i + 1) % n];
        const double cross = (b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0]);
        positive += cross > 0;
        negative += cross < 0;
    }
    if (positive && negative)
        return std::nullopt;
    const double rx = (px - kCentre) / kFocal, ry = (py - kCentre) / kFocal;
    const double z = t.d / (t.nx * rx + t.ny * ry + t.nz);
    return z >= kNear ? std::optional<double>(z) : std::nullopt;
}

/// The scene drawn by the context through the same pinhole as the peer's, flat, every triangle on its own.
std::vector<uint32_t> DrawOurs(const Scene& scene) {
    Target t(kView, kView);
    t.c->SetClearColor({kClearGrey, kClearGrey, kClearGrey});
    t.c->ClearColorAndZ(nullptr);
    t.c->SetNearPlane(float(kNear));
    std::vector<CPB_Point3d> points = scene.points;
    t.c->SetVerticesArray(points.data(), 3, uint32_t(points.size()));
    t.c->SetBackFaceCulling(0);
    t.c->SetRenderMode(CPB_Context3d::kRenderFlat);
    // Row vectors: w = z, so that a point lands at the centre plus focal x / z.
    const float projective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    t.c->TransformVertices(projective, {float(kFocal), float(kFocal), 1}, {float(kCentre), float(kCentre), 0}, 0);
    std::vector<CPB_Point3d> colours = scene.colours;
    for (uint32_t i = 0; i < points.size(); i += 3) {
        const uint32_t triangle[3] = {i, i + 1, i + 2};
        t.c->RenderTriangles(triangle, 3, &colours[i]);
    }
    EXPECT_TRUE(t.bucket.GuardsIntact());
    std::vector<uint32_t> pixels(size_t(kView) * kView);
    for (int y = 0; y < kView; ++y)
        for (int x = 0; x < kView; ++x)
            pixels[size_t(y) * kView + x] = t.bucket.Pixel(x, y);
    return pixels;
}

/// Our picture against the peer's and against the triangle that is really nearest, at every pixel more than half a
/// pixel from each triangle's outline on the screen and whose two nearest triangles are not a tie that depth buffers
/// of 24 bits cannot part. Empty when all three agree, else what differs.
std::string Disagreement(const Scene& scene, const std::vector<uint32_t>& ours, const std::vector<uint32_t>& theirs) {
    std::vector<SeenTriangle> seen;
    for (size_t i = 0; i < scene.points.size(); i += 3)
        seen.push_back(See(&scene.points[i]));
    const auto colourOf = [&](size_t triangle) {
        const CPB_Point3d& c = scene.colours[triangle * 3];
        return uint32_t(std::lround(c.x * 255)) << 16 | uint32_t(std::lround(c.y * 255)) << 8 |
               uint32_t(std::lround(c.z * 255));
    };
    const uint32_t grey = uint32_t(std::lround(kClearGrey * 255)) * 0x010101u;
    int compared = 0, differing = 0, oursRight = 0, theirsRight = 0, oursWrong = 0;
    std::ostringstream first;
    for (int y = 0; y < kView; ++y)
        for (int x = 0; x < kView; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            bool nearEdge = false;
            double nearest = INFINITY, second = INFINITY;
            size_t front = seen.size();
            for (size_t k = 0; k < seen.size() && !nearEdge; ++k) {
                if (!seen[k].Near(px, py))
                    continue;
                const auto& outline = seen[k].outline;
                for (size_t e = 0; e < outline.size() && !nearEdge; ++e) {
                    const auto &a = outline[e], &b = outline[(e + 1) % outline.size()];
                    nearEdge = DistanceToSegment(px, py, a[0], a[1], b[0], b[1]) <= 0.5;
                }
                if (const std::optional<double> z = DepthAt(seen[k], px, py)) {
                    if (*z < nearest) {
                        second = nearest, nearest = *z, front = k;
                    } else {
                        second = std::min(second, *z);
                    }
                }
            }
            // A tie: the nearer two lie closer in window depth (1 - near / z) than a few steps of 24 bits, or
            // than 10^-4 of the nearer's.
            const double gap = kNear / nearest - kNear / second;
            if (nearEdge || (nearest < INFINITY && gap < std::max(1e-4 * kNear / nearest, 8.0 / 16777216)))
                continue;
            ++compared;
            const uint32_t mine = ours[size_t(y) * kView + x], peer = theirs[size_t(y) * kView + x];
            const uint32_t truth = front < seen.size() ? colourOf(front) : grey;
            oursWrong += !SameColour(mine, truth);
            if (SameColour(mine, peer))
                continue;
            oursRight += SameColour(mine, truth);
            theirsRight += SameColour(peer, truth);
            if (differing++ == 0)
                first << std::hex << " first at (" << std::dec << x << ", " << y << "): ours " << std::hex << mine
                      << ", the peer's " << peer << ", nearest " << truth;
        }
    EXPECT_GT(compared, kView * kView / 4);
    if (!differing && !oursWrong)
        return {};
    std::ostringstream out;
    out << oursWrong << " of " << compared << " pixels do not show the nearest triangle; " << differing
        << " differ from the peer's, ours right at " << oursRight << ", the peer's at " << theirsRight << ";"
        << first.str();
    return out.str();
}

TEST(PeerAgreement, AFloorAndAWallPassingTheEyeHideWhatLiesBehindThem) {
    const std::unique_ptr<GlPeer> peer = GlPeer::Make(kView, kView);
    if (!peer)
        GTEST_SKIP() << "no EGL peer here";
    peer->UsePerspective(float(kFocal), float(kNear));
    for (const float s : {100.0f, 3000.0f, 10000.0f}) {
        // A floor one unit below the eye and a wall 1.5 units to its right, both reaching s every way, so that
        // the near plane cuts them and their cut corners land far off the screen.
        Scene scene;
        scene.AddQuad({-s, 1, -s}, {s, 1, -s}, {s, 1, s}, {-s, 1, s});
        scene.AddQuad({1.5f, -s, -s}, {1.5f, 1, -s}, {1.5f, 1, s}, {1.5f, -s, s});
        // Small triangles in front of them, and others behind the wall and under the floor that must not show.
        std::mt19937 rng(38);
        std::uniform_real_distribution<float> unit(0, 1);
        for (int i = 0; i < 60; ++i) {
            CPB_Point3d at{-3 + 4.3f * unit(rng), -2 + 2.8f * unit(rng), 1 + 14 * unit(rng)};
            if (i % 3 == 1)
                at.x = 2 + 3 * unit(rng);
            if (i % 3 == 2)
                at.y = 1.2f + 2 * unit(rng);
            const float size = 0.2f + 0.8f * unit(rng);
            scene.Add(at, {at.x + size, at.y + size * (unit(rng) - 0.5f), at.z + size * (unit(rng) - 0.5f)},
                      {at.x + size * (unit(rng) - 0.5f), at.y + size, at.z + size * (unit(rng) - 0.5f)});
        }
        // Tiles lying on the floor and on the wall, a thousandth or so of their distance in front, a third of them
        // reaching behind the eye: only depth as exact as the unclipped triangles' keeps the cut floor and wall
        // behind them.
        for (int i = 0; i < 60; ++i) {
            const float lift = 5e-4f + 2.5e-3f * unit(rng), size = 0.3f + 1.2f * unit(rng);
            const float z = i % 3 ? 0.6f + 16 * unit(rng) : -1 + unit(rng);
            const float length = i % 3 ? size : 1.5f + 3 * unit(rng);
            if (i % 2) {
                const float x = -4 + 5 * unit(rng), y = 1 - lift;
                scene.AddQuad({x, y, z}, {x + size, y, z}, {x + size, y, z + length}, {x, y, z + length});
            } else {
                const float x = 1.5f - 1.5f * lift, y = -2 + 2.5f * unit(rng);
                scene.AddQuad({x, y, z}, {x, y + size, z}, {x, y + size, z + length}, {x, y, z + length});
            }
        }
        peer->Draw(scene.points, nullptr, &scene.colours, {}, false);
        EXPECT_EQ(Disagreement(scene, DrawOurs(scene), peer->Pixels()), "") << "reaching " << s;
    }
}

TEST(PeerAgreement, RandomTrianglesCutByTheNearPlaneKeepTheirDepthOrder) {
    const std::unique_ptr<GlPeer> peer = GlPeer::Make(kView, kView);
    if (!peer)
        GTEST_SKIP() << "no EGL peer here";
    peer->UsePerspective(float(kFocal), float(kNear));
    // 400 triangles of up to twelve units, some corners behind the eye, so that about a third are cut.
    std::mt19937 rng(38);
    std::uniform_real_distribution<float> across(-6, 6), deep(-4, 30);
    Scene scene;
    int cut = 0;
    for (int i = 0; i < 400; ++i) {
        CPB_Point3d corners[3];
        for (CPB_Point3d& p : corners)
            p = {across(rng), across(rng) * 0.5f, deep(rng)};
        cut += std::any_of(std::begin(corners), std::end(corners), [](auto& p) { return p.z < kNear; });
        scene.Add(corners[0], corners[1], corners[2]);
    }
    ASSERT_GT(cut, 80);
    peer->Draw(scene.points, nullptr, &scene.colours, {}, false);
    EXPECT_EQ(Disagreement(scene, DrawOurs(scene), peer->Pixels()), "");
}

}  // namespace
