#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "raster3d/pb_context.h"
#include "tests/raster3d/support/context_fixture.h"

// The environment-mapped render modes drawn through the context: a lit hemisphere whose colours come from the map at
// each normal.

namespace {

using C = CPB_Context3d;

constexpr int kSide = 64;
constexpr float kCentre = 32, kRadius = 28;

/// The front half of a sphere facing the viewer (-z), in screen pixels, with its normals and texture coordinates.
struct Hemisphere {
    std::vector<CPB_Point3d> points, normals;
    std::vector<CPB_Point2d> uvs;
    std::vector<uint32_t> indices;

    Hemisphere() {
        constexpr int kRings = 12, kSegments = 24;
        const float pi = std::acos(-1.0f);
        for (int r = 0; r <= kRings; ++r)
            for (int s = 0; s <= kSegments; ++s) {
                const float theta = 0.5f * pi * float(r) / kRings, phi = 2 * pi * float(s) / kSegments;
                const CPB_Point3d n{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), -std::cos(theta)};
                normals.push_back(n);
                points.push_back({kCentre + kRadius * n.x, kCentre + kRadius * n.y, 1.0f + 0.5f * n.z});
                uvs.push_back({float(s) / kSegments * 4, float(r) / kRings * 2});
            }
        for (int r = 0; r < kRings; ++r)
            for (int s = 0; s < kSegments; ++s) {
                const uint32_t a = uint32_t(r * (kSegments + 1) + s), b = a + 1, c = a + kSegments + 1, d = c + 1;
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
    }
};

/// A 256 x 256 map whose red grows with the first environment coordinate and green with the second.
CPB_PixelBucket* GradientMap() {
    static std::vector<uint32_t> texels = [] {
        std::vector<uint32_t> t(256 * 256);
        for (uint32_t v = 0; v < 256; ++v)
            for (uint32_t u = 0; u < 256; ++u)
                t[v * 256 + u] = 0xFF000000u | u << 16 | v << 8 | 0x40;
        return t;
    }();
    static CPB_PixelBucket map = DescribeTexture(texels.data(), 256, 256);
    return &map;
}

/// A light grey texture, with a darker stripe when `striped`, for the modes that lay a texture over the map.
CPB_PixelBucket* GreyTexture(bool striped) {
    static std::vector<uint32_t> texels[2];
    static CPB_PixelBucket textures[2];
    std::vector<uint32_t>& t = texels[striped];
    if (t.empty()) {
        t.resize(16 * 16);
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = striped && (i % 16) < 4 ? 0xFF808080u : 0xFFF0F0F0u;
        textures[striped] = DescribeTexture(t.data(), 16, 16);
    }
    return &textures[striped];
}

struct Look {
    bool generated = false;  // the context's own map, else the gradient
    bool striped = true;
    bool filtered = false;
    bool reflected = false;  // coordinates from the reflection about the camera, else from the normals alone
    CPB_Point3d colour{1.0f, 0.6f, 0.2f};
};

/// Draws the hemisphere in a mode with an environment map and, for the modes that use one, a texture.
void DrawHemisphere(Target& t, uint32_t mode, const Look& look) {
    static Hemisphere h;
    C& c = *t.c;
    c.SetVerticesArray(h.points.data(), 3, uint32_t(h.points.size()));
    c.SetNormalsArray(h.normals.data(), 3, uint32_t(h.normals.size()));
    c.SetTextureCoordsArray(h.uvs.data(), 2, uint32_t(h.uvs.size()));
    if (look.generated)
        ASSERT_EQ(c.GenerateEnvMap(), 1);
    else
        c.SetTexture(GradientMap(), 0, 0, C::kChannelEnvironment);
    if (mode != C::kRenderEnvironment)
        c.SetTexture(GreyTexture(look.striped), 0, 0, C::kChannelTexture);
    c.SetTextureFiltering(look.filtered);
    c.SetRenderHintf(C::kHintEnvFactor, look.reflected ? 1.0f : 0.0f);
    c.SetBackFaceCulling(0);
    c.SetRenderMode(mode);
    c.ClearZBuffer(nullptr);
    TransformAll(c);
    c.RenderTriangles(h.indices.data(), uint32_t(h.indices.size()), &look.colour);
    c.ValidateSettings();
    EXPECT_EQ(c.GetRenderMode(), mode);
}

struct Rgb {
    int r, g, b;
};

/// A pixel's channels on a 0 to 255 scale, whatever the bucket's depth.
Rgb Channels(GuardedBucket& b, int x, int y) {
    const uint32_t p = b.Pixel(x, y);
    if (b.Bucket().mDepth == 16)
        return {int((p >> 10) & 31) * 255 / 31, int((p >> 5) & 31) * 255 / 31, int(p & 31) * 255 / 31};
    return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
}

/// True when the pixel is not black.
bool Drawn(GuardedBucket& b, int x, int y) {
    return (b.Pixel(x, y) & (b.Bucket().mDepth == 16 ? 0x7FFFu : 0xFFFFFFu)) != 0;
}

/// Writes the bucket as a binary PPM when PANELVIA_TEST_PICTURES names a folder, so the pictures can be looked at.
void Dump(GuardedBucket& b, const std::string& name) {
    const char* dir = std::getenv("PANELVIA_TEST_PICTURES");
    if (!dir)
        return;
    FILE* f = std::fopen((std::string(dir) + "/" + name + ".ppm").c_str(), "wb");
    if (!f)
        return;
    std::fprintf(f, "P6 %d %d 255\n", b.Bucket().mWidth, b.Bucket().mHeight);
    for (int y = 0; y < b.Bucket().mHeight; ++y)
        for (int x = 0; x < b.Bucket().mWidth; ++x) {
            const Rgb c = Channels(b, x, y);
            std::fputc(c.r, f), std::fputc(c.g, f), std::fputc(c.b, f);
        }
    std::fclose(f);
}

constexpr uint32_t kModes[] = {C::kRenderEnvironment, C::kRenderEnvironmentTexture, C::kRenderEnvironmentTextureAlt};

TEST(ContextEnvironmentModes, EachModeDrawsTheMapAtTheNormals) {
    // The context's own map, by the normals and by the reflection about the camera, and the gradient by the normals,
    // read through a plain texture so that only the map varies.
    const struct {
        const char* name;
        Look look;
    } looks[] = {{"lit", {.generated = true}},
                 {"reflected", {.generated = true, .reflected = true}},
                 {"gradient", {.striped = false}}};
    for (uint32_t mode : kModes)
        for (int depth : {32, 16})
            for (const auto& k : looks)
                for (bool filtered : {false, true}) {
                    const std::string name = "env" + std::to_string(mode) + "_" + std::to_string(depth) + "_" + k.name +
                                             (filtered ? "_filtered" : "");
                    SCOPED_TRACE(name);
                    Target t(kSide, kSide, depth);
                    Look look = k.look;
                    look.filtered = filtered;
                    DrawHemisphere(t, mode, look);
                    Dump(t.bucket, name);
                    EXPECT_TRUE(t.bucket.GuardsIntact());
                    int drawn = 0, outside = 0;
                    std::set<uint32_t> colours;
                    for (int y = 0; y < kSide; ++y)
                        for (int x = 0; x < kSide; ++x) {
                            const float dx = float(x) + 0.5f - kCentre, dy = float(y) + 0.5f - kCentre;
                            const float d2 = dx * dx + dy * dy;
                            const bool lit = Drawn(t.bucket, x, y);
                            const bool inside = d2 < (kRadius - 1.5f) * (kRadius - 1.5f);
                            drawn += inside && lit;
                            outside += d2 > (kRadius + 1.5f) * (kRadius + 1.5f) && lit;
                            if (inside)
                                colours.insert(t.bucket.Pixel(x, y));
                        }
                    EXPECT_GT(drawn, int(std::acos(-1.0f) * (kRadius - 1.5f) * (kRadius - 1.5f) * 0.98f));
                    EXPECT_EQ(outside, 0);
                    EXPECT_GT(colours.size(), 30u);
                    if (look.generated)
                        continue;
                    // Along the equator the first coordinate, and so the red, grows with the normal's x; down the
                    // middle the second, and so the green, grows against y.
                    const int middle = int(kCentre), left = int(kCentre - kRadius) + 4,
                              right = int(kCentre + kRadius) - 4;
                    int previousRed = -1, previousGreen = 256, reversals = 0;
                    for (int i = left; i <= right; i += 2) {
                        const int red = Channels(t.bucket, i, middle).r, green = Channels(t.bucket, middle, i).g;
                        reversals += red + 8 < previousRed || green > previousGreen + 8;
                        previousRed = red, previousGreen = green;
                    }
                    EXPECT_EQ(reversals, 0);
                    EXPECT_GT(Channels(t.bucket, right, middle).r, Channels(t.bucket, left, middle).r + 60);
                    EXPECT_GT(Channels(t.bucket, middle, left).g, Channels(t.bucket, middle, right).g + 60);
                }
}

TEST(ContextEnvironmentModes, OnlyTheTexturedModesReadTheTextureAndOnlyTheAlternativeOneTintsIt) {
    const struct {
        uint32_t mode;
        bool followsColour, followsTexture;
    } cases[] = {{C::kRenderEnvironment, true, false},
                 {C::kRenderEnvironmentTexture, false, true},
                 {C::kRenderEnvironmentTextureAlt, true, true}};
    for (const auto& k : cases)
        for (int depth : {32, 16}) {
            SCOPED_TRACE(std::to_string(k.mode) + " " + std::to_string(depth));
            Target base(kSide, kSide, depth), white(kSide, kSide, depth), plain(kSide, kSide, depth);
            DrawHemisphere(base, k.mode, {});
            DrawHemisphere(white, k.mode, {.colour = {1, 1, 1}});
            DrawHemisphere(plain, k.mode, {.striped = false});
            int colourChanges = 0, textureChanges = 0;
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    colourChanges += base.bucket.Pixel(x, y) != white.bucket.Pixel(x, y);
                    textureChanges += base.bucket.Pixel(x, y) != plain.bucket.Pixel(x, y);
                }
            EXPECT_EQ(colourChanges > 500, k.followsColour) << colourChanges;
            EXPECT_EQ(textureChanges > 100, k.followsTexture) << textureChanges;
            EXPECT_EQ(colourChanges == 0, !k.followsColour) << colourChanges;
            EXPECT_EQ(textureChanges == 0, !k.followsTexture) << textureChanges;
        }
}

TEST(ContextEnvironmentModes, LinesReadTheMapAtTheirEndsNormals) {
    // A line along the equator, from a normal facing left to one facing right.
    std::vector<CPB_Point3d> points = {{4, 16, 0.5f}, {60, 16, 0.5f}},
                             normals = {{-0.9f, 0, -0.44f}, {0.9f, 0, -0.44f}};
    std::vector<CPB_Point2d> uvs = {{0, 0}, {3.5f, 0}};
    for (uint32_t mode : kModes)
        for (int depth : {32, 16}) {
            SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(depth));
            Target t(kSide, 32, depth);
            C& c = *t.c;
            c.SetVerticesArray(points.data(), 3, 2);
            c.SetNormalsArray(normals.data(), 3, 2);
            c.SetTextureCoordsArray(uvs.data(), 2, 2);
            c.SetTexture(GradientMap(), 0, 0, C::kChannelEnvironment);
            c.SetTexture(GreyTexture(false), 0, 0, C::kChannelTexture);
            c.SetRenderMode(mode);
            c.SetAntiAlias(0);
            TransformAll(c);
            const uint32_t line[2] = {0, 1};
            const CPB_Point3d white{1, 1, 1};
            c.RenderLineStrip(line, 2, &white);
            EXPECT_TRUE(t.bucket.GuardsIntact());
            int drawn = 0;
            for (int x = 6; x < 58; ++x)
                drawn += Drawn(t.bucket, x, 16);
            EXPECT_EQ(drawn, 52);
            EXPECT_GT(Channels(t.bucket, 56, 16).r, Channels(t.bucket, 8, 16).r + 100);
        }
}

}  // namespace
