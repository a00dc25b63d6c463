#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "media/support/pb_numeric.h"
#include "raster3d/pb_multiply_tables.h"
#include "raster3d/pb_scanner_texture.h"
#include "raster3d/pb_span_families.h"
#include "tests/raster3d/support/guarded_bucket.h"
#include "tests/raster3d/support/span_fixture.h"

namespace {

constexpr int32_t kLevel = 1 << 17;  // one unit of an 8-bit colour level
constexpr int32_t kTexel = 1 << 17;  // one texel of the coordinates

/// How a scanner samples its texture: the switches that pick a family.
enum class Filter { kPoint, kBilerp, kClamp, kTexelAlpha };

void SetTexel(GuardedBucket& texture, int x, int y, uint32_t t) {
    std::memcpy(texture.Bucket().PixelPtr(x, y), &t, 4);
}

/// A texture scanner or an RGB texture scanner over a guarded 8 x 4 bucket with depth, drawing through the
/// procedure that its update selects.
struct TexturedDrawing {
    GuardedBucket target;
    GuardedBucket texture;
    std::unique_ptr<CPB_ScannerTextureRGB> scanner;

    TexturedDrawing(bool modulated, Filter filter, int depth, int texW, int texH, uint32_t flags = 14,
                    int32_t alpha = 256, bool topDown = true)
        : target(8, 4, depth), texture(texW, texH, 32, topDown) {
        if (modulated)
            scanner = std::make_unique<CPB_ScannerTextureRGB>();
        else
            scanner = std::make_unique<CPB_ScannerTexture>();
        CPB_ScannerTextureRGB& s = *scanner;
        s.SetBucket(&target.Bucket());
        s.SetClipRect(nullptr);
        s.mZBuffer = target.ZBuffer();
        s.mDrawFlags = flags;
        s.mAlpha = alpha;
        s.mPerspective = false;
        s.mBilinear = filter != Filter::kPoint;
        s.mClamp = filter == Filter::kClamp;
        s.mTexelAlpha = filter == Filter::kTexelAlpha;
        s.SetTexture(&texture.Bucket(), 0);
        s.UpdateScanner();
    }
    void Colour(int32_t r, int32_t g, int32_t b) {
        scanner->mR0 = r;
        scanner->mG0 = g;
        scanner->mB0 = b;
    }
    /// Draws pixels x0 to x1 - 1 of lines y0 to y1 - 1 with the coordinates (u, v) and depth z, constant over the
    /// spans.
    void Draw(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t u, int32_t v, int32_t z = 0) {
        CPB_ScannerTextureRGB& s = *scanner;
        s.mPlaneX = x0;
        s.mPlaneY = y0;
        s.mU0 = u;
        s.mV0 = v;
        s.mZ0 = z;
        s.mDuDx = s.mDvDx = s.mDuDy = s.mDvDy = s.mDzDx = s.mDzDy = 0;
        PB_SetSpanEdges(s, x0, x1);
        EXPECT_EQ(s.mScanProc(&s, 0, 1, y0, y1), y1);
    }
    uint32_t DrawPixel(int32_t x, int32_t y, int32_t u, int32_t v) {
        Draw(x, x + 1, y, y + 1, u, v);
        return target.Pixel(x, y);
    }
    /// How many pixels of the top-left 4 x 4 block are `pixel`, and how many depths are `z`.
    int Pixels(uint32_t pixel) const {
        int n = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                n += target.Pixel(x, y) == pixel;
        return n;
    }
    int Depths(int32_t z) {
        int n = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                n += target.ZBuffer()[y * 8 + x] == z;
        return n;
    }
};

struct Texel {
    int x, y;
    uint32_t t;
};

/// A texture's size and the texels that are not 0.
struct Texture {
    int w, h;
    std::vector<Texel> texels;
};

const Texture kWhiteClear{2, 2, {{0, 0, 0xFFFFFFFF}}};
const Texture kMixed{2, 2, {{0, 0, 0x12345678}}};
const Texture kWhite{2, 2, {{0, 0, 0xFFFFFF}}};
const Texture kBlack{2, 2, {}};
const Texture kGrey{2, 2, {{0, 0, 0x808080}}};
const Texture kRed{2, 2, {{0, 0, 0xFF0000}}};
const Texture kRedNearlyClear{2, 2, {{0, 0, 0xFEFF0000}}};
const Texture kLanes{2, 2, {{0, 0, 0xFF8040}}};
/// Column 3 pure red, column 0 pure blue, on the first two rows.
const Texture kRedBlue{4, 4, {{3, 0, 0xFF0000}, {0, 0, 0xFF}, {3, 1, 0xFF0000}, {0, 1, 0xFF}}};
/// Lanes (top to bottom byte) 128 255 128 64, 0 64 128 0, 0 0 0 0, 255 0 255 192.
const Texture kFourLanes{2, 2, {{0, 0, 0x80FF8040}, {1, 0, 0x00408000}, {1, 1, 0xFF00FFC0}}};
const Texture kAllWhite{2, 2, {{0, 0, 0xFFFFFF}, {1, 0, 0xFFFFFF}, {0, 1, 0xFFFFFF}, {1, 1, 0xFFFFFF}}};
const Texture kAllClear{2, 2, {{0, 0, 0xFFFFFFFF}, {1, 0, 0xFFFFFFFF}, {0, 1, 0xFFFFFFFF}, {1, 1, 0xFFFFFFFF}}};
const Texture kTwoShades{2, 2, {{0, 0, 0x00204060}, {1, 0, 0x00A0C0E1}}};
const Texture kOpaqueByClear{2, 2, {{0, 0, 0x00FFFFFF}, {1, 0, 0xFF000000}}};
/// Column 1 white on the first two rows of four.
const Texture kWhiteColumn{4, 4, {{1, 0, 0xFFFFFF}, {1, 1, 0xFFFFFF}}};

/// The families of the fixed values: RGB (modulated) or texture scanner, by sampler.
enum class Kind { kPointRGB, kBilerpRGB, kClampRGB, kAlphaRGB, kClamp, kAlpha };

TEST(RGBSpans, FixedValuesOfTheFiltersAndTheModulation) {
    // One pixel of one family into a destination of 32 bits or of a 16-bit layout (red, green and blue widths as
    // digits), its texture, coordinates (before the half-texel offset), colour levels (8-bit units) and opacity,
    // against the pixel that was there before.
    struct Case {
        const char* what;
        Kind kind;
        int dest;
        const Texture* texture;
        int32_t u, v;
        int r, g, b;
        uint32_t flags;
        int32_t alpha;
        int x, y;
        uint32_t old, expected;
        int mip = 0;
    };
    const int32_t c = kTexel / 2, q = kTexel / 4;  // a texel's centre, a quarter texel
    const int kMin = -16384;                       // INT32_MIN in levels
    const Case cases[] = {
        // Point sampled, 32-bit: level 128 keeps the top five bits of each channel and clears the top byte.
        {"white at 128", Kind::kPointRGB, 32, &kWhiteClear, 0, 0, 128, 128, 128, 2, 256, 0, 0, 0, 0x00F8F8F8},
        {"mixed at 128", Kind::kPointRGB, 32, &kMixed, 0, 0, 128, 128, 128, 2, 256, 0, 0, 0, 0x00305078},
        {"a level each", Kind::kPointRGB, 32, &kWhite, 0, 0, 128, 64, 0, 2, 256, 0, 0, 0, 0x00F87C00},
        {"level 0", Kind::kPointRGB, 32, &kWhite, 0, 0, 0, 0, 0, 2, 256, 0, 0, 7, 0},
        {"white at 64", Kind::kPointRGB, 32, &kWhite, 0, 0, 64, 64, 64, 2, 256, 0, 0, 0, 0x007C7C7C},
        {"black at 254", Kind::kPointRGB, 32, &kBlack, 0, 0, 254, 254, 254, 2, 256, 0, 0, 0, 0x00FCFCFC},
        {"128 at 192", Kind::kPointRGB, 32, &kGrey, 0, 0, 192, 192, 192, 2, 256, 0, 0, 0, 0x00FFFFFF},
        // The column is clamped into its row: white (level 256) is the brightest entry, not black.
        {"level 256", Kind::kPointRGB, 32, &kGrey, 0, 0, 256, 256, 256, 2, 256, 0, 0, 0, 0x00FFFFFF},
        {"below level 0", Kind::kPointRGB, 32, &kWhite, 0, 0, -1, -200, kMin, 2, 256, 0, 0, 7, 0},
        {"16-bit below level 0", Kind::kPointRGB, 555, &kWhite, 0, 0, -1, -200, kMin, 2, 256, 0, 0, 7, 0},
        {"16-bit at 256", Kind::kPointRGB, 555, &kGrey, 0, 0, 256, 256, 256, 2, 256, 0, 0, 0, 0x7FFF},
        // Point sampled, 16-bit: the dither moves half the positions one level up.
        {"16-bit, low dither", Kind::kPointRGB, 555, &kGrey, 0, 0, 128, 128, 128, 2, 256, 0, 0, 0, 0x4210},
        {"16-bit, high dither", Kind::kPointRGB, 555, &kGrey, 0, 0, 128, 128, 128, 2, 256, 1, 0, 0, 0x4631},
        // The multiply tables put each level at the top of its field in every layout.
        {"6-5-5", Kind::kPointRGB, 655, &kWhite, 0, 0, 128, 128, 128, 2, 256, 0, 0, 0, 0xFBFF},
        {"5-5-6", Kind::kPointRGB, 556, &kWhite, 0, 0, 128, 128, 128, 2, 256, 0, 0, 0, 0xFFFE},
        // Wrapping bilinear at mip level 1: the half texel of level 0 is a quarter of level 1's.
        {"wrap at level 1", Kind::kBilerpRGB, 32, &kWhiteColumn, kTexel, c, 128, 128, 128, 2, 256, 0, 0, 0, 0x00383838,
         1},
        // Wrapping bilinear: left of column 0's centre mixes the last column (red) with column 0 (blue).
        {"wrap across", Kind::kBilerpRGB, 32, &kRedBlue, 0, c, 128, 128, 128, 2, 256, 0, 0, 0, 0x00780078},
        {"wrap, low dither", Kind::kBilerpRGB, 555, &kRedBlue, 0, c, 128, 128, 128, 2, 256, 0, 0, 0, 0x3C0F},
        {"wrap, high dither", Kind::kBilerpRGB, 555, &kRedBlue, 0, c, 128, 128, 128, 2, 256, 1, 0, 0, 0x4030},
        {"wrap, 5-6-5 low", Kind::kBilerpRGB, 565, &kRedBlue, 0, c, 128, 128, 128, 2, 256, 0, 0, 0, 0x780F},
        {"wrap, 5-6-5 high", Kind::kBilerpRGB, 565, &kRedBlue, 0, c, 128, 128, 128, 2, 256, 1, 0, 0, 0x8050},
        {"wrap, half over white", Kind::kBilerpRGB, 555, &kRedBlue, 0, c, 128, 128, 128, 2, 128, 0, 0, 0x7FFF, 0x5DF7},
        {"wrap, half over black", Kind::kBilerpRGB, 555, &kRedBlue, 0, c, 128, 128, 128, 2, 128, 0, 0, 0, 0x1C07},
        // Clamped bilinear into 16 bits, on a texel centre: lanes 252, 128 and 64.
        {"clamp, low dither", Kind::kClampRGB, 555, &kLanes, c, c, 128, 128, 128, 2, 256, 0, 0, 0, 0x7E08},
        {"clamp, high dither", Kind::kClampRGB, 555, &kLanes, c, c, 128, 128, 128, 2, 256, 1, 0, 0, 0x7E29},
        {"clamp, half over black", Kind::kClampRGB, 555, &kLanes, c, c, 128, 128, 128, 2, 128, 0, 0, 0, 0x3D04},
        {"clamp, black over white", Kind::kClampRGB, 555, &kBlack, c, c, 128, 128, 128, 2, 128, 0, 0, 0x7FFF, 0x3DEF},
        // The clamped filter of the texture scanner, all four lanes: a quarter across and half down, then three
        // quarters both ways; and the first in 16 bits (channels 12, 11 and 6).
        {"four lanes", Kind::kClamp, 32, &kFourLanes, c + q, c + 2 * q, 0, 0, 0, 2, 256, 0, 0, 0, 0x4E665E30},
        {"four lanes late", Kind::kClamp, 32, &kFourLanes, c + 3 * q, c + 3 * q, 0, 0, 0, 2, 256, 0, 0, 0, 0x951BAD70},
        {"four lanes, 16-bit", Kind::kClamp, 555, &kFourLanes, c + q, c + 2 * q, 0, 0, 0, 2, 256, 0, 0, 0, 0x3166},
        // Alpha bilinear, modulated: the default alpha table makes alpha 0 opaque; opacity 255 never stores plainly.
        {"alpha, opaque", Kind::kAlphaRGB, 32, &kAllWhite, c, c, 128, 128, 128, 14, 256, 0, 0, 0x11223344, 0xF8F8F8},
        {"alpha, clear", Kind::kAlphaRGB, 32, &kAllClear, c, c, 128, 128, 128, 14, 256, 0, 0, 0x11223344, 0x11223344},
        {"alpha at 255", Kind::kAlphaRGB, 32, &kRed, c, c, 255, 0, 0, 2, 255, 0, 0, 0xFF0000FF, 0x01FD0001},
        {"alpha of weight 1", Kind::kAlphaRGB, 32, &kRedNearlyClear, c, c, 255, 0, 0, 2, 256, 0, 0, 0xFF0000FF,
         0xFE0000FE},
        // Alpha bilinear, texel as it is: bytes move by floor((q - p) f / 256), alpha too.
        {"alpha, half across", Kind::kAlpha, 32, &kTwoShades, c + 2 * q, c, 0, 0, 0, 2, 256, 0, 0, 0, 0x006080A0},
        {"alpha, half clear", Kind::kAlpha, 32, &kOpaqueByClear, c + 2 * q, c, 0, 0, 0, 2, 256, 0, 0, 0, 0x3F3F3F3F},
        {"alpha, 16-bit", Kind::kAlpha, 555, &kAllWhite, c, c, 0, 0, 0, 2, 256, 0, 0, 0x8000, 0x7FFF},
    };
    for (const Case& k : cases) {
        const Layout layout(k.dest == 32 ? 555 : k.dest);
        const bool modulated = k.kind <= Kind::kAlphaRGB;
        const Filter filters[] = {Filter::kPoint,      Filter::kBilerp, Filter::kClamp,
                                  Filter::kTexelAlpha, Filter::kClamp,  Filter::kTexelAlpha};
        TexturedDrawing d(modulated, filters[int(k.kind)], k.dest == 32 ? 32 : 16, k.texture->w, k.texture->h, k.flags,
                          k.alpha);
        for (const Texel& t : k.texture->texels)
            SetTexel(d.texture, t.x, t.y, t.t);
        d.Colour(k.r * kLevel, k.g * kLevel, k.b * kLevel);
        d.scanner->mMipLevel = k.mip;
        d.target.Fill(k.old);
        EXPECT_EQ(d.DrawPixel(k.x, k.y, k.u, k.v), k.expected) << k.what;
        EXPECT_TRUE(d.target.GuardsIntact()) << k.what;
    }
}

TEST(RGBSpans, DepthIsWrittenWhereOpacityLeavesTheColour) {
    // Translucent members write depth before they look at the opacity: at opacity 0, and in the texel-alpha
    // families for a clear texel, every pixel keeps its colour but takes the new depth. The screen door at 128 draws
    // 8 of 16 pixels, colour and depth, and leaves the others alone.
    const int32_t c = kTexel / 2;
    struct Case {
        bool modulated;
        Filter filter;
    } families[] = {{true, Filter::kPoint},
                    {true, Filter::kBilerp},
                    {true, Filter::kClamp},
                    {true, Filter::kTexelAlpha},
                    {false, Filter::kTexelAlpha}};
    for (const Case& f : families)
        for (int depth : {32, 16}) {
            const bool texelAlpha = f.filter == Filter::kTexelAlpha;
            TexturedDrawing blended(f.modulated, f.filter, depth, 2, 2, 14, texelAlpha ? 256 : 0);
            blended.texture.Fill(texelAlpha ? 0xFFFFFFFF : 0xFFFFFF);
            blended.Colour(128 * kLevel, 128 * kLevel, 128 * kLevel);
            blended.target.Fill(0x1234);
            blended.Draw(0, 4, 0, 4, c, c, 1000);
            EXPECT_EQ(blended.Pixels(0x1234), 16);
            EXPECT_EQ(blended.Depths(1000), 16);

            TexturedDrawing door(f.modulated, f.filter, depth, 2, 2, 14 | kPB_DrawDither, 128);
            door.texture.Fill(0xFFFFFF);
            door.Colour(128 * kLevel, 128 * kLevel, 128 * kLevel);
            door.target.Fill(0x1234);
            door.Draw(0, 4, 0, 4, c, c, 1000);
            EXPECT_EQ(door.Pixels(0x1234), 8);
            EXPECT_EQ(door.Depths(1000), 8);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    EXPECT_EQ(door.target.Pixel(x, y) == 0x1234, !PB_ScreenDoorPasses(x, y, 128));
        }
}

/// The template word that the selection rules give for a family's base word and a scanner's state; 0 where
/// nothing is drawn.
uint32_t ExpectedWord(uint32_t base, int depth, uint32_t flags, bool hasZ, int32_t alpha) {
    if (depth != 32 && depth != 16)
        return 0;
    if (depth == 16)
        base |= kPB_EdgeAs16;
    uint32_t a = flags;
    if (!hasZ)
        a &= ~0xCu;
    const bool translucent = (a & 0x2) && static_cast<uint32_t>(alpha) <= 255;
    const bool texelAlpha = (base & kPB_EdgeTexelAlpha) != 0;
    uint32_t t = 0;
    if (translucent)
        t = (a & 0x10) ? 0x40 : texelAlpha ? 0 : 0x20;
    switch (a & ~0x10u) {
        case 2: return base + t;
        case 6: return base + 0x8 + t;
        case 10: return base + 0x4 + t;
        case 14: return base + 0xC + t;
        case 8: return 0x4;
        case 12: return 0xC;
        default: return 0;
    }
}

struct FamilyUnderTest {
    const char* name;
    EPB_Sampler sampler;
    uint32_t word;
    const SPB_FamilyTables* tables;
};

const FamilyUnderTest kFamilies[] = {
    {"texel alpha bilinear", EPB_Sampler::kBilerpA, kPB_TexelAlphaWord, &kPB_TexelAlphaBilerpSpans},
    {"texel alpha bilinear, perspective", EPB_Sampler::kBilerpA, kPB_TexelAlphaPerspWord,
     &kPB_TexelAlphaBilerpPerspSpans},
    {"RGB point", EPB_Sampler::kPoint, kPB_RGBTextureWord, &kPB_RGBPointSpans},
    {"RGB point, perspective", EPB_Sampler::kPoint, kPB_RGBTexturePerspWord, &kPB_RGBPointPerspSpans},
    {"RGB bilinear", EPB_Sampler::kBilerp, kPB_RGBTextureWord, &kPB_RGBBilerpSpans},
    {"RGB bilinear, perspective", EPB_Sampler::kBilerp, kPB_RGBTexturePerspWord, &kPB_RGBBilerpPerspSpans},
    {"RGB clamped", EPB_Sampler::kClampBilerp, kPB_RGBTextureWord, &kPB_RGBClampBilerpSpans},
    {"RGB clamped, perspective", EPB_Sampler::kClampBilerp, kPB_RGBTexturePerspWord, &kPB_RGBClampBilerpPerspSpans},
    {"RGB texel alpha", EPB_Sampler::kBilerpA, kPB_RGBTexelAlphaWord, &kPB_RGBTexelAlphaSpans},
    {"RGB texel alpha, perspective", EPB_Sampler::kBilerpA, kPB_RGBTexelAlphaPerspWord, &kPB_RGBTexelAlphaPerspSpans},
};

TEST(RGBSpans, EveryFactoryGivesTheInstanceOfItsState) {
    const int32_t alphas[] = {-1, 0, 1, 128, 254, 255, 256, 257, INT32_MIN};
    for (const FamilyUnderTest& f : kFamilies) {
        // Listed once, by its sampler and base word.
        EXPECT_EQ(std::count_if(PB_SpanFamilies().begin(), PB_SpanFamilies().end(),
                                [&](const SPB_SpanFamily& e) {
                                    return e.sampler == f.sampler && e.word == f.word &&
                                           e.table32 == &f.tables->spans32 && e.table16 == &f.tables->spans16;
                                }),
                  1)
            << f.name;
        for (int depth : {32, 16, 24, 8}) {
            GuardedBucket target(4, 4, depth);
            CPB_Scanner scanner;
            scanner.SetBucket(&target.Bucket());
            std::vector<uint32_t> reached;
            for (bool hasZ : {true, false}) {
                scanner.mZBuffer = hasZ ? target.ZBuffer() : nullptr;
                for (uint32_t flags = 0; flags < 0x40; ++flags)
                    for (int32_t alpha : alphas) {
                        scanner.mDrawFlags = flags;
                        scanner.mAlpha = alpha;
                        const PB_SpanProc proc = PB_SelectFamilySpan(scanner, f.sampler, f.word);
                        const uint32_t expected = ExpectedWord(f.word, depth, flags, hasZ, alpha);
                        ASSERT_EQ(PB_SpanWord(proc), expected)
                            << f.name << " depth " << depth << " flags " << flags << " alpha " << alpha;
                        if (!expected)
                            ASSERT_EQ(proc, LocalScanTwoEdgesNULL);
                        else if (expected & kPB_EdgeTextured)
                            reached.push_back(expected);
                    }
            }
            // Every colour instance of the family's table is reached: 12 per destination, or 8 for families that
            // always blend by texel alpha.
            std::sort(reached.begin(), reached.end());
            reached.erase(std::unique(reached.begin(), reached.end()), reached.end());
            const size_t instances = depth != 32 && depth != 16 ? 0 : (f.word & kPB_EdgeTexelAlpha) ? 8 : 12;
            EXPECT_EQ(reached.size(), instances) << f.name << " depth " << depth;
        }
    }
}

TEST(RGBSpans, ScannersPickTheFamilyOfTheirSwitches) {
    struct Case {
        bool modulated;
        Filter filter;
        const SPB_FamilyTables* affine;
        const SPB_FamilyTables* perspective;
    } cases[] = {
        {true, Filter::kPoint, &kPB_RGBPointSpans, &kPB_RGBPointPerspSpans},
        {true, Filter::kBilerp, &kPB_RGBBilerpSpans, &kPB_RGBBilerpPerspSpans},
        {true, Filter::kClamp, &kPB_RGBClampBilerpSpans, &kPB_RGBClampBilerpPerspSpans},
        {true, Filter::kTexelAlpha, &kPB_RGBTexelAlphaSpans, &kPB_RGBTexelAlphaPerspSpans},
        {false, Filter::kTexelAlpha, &kPB_TexelAlphaBilerpSpans, &kPB_TexelAlphaBilerpPerspSpans},
    };
    for (const Case& c : cases)
        for (int depth : {32, 16}) {
            TexturedDrawing d(c.modulated, c.filter, depth, 4, 4);
            // Flags 14 with depth and opacity 256: the opaque slot that tests and writes depth.
            const int slot = PB_Slot(EPB_Opacity::kOpaque, EPB_Depth::kTestWrite);
            const auto& affine = depth == 32 ? c.affine->spans32 : c.affine->spans16;
            const auto& perspective = depth == 32 ? c.perspective->spans32 : c.perspective->spans16;
            EXPECT_EQ(d.scanner->mAffineProc, affine.procs[slot]);
            EXPECT_EQ(d.scanner->mPerspectiveProc, perspective.procs[slot]);
        }
    // Clamping wins over texel alpha in the RGB scanner.
    TexturedDrawing both(true, Filter::kClamp, 32, 4, 4);
    both.scanner->mTexelAlpha = true;
    both.scanner->UpdateScanner();
    EXPECT_EQ(both.scanner->mAffineProc,
              kPB_RGBClampBilerpSpans.spans32.procs[PB_Slot(EPB_Opacity::kOpaque, EPB_Depth::kTestWrite)]);
}

/// Draws a quad over the whole 8 x 4 target whose texture coordinates run over several repeats, through the
/// scanner's current procedure, perspective or not.
void DrawQuad(CPB_ScannerTextureRGB& s, bool perspective, float repeats) {
    const CPB_Point3d points[] = {{-1, -1, 0.5f}, {9, -1, 0.9f}, {9, 5, 0.3f}, {-1, 5, 0.6f}};
    const CPB_Point3d colours[] = {{0.5f, 0.5f, 0.5f}, {1.2f, 0.2f, 0.9f}, {0.1f, 0.9f, 0.4f}, {0.7f, -0.3f, 0.5f}};
    const CPB_Point2d uvs[] = {{-repeats, -repeats}, {repeats, -repeats}, {repeats, repeats}, {-repeats, repeats}};
    const unsigned indices[] = {0, 1, 2, 3};
    s.mPerspective = perspective;
    if (auto* plain = dynamic_cast<CPB_ScannerTexture*>(&s))
        plain->ScanPlaneUV(points, uvs, indices, nullptr, 4);
    else
        s.ScanPlaneUV(points, colours, uvs, indices, nullptr, nullptr, 4);
}

TEST(RGBSpans, TexturesOfEitherRowOrderAndAnySizeDrawWithinTheirBuffers) {
    // The same texels top-down and bottom-up draw the same picture; small textures and wild coordinates (colours
    // beyond 1.0 and below 0 included) stay inside the texture, the tables and the target.
    struct Family {
        bool modulated;
        Filter filter;
    } families[] = {{true, Filter::kPoint},
                    {true, Filter::kBilerp},
                    {true, Filter::kClamp},
                    {true, Filter::kTexelAlpha},
                    {false, Filter::kTexelAlpha}};
    for (const Family& f : families)
        for (int depth : {32, 16})
            for (const auto& [w, h] : {std::pair{4, 2}, std::pair{1, 1}, std::pair{16, 8}})
                for (bool perspective : {false, true})
                    for (float repeats : {1.0f, 1e6f}) {
                        std::vector<uint32_t> pictures[2];
                        for (bool topDown : {true, false}) {
                            TexturedDrawing d(f.modulated, f.filter, depth, w, h, 14, 256, topDown);
                            for (int y = 0; y < h; ++y)
                                for (int x = 0; x < w; ++x)
                                    SetTexel(d.texture, x, y, 0x9E3779B9u * uint32_t(x * 31 + y * 7 + 1));
                            DrawQuad(*d.scanner, perspective, repeats);
                            EXPECT_TRUE(d.target.GuardsIntact());
                            EXPECT_TRUE(d.texture.GuardsIntact());
                            for (int y = 0; y < 4; ++y)
                                for (int x = 0; x < 8; ++x)
                                    pictures[topDown].push_back(d.target.Pixel(x, y));
                        }
                        EXPECT_EQ(pictures[0], pictures[1]) << w << " x " << h << " depth " << depth;
                        EXPECT_GT(std::count_if(pictures[1].begin(), pictures[1].end(), [](uint32_t p) { return p; }),
                                  16);
                    }
}

TEST(RGBSpans, ATextureThatNoLongerFitsTheSpanDrawsNothing) {
    // Selected for a 32-bit texture, then handed an 8-bit one, or one smaller than the masks: nothing is drawn
    // and nothing outside the buffers is read or written.
    for (bool modulated : {true, false})
        for (Filter filter : {Filter::kPoint, Filter::kBilerp, Filter::kClamp, Filter::kTexelAlpha}) {
            if (!modulated && filter != Filter::kTexelAlpha)
                continue;
            for (int depth : {32, 16}) {
                TexturedDrawing d(modulated, filter, depth, 256, 256);
                ASSERT_NE(d.scanner->mAffineProc, LocalScanTwoEdgesNULL);
                GuardedBucket grey(256, 256, 8);
                GuardedBucket small(16, 16, 32);
                for (GuardedBucket* other : {&grey, &small}) {
                    d.target.Fill(0x1234);
                    d.scanner->mTexture = &other->Bucket();
                    DrawQuad(*d.scanner, false, 1.0f);
                    for (int y = 0; y < 4; ++y)
                        for (int x = 0; x < 8; ++x)
                            ASSERT_EQ(d.target.Pixel(x, y), 0x1234u);
                    EXPECT_TRUE(d.target.GuardsIntact());
                    EXPECT_TRUE(other->GuardsIntact());
                }
            }
        }
}

}  // namespace
