#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>

#include "raster3d/pb_mip_map.h"
#include "raster3d/pb_scanner_texture.h"
#include "tests/raster3d/support/guarded_bucket.h"
#include "tests/raster3d/support/span_instances.h"

// Textured polygons through the scanners, with textures of every row order and of small sizes, some bound where
// another depth is needed: each draws what the reference draws for its state, or nothing, and never outside its
// buffers. Textures sit in memory of exactly their size, so that the address checker sees any read past them.

namespace {

/// A texture in memory of its own, of exactly its size.
class TightTexture {
public:
    TightTexture(int width, int height, int depth, bool topDown) {
        const int rowBytes = (width * depth / 8 + 3) / 4 * 4;
        fMemory = std::make_unique<uint8_t[]>(size_t(rowBytes) * height);
        PB_DescribeBucket(&fBucket, fMemory.get(), rowBytes, width, height, depth, depth, depth / 8, topDown, 0);
        uint32_t seed = 12345u + uint32_t(width * 31 + height);
        for (int i = 0; i < rowBytes * height; ++i) {
            seed = seed * 1664525u + 1013904223u;
            fMemory[size_t(i)] = uint8_t(seed >> 24);
        }
    }
    const CPB_PixelBucket& Bucket() const { return fBucket; }

private:
    std::unique_ptr<uint8_t[]> fMemory;
    CPB_PixelBucket fBucket;
};

struct Config {
    bool rgb = false;
    bool bilinear = false, clamp = false, texelAlpha = false, perspective = false;
    int texWidth = 16, texHeight = 16, texDepth = 32;
    bool texTopDown = true;
    bool mip = false;
    int boundDepth = 0;  ///< when set, a texture of this depth is bound after the scanner was updated
};

/// The family a scanner in this state must draw with, as the texture bound at drawing time asks.
std::optional<std::pair<EPB_Sampler, uint32_t>> ExpectedFamily(const Config& c, int texDepth) {
    const uint32_t persp = c.perspective ? uint32_t{kPB_EdgePerspective} : 0u;
    if (c.rgb) {
        if (texDepth != 32)
            return std::nullopt;
        if (c.bilinear && c.clamp)
            return std::pair{EPB_Sampler::kClampBilerp, kPB_RGBTextureWord | persp};
        if (c.bilinear && c.texelAlpha)
            return std::pair{EPB_Sampler::kBilerpA, kPB_RGBTexelAlphaWord | persp};
        return std::pair{c.bilinear ? EPB_Sampler::kBilerp : EPB_Sampler::kPoint, kPB_RGBTextureWord | persp};
    }
    if (texDepth == 8)
        return std::pair{EPB_Sampler::kTexel8, kPB_Texel8Word | persp};
    if (texDepth != 32)
        return std::nullopt;
    if (c.bilinear && c.texelAlpha)
        return std::pair{EPB_Sampler::kBilerpA, kPB_TexelAlphaWord | persp};
    if (c.bilinear)
        return std::pair{c.clamp ? EPB_Sampler::kClampBilerp : EPB_Sampler::kBilerp, kPB_Texel32Word | persp};
    return std::pair{EPB_Sampler::kPoint, (c.texelAlpha ? kPB_TexelAlphaWord : kPB_Texel32Word) | persp};
}

SpanSwitches gReferenceSwitches;
int ReferenceTrampoline(CPB_Scanner* s, unsigned a, unsigned b, int first, int end) {
    return ReferenceSpan(gReferenceSwitches, s, a, b, first, end);
}

/// Draws a tiled, partly off-texture quad with the scanner of the configuration, into `target`.
void Draw(const Config& c, GuardedBucket& target, bool reference) {
    std::unique_ptr<CPB_ScannerTextureRGB> scanner;
    if (c.rgb)
        scanner = std::make_unique<CPB_ScannerTextureRGB>();
    else
        scanner = std::make_unique<CPB_ScannerTexture>();
    scanner->SetBucket(&target.Bucket());
    scanner->SetClipRect(nullptr);
    scanner->mZBuffer = target.ZBuffer();
    scanner->mDrawFlags = kPB_DrawColor | kPB_DrawZTest | kPB_DrawZWrite;
    scanner->mAlpha = 200;
    scanner->mBilinear = c.bilinear, scanner->mClamp = c.clamp, scanner->mTexelAlpha = c.texelAlpha;
    scanner->mPerspective = c.perspective;
    scanner->mAuxBucket = target.Bucket();
    scanner->mColor = 0x336699;
    TightTexture texture(c.texWidth, c.texHeight, c.texDepth, c.texTopDown);
    std::unique_ptr<CPB_MipMap> map;
    if (c.mip) {
        map = std::make_unique<CPB_MipMap>(&texture.Bucket());
        scanner->mMipMap = map.get();
    }
    scanner->SetTexture(&texture.Bucket(), 0);
    scanner->UpdateScanner();
    std::unique_ptr<TightTexture> rebound;
    if (c.boundDepth) {
        rebound = std::make_unique<TightTexture>(c.texWidth, c.texHeight, c.boundDepth, c.texTopDown);
        scanner->mMipMap = nullptr;
        scanner->SetTexture(&rebound->Bucket(), 0);
    }
    if (reference) {
        const auto family = ExpectedFamily(c, c.boundDepth ? c.boundDepth : c.texDepth);
        ScannerKind kind;
        const int slot = PB_SelectSlot(scanner->mDrawFlags, true, scanner->mAlpha,
                                       family && (family->second & kPB_EdgeAlpha) ? EPB_Sets::kTwo : EPB_Sets::kThree);
        if (!family || !FamilySwitches(family->first, family->second, slot, 32, &gReferenceSwitches, &kind))
            return;  // draws nothing
        scanner->mAffineProc = scanner->mPerspectiveProc = ReferenceTrampoline;
    }
    const CPB_Point3d points[] = {{1.5f, 0.5f, 1.0f}, {30.5f, 2.5f, 0.5f}, {28.5f, 21.5f, 0.8f}, {0.5f, 19.5f, 0.6f}};
    const CPB_Point2d uvs[] = {{-0.3f, -0.6f}, {1.7f, -0.2f}, {2.1f, 1.9f}, {-0.4f, 1.4f}};
    const CPB_Point3d colors[] = {{0.2f, 0.5f, 0.9f}, {0.9f, 0.1f, 0.4f}, {0.5f, 0.5f, 0.5f}, {0.0f, 0.8f, 0.3f}};
    const unsigned indices[] = {0, 1, 2, 3};
    if (c.rgb)
        scanner->ScanPlaneUV(points, colors, uvs, indices, nullptr, nullptr, 4);
    else
        static_cast<CPB_ScannerTexture*>(scanner.get())->ScanPlaneUV(points, uvs, indices, nullptr, 4);
}

/// Whether two targets hold the same colours and depths.
bool Same(GuardedBucket& a, GuardedBucket& b) {
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y) || a.ZBuffer()[y * 32 + x] != b.ZBuffer()[y * 32 + x])
                return false;
    return true;
}

}  // namespace

TEST(SpanTextureBounds, TexturesOfEveryOrderSizeAndDepthDrawRightOrNothing) {
    std::vector<Config> configs;
    for (bool rgb : {false, true})
        for (int sampler = 0; sampler < 5; ++sampler)
            for (bool perspective : {false, true})
                for (bool topDown : {true, false}) {
                    Config c;
                    c.rgb = rgb, c.perspective = perspective, c.texTopDown = topDown;
                    c.bilinear = sampler >= 2;
                    c.clamp = sampler == 3;
                    c.texelAlpha = sampler == 1 || sampler == 4;
                    configs.push_back(c);
                    Config small = c;  // below any mask of 256, a strip and a single texel
                    small.texWidth = 1, small.texHeight = 8;
                    configs.push_back(small);
                    small.texWidth = 64, small.texHeight = 2, small.mip = true;
                    configs.push_back(small);
                    Config grey = c;  // coverage textures, bound where they belong and where they do not
                    grey.texDepth = 8;
                    configs.push_back(grey);
                    Config rebound = c;
                    rebound.boundDepth = 8;
                    configs.push_back(rebound);
                }
    int drawn = 0, referenceDrew = 0;
    for (const Config& c : configs) {
        GuardedBucket real(32, 24, 32), expected(32, 24, 32), untouched(32, 24, 32);
        Draw(c, real, false);
        Draw(c, expected, true);
        const std::string what = std::string(c.rgb ? "modulated" : "plain") + (c.bilinear ? " bilinear" : "") +
                                 (c.clamp ? " clamped" : "") + (c.texelAlpha ? " texel alpha" : "") +
                                 (c.perspective ? " perspective" : "") + (c.texTopDown ? "" : " bottom-up") + " " +
                                 std::to_string(c.texWidth) + "x" + std::to_string(c.texHeight) + " depth " +
                                 std::to_string(c.texDepth) + (c.boundDepth ? " then 8" : "") + (c.mip ? " mip" : "");
        EXPECT_TRUE(real.GuardsIntact()) << what;
        const bool right = Same(real, expected), nothing = Same(real, untouched);
        EXPECT_TRUE(right || nothing) << what;
        drawn += right && !nothing;
        referenceDrew += !Same(expected, untouched) && expected.GuardsIntact();
    }
    // The reference draws every polygon whose texture has a family, so the test can tell right from nothing.
    EXPECT_GT(referenceDrew, 150);
    std::printf("%d of %zu textured polygons drawn, the rest drew nothing\n", drawn, configs.size());
}
