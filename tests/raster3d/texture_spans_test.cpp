/*
 * Draws through the textured span procedures, mostly one block of rows at a time, and compares the
 * pixels with values worked out by hand. TextureDrawing serves most tests: its constructor fills a
 * texture from a TexelAt function and binds it to a guarded destination, Select picks a procedure
 * using the scanner's state, and Draw runs it and checks the guards. Planes, colour and blend
 * source are set on the scanner before Draw. Texture coordinates are fixed point with 17 fraction
 * bits, so 0x20000 is one texel. The 16-bit layout and the multiply tables are global and outlive
 * a test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "media/support/pb_numeric.h"
#include "raster3d/pb_multiply_tables.h"
#include "raster3d/pb_scanner_texture.h"
#include "raster3d/pb_span_families.h"
#include "raster3d/pb_span_traits.h"
#include "tests/raster3d/support/guarded_bucket.h"
#include "tests/raster3d/support/span_fixture.h"
#include "tests/raster3d/support/wild_polygons.h"

namespace {

using TexelAt = uint32_t (*)(int i, int j);

/// A texture scanner over a guarded 8 x 4 destination with depth and a guarded texture, drawing single spans
/// from planes set by hand. The blend source is the destination.
struct TextureDrawing {
    GuardedBucket target;
    GuardedBucket texture;
    // Declared after the buckets so that it is destroyed before them, as it holds a pointer to the
    // texture's bucket.
    CPB_ScannerTexture scanner;

    TextureDrawing(int depth, int textureDepth, int width, int height, TexelAt texel, bool topDown = true)
        : target(8, 4, depth), texture(width, height, textureDepth, topDown) {
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i) {
                const uint32_t t = texel(i, j);
                // Copies only as many bytes as a texel has. On a little-endian machine these are
                // the low ones, so an 8-bit texture takes the low byte of the value.
                std::memcpy(texture.Bucket().PixelPtr(i, j), &t, size_t(textureDepth / 8));
            }
        scanner.SetBucket(&target.Bucket());
        scanner.SetClipRect(nullptr);
        scanner.mZBuffer = target.ZBuffer();
        scanner.SetTexture(&texture.Bucket(), 0);
        scanner.mAuxBucket = target.Bucket();
    }
    PB_SpanProc Select(EPB_Sampler sampler, uint32_t word, uint32_t flags, int32_t alpha) {
        // Flags and alpha are stored first because the selection can see them only through the
        // scanner.
        scanner.mDrawFlags = flags;
        scanner.mAlpha = alpha;
        return PB_SelectFamilySpan(scanner, sampler, word & ~kPB_EdgeAs16);  // the family by its 32-bit word
    }
    void Draw(PB_SpanProc proc, int y0 = 0, int y1 = 4) {
        // The edges are set again for each call, so a drawing can be repeated from the same start.
        // They span columns 0 to 8, the full width of the destination.
        PB_SetSpanEdges(scanner, 0, 8);
        // The procedure gets the indices of its left and right edge and the rows from y0 up to but
        // not including y1, and must return the row where it stopped.
        EXPECT_EQ(proc(&scanner, 0, 1, y0, y1), y1);
        EXPECT_TRUE(target.GuardsIntact());
    }
};

// Each colour byte holds the column number, so a point-sampled pixel tells which column was read:
// 0x030303 is column 3.
uint32_t Column(int i, int) {
    return uint32_t(i) * 0x010101;
}
// Alternating columns turn a filtered byte into the filter's weight. A start of 0x10000 plus one
// step of 0x8000, less half a texel, lies 0x8000 past column 0, a quarter of a texel; 252 / 4 = 63
// is then cut to a multiple of 4, which is 60 or 0x3C.
uint32_t ZeroAndFC(int i, int) {
    return (i & 1) ? 0xFC : 0;
}

TEST(TextureSpans, FixedValuesOfTheFamilies) {
    struct Case {
        const char* what;
        EPB_Sampler sampler;
        // Cases for 16-bit destinations may give the 16-bit form of the word, since Select clears
        // kPB_EdgeAs16 before looking up the family.
        uint32_t word;
        int depth, textureDepth, width;
        TexelAt texel;
        uint32_t flags;
        // Full strength is 256. In 32 bits a byte moves by weight / 256, cut downwards: coverage
        // 254 of colour 0xC8 over 0 gives 200 * 254 / 256 = 198, or 0xC6. In 16 bits the expected
        // values fit a weight of (alpha + offset) >> 3 out of 32, with an offset that depends on
        // the pixel. So 254 + 2 reaches 32 and yields the full level 31, while 254 + 1 stops at 31
        // and yields 30.
        int32_t alpha;
        // True leaves the alpha table as the identity, false inverts it. The table is applied
        // before alpha: texel 255 through the identity at alpha 1 makes a product of 255, still
        // below 256, so it counts as no coverage, while texel 1 at alpha 256 makes 256 and just
        // begins to blend.
        bool identityTable;
        // The start u0 and the step dudx are shifted right by the level separately. With u0
        // 0x40000, dudx -1 and level 1 the start becomes 0x20000 and the step stays -1, so pixel 1
        // samples 0x1FFFF, which is column 0. The bilinear samplers take off half a texel before
        // that shift: 0x20000 becomes 0x10000, then 0x8000 at level 1, a quarter of the way to the
        // next column.
        int32_t u0, v0, dudx, level;
        // The fill is also the blend source, because the constructor points mAuxBucket at the
        // destination. A pixel without coverage therefore shows the fill again.
        uint32_t fill, colour;
        // The position matters beyond the plane, because it fixes the offset used for 16-bit
        // weights and for 8-bit texel coordinates. Pixel (0, 0) has an offset below 2, (1, 0) one
        // of at least half a texel and (2, 1) has 7, so moving a case to another pixel can change
        // its expected value.
        int x, y;
        // Products are cut, not rounded, and the top byte blends like the others: texel 0xFE123456
        // at its own alpha of 254 over 0 gives 0xFC, 0x11, 0x33 and 0x55.
        uint32_t expected;
    } const cases[] = {
        // 8-bit coverage: the inverted table makes 0 opaque; the colour is laid over the blend source.
        {"full coverage paints the colour", EPB_Sampler::kTexel8, 0x191F20, 32, 8, 4, [](int, int) { return 0u; }, 2,
         256, false, 0, 0, 0, 0, 0x112233, 0xABCDEF, 1, 0, 0xABCDEF},
        {"no coverage rewrites the blend source's pixel", EPB_Sampler::kTexel8, 0x191F20, 32, 8, 4,
         [](int, int) { return 255u; }, 2, 256, false, 0, 0, 0, 0, 0x112233, 0xABCDEF, 1, 0, 0x112233},
        {"coverage 255 counts as none", EPB_Sampler::kTexel8, 0x191F20, 32, 8, 4, [](int, int) { return 255u; }, 2, 1,
         true, 0, 0, 0, 0, 0x112233, 0xABCDEF, 1, 0, 0x112233},
        {"coverage 256 is the weakest blend", EPB_Sampler::kTexel8, 0x191F20, 32, 8, 4, [](int, int) { return 1u; }, 2,
         256, true, 0, 0, 0, 0, 0x112233, 0, 1, 0, 0x102132},
        {"254 never reaches the colour in 32 bits", EPB_Sampler::kTexel8, 0x191F20, 32, 8, 4,
         [](int, int) { return 1u; }, 2, 256, false, 0, 0, 0, 0, 0, 0xC8C8C8, 1, 0, 0xC6C6C6},
        {"254 reaches it in 16 bits where the offset is 2 or more", EPB_Sampler::kTexel8, 0x80191FA0, 16, 8, 4,
         [](int, int) { return 1u; }, 2, 256, false, 0, 0, 0, 0, 0, 0x7FFF, 1, 0, 0x7FFF},
        {"and not where it is below", EPB_Sampler::kTexel8, 0x80191FA0, 16, 8, 4, [](int, int) { return 1u; }, 2, 256,
         false, 0, 0, 0, 0, 0, 0x7FFF, 0, 0, 0x7BDE},
        {"u = 0 takes the last column below half a texel of offset", EPB_Sampler::kTexel8, 0x191F20, 32, 8, 4,
         [](int i, int) { return i == 3 ? 0u : 255u; }, 2, 256, false, 0, 0, 0, 0, 0x112233, 0xABCDEF, 0, 0, 0xABCDEF},
        {"and column 0 above", EPB_Sampler::kTexel8, 0x191F20, 32, 8, 4, [](int i, int) { return i == 3 ? 0u : 255u; },
         2, 256, false, 0, 0, 0, 0, 0x112233, 0xABCDEF, 1, 0, 0x112233},
        {"the spare bit of 5-5-5 blends as a field", EPB_Sampler::kTexel8, 0x80191FA0, 16, 8, 4,
         [](int, int) { return 0u; }, 2, 129, false, 0, 0, 0, 0, 0x8000, 0, 0, 0, 0},
        {"and stays when both have it", EPB_Sampler::kTexel8, 0x80191FA0, 16, 8, 4, [](int, int) { return 0u; }, 2, 129,
         false, 0, 0, 0, 0, 0x8000, 0x8000, 0, 0, 0x8000},
        // Point sampled.
        {"steps are shifted by the level on their own", EPB_Sampler::kPoint, 0x11D00, 32, 32, 4, Column, 2, 256, false,
         0x40000, 0, -1, 1, 0, 0, 1, 0, 0},
        {"coordinates wrap: column -1 is the last", EPB_Sampler::kPoint, 0x11D00, 32, 32, 4, Column, 2, 256, false, -1,
         0, 0, 0, 0, 0, 0, 0, 0x030303},
        {"the top byte is stored", EPB_Sampler::kPoint, 0x11D00, 32, 32, 4, [](int, int) { return 0xFF102030u; }, 2,
         256, false, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF102030},
        {"and blended like the others", EPB_Sampler::kPoint, 0x11D00, 32, 32, 4, [](int, int) { return 0xFF000000u; },
         2, 128, false, 0, 0, 0, 0, 0, 0, 0, 0, 0x7F000000},
        {"16-bit texels truncate to five bits", EPB_Sampler::kPoint, 0x80011D80, 16, 32, 4,
         [](int, int) { return 0xFF0F1F2Fu; }, 2, 256, false, 0, 0, 0, 0, 0, 0, 0, 0, (1u << 10) | (3u << 5) | 5u},
        {"alpha 1 moves only the two pixels of offset 7", EPB_Sampler::kPoint, 0x80011D80, 16, 32, 4,
         [](int, int) { return 0u; }, 2, 1, false, 0, 0, 0, 0, 0xFFFF, 0, 2, 1, 0x7BDE},
        {"and keeps the others, bit 15 too", EPB_Sampler::kPoint, 0x80011D80, 16, 32, 4, [](int, int) { return 0u; }, 2,
         1, false, 0, 0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF},
        {"alpha 254 gives the texel where the offset is 2 or more", EPB_Sampler::kPoint, 0x80011D80, 16, 32, 4,
         [](int, int) { return 0xFFFFFFu; }, 2, 254, false, 0, 0, 0, 0, 0x8000, 0, 1, 0, 0x7FFF},
        {"alpha 255 blends set, stores unblended", EPB_Sampler::kPoint, 0x11D00, 32, 32, 4,
         [](int, int) { return 0x123456u; }, 2, 255, false, 0, 0, 0, 0, 0xFFFFFF, 0, 0, 0, 0x123456},
        // Texel alpha.
        {"a texel of alpha 255 is stored", EPB_Sampler::kPoint, 0x211D20, 32, 32, 4,
         [](int, int) { return 0xFF123456u; }, 2, 256, true, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF123456},
        {"254 blends", EPB_Sampler::kPoint, 0x211D20, 32, 32, 4, [](int, int) { return 0xFE123456u; }, 2, 256, true, 0,
         0, 0, 0, 0, 0, 0, 0, 0xFC113355},
        {"0 leaves the pixel", EPB_Sampler::kPoint, 0x211D20, 32, 32, 4, [](int, int) { return 0x00123456u; }, 2, 256,
         true, 0, 0, 0, 0, 0xABCDEF, 0, 0, 0, 0xABCDEF},
        {"the inverted table makes 0 opaque", EPB_Sampler::kPoint, 0x211D20, 32, 32, 4,
         [](int, int) { return 0x00123456u; }, 2, 256, false, 0, 0, 0, 0, 0xABCDEF, 0, 0, 0, 0x123456},
        {"alpha 255 brings full coverage only to 254", EPB_Sampler::kPoint, 0x211D20, 32, 32, 4,
         [](int, int) { return 0xFF000000u; }, 2, 255, true, 0, 0, 0, 0, 0, 0, 0, 0, 0xFD000000},
        // Bilinear, wrapping: coordinates move back half a texel; every byte comes out a multiple of 4.
        {"white gives 252 in every byte", EPB_Sampler::kBilerp, 0x11D00, 32, 32, 4,
         [](int, int) { return 0xFFFFFFFFu; }, 2, 256, false, 0x12345, 0x6789, 0x3333, 0, 0, 0, 5, 0, 0xFCFCFCFC},
        {"and full levels in 16 bits", EPB_Sampler::kBilerp, 0x80011D80, 16, 32, 4,
         [](int, int) { return 0xFFFFFFFFu; }, 2, 256, false, 0x12345, 0x6789, 0x3333, 0, 0, 0, 5, 0, 0x7FFF},
        {"a quarter across", EPB_Sampler::kBilerp, 0x11D00, 32, 32, 4, ZeroAndFC, 2, 256, false, 0x10000, 0x10000,
         0x8000, 0, 0, 0, 1, 0, 0x3C},
        {"a half across", EPB_Sampler::kBilerp, 0x11D00, 32, 32, 4, ZeroAndFC, 2, 256, false, 0x10000, 0x10000, 0x8000,
         0, 0, 0, 2, 0, 0x7C},
        {"three quarters across", EPB_Sampler::kBilerp, 0x11D00, 32, 32, 4, ZeroAndFC, 2, 256, false, 0x10000, 0x10000,
         0x8000, 0, 0, 0, 3, 0, 0xBC},
        {"coordinate 0 mixes the last column with the first", EPB_Sampler::kBilerp, 0x11D00, 32, 32, 4,
         [](int i, int) { return i == 3   ? 0xFCu
                                 : i == 0 ? 0u
                                          : 0x80u; }, 2, 256, false, 0, 0x10000, 0, 0, 0, 0, 0, 0,
         0x7C},
        {"a texel centre of level 1 lends a quarter to its neighbour", EPB_Sampler::kBilerp, 0x11D00, 32, 32, 4,
         ZeroAndFC, 2, 256, false, 0x20000, 0x20000, 0, 1, 0, 0, 0, 0, 0x3C},
        {"one texel keeps its bytes cut to multiples of 4", EPB_Sampler::kBilerp, 0x11D00, 32, 32, 1,
         [](int, int) { return 0x12345678u; }, 2, 256, false, 0x4567, 0x89AB, 0x2000, 0, 0, 0, 3, 0, 0x10345478},
        // Bilinear, clamped.
        {"half-way across loses more", EPB_Sampler::kClampBilerp, 0x11D00, 32, 32, 4,
         [](int i, int) { return i == 1 ? 0xFFFFFFFFu : 0u; }, 2, 256, false, 0x20000, 0x10000, 0, 0, 0, 0, 0, 0,
         0x7C7C7C7C},
        {"than half-way down", EPB_Sampler::kClampBilerp, 0x11D00, 32, 32, 4,
         [](int, int j) { return j == 1 ? 0xFFFFFFFFu : 0u; }, 2, 256, false, 0x10000, 0x20000, 0, 0, 0, 0, 0, 0,
         0x7E7E7E7E},
        {"coordinates below 0 take column 0 alone", EPB_Sampler::kClampBilerp, 0x11D00, 32, 32, 4,
         [](int i, int) { return i == 0 ? 0x40u : 0xFCu; }, 2, 256, false, 0, 0x10000, 0, 0, 0, 0, 0, 0, 0x40},
        {"beyond the last column it alone", EPB_Sampler::kClampBilerp, 0x11D00, 32, 32, 4,
         [](int i, int) { return i == 3 ? 0x40u : 0xFCu; }, 2, 256, false, 0x7000000, 0x10000, 0, 0, 0, 0, 0, 0, 0x40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new drawing for each case keeps planes, table and level of one case out of the next.
        // The width serves as height too, so the textures are square.
        TextureDrawing d(c.depth, c.textureDepth, c.width, c.width, c.texel);
        d.target.Fill(c.fill);
        d.scanner.mColor = c.colour;
        d.scanner.SetAlphaTableInvert(!c.identityTable);
        d.scanner.mU0 = c.u0;
        d.scanner.mV0 = c.v0;
        d.scanner.mDuDx = c.dudx;
        d.scanner.mMipLevel = c.level;
        // Selection comes after the colour, table, planes and level are in place, and the draw
        // follows at once with the same state.
        d.Draw(d.Select(c.sampler, c.word, c.flags, c.alpha));
        EXPECT_EQ(d.target.Pixel(c.x, c.y), c.expected) << std::hex << d.target.Pixel(c.x, c.y);
    }
}

TEST(TextureSpans, SixteenBitTexelsGoWhereTheLayoutPutsTheirLevels) {
    // Red 0xF8, green 0x80, blue 0x08: levels 31, 16 and 1, wherever the layout has its fields.
    struct Case {
        // Bits per field, not shifts; red lies above green and green above blue.
        int r, g, b;
        // A level fills the upper five bits of its field. With 5-6-5, red is 31 << 11 = 0xF800,
        // green 16 << 6 = 0x400 and blue 1, together 0xFC01. With 5-5-6, blue moves up to 1 << 1 =
        // 2, giving 0xFC02.
        uint32_t pixel;
    } const cases[] = {
        {5, 5, 5, 0x7E01},
        {5, 6, 5, 0xFC01},
        {6, 5, 5, 0xFA01},
        {5, 5, 6, 0xFC02},
    };
    for (const Case& c : cases) {
        // The layout is set before selection and drawing, so both work under the same one.
        PB_Set16BitShifts(c.r, c.g, c.b);
        for (EPB_Sampler sampler : {EPB_Sampler::kPoint, EPB_Sampler::kBilerp}) {
            TextureDrawing d(16, 32, 4, 4, [](int, int) { return 0xFFF88008u; });
            d.Draw(d.Select(sampler, 0x11D00, 2, 256));
            // The filter cuts the two low bits of every byte, which the five-bit levels never see.
            EXPECT_EQ(d.target.Pixel(3, 2), c.pixel) << c.r << c.g << c.b << " " << std::hex << d.target.Pixel(3, 2);
        }
    }
    // Other tests here expect 5-5-5 pixels such as 0x7FFF, so the global layout has to be
    // restored.
    PB_Set16BitShifts(5, 5, 5);
}

TEST(TextureSpans, AScannedQuadMapsEachTexelOntoItsSquareOfPixels) {
    // An 8 x 8 texture over a 64 x 64 quad, affine and perspective alike: pixel (x, y) shows texel (x / 8, y / 8).
    GuardedBucket target(64, 64, 32), texture(8, 8, 32);
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) {
            // Column and row go into separate bytes, and the constant 0x40 tells texel (0, 0) from
            // a pixel that was never drawn and still holds the fill of 0.
            const uint32_t t = uint32_t(i << 16 | j << 8 | 0x40);
            std::memcpy(texture.Bucket().PixelPtr(i, j), &t, 4);
        }
    for (bool perspective : {false, true}) {
        target.Fill(0);
        CPB_ScannerTexture scanner;
        scanner.SetBucket(&target.Bucket());
        scanner.SetClipRect(nullptr);
        scanner.mZBuffer = target.ZBuffer();
        scanner.mPerspective = perspective;
        scanner.SetTexture(&texture.Bucket(), 0);
        scanner.UpdateScanner();
        // One depth for all corners makes u and v linear across the screen in perspective too, so
        // both passes share the same expected picture.
        const CPB_Point3d points[] = {{0, 0, 0.5f}, {64, 0, 0.5f}, {64, 64, 0.5f}, {0, 64, 0.5f}};
        const CPB_Point2d uvs[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const unsigned indices[] = {0, 1, 2, 3};
        scanner.ScanPlaneUV_NP(points, uvs, indices, nullptr, 4);
        // Mismatches are counted so that a broken mapping reports one number instead of up to 4096
        // failures.
        int wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                wrong += target.Pixel(x, y) != uint32_t((x / 8) << 16 | (y / 8) << 8 | 0x40);
        EXPECT_EQ(wrong, 0) << perspective;
        EXPECT_TRUE(target.GuardsIntact());
    }
}

TEST(TextureSpans, BottomUpTexturesDrawAsTopDownOnes) {
    // Every texel of the 8 x 8 texture has its own value and fits in a byte, so the same function
    // fills 8-bit and 32-bit textures and swapped rows would show.
    const TexelAt texel = [](int i, int j) { return uint32_t(i * 16 + j); };
    for (EPB_Sampler sampler : {EPB_Sampler::kPoint, EPB_Sampler::kBilerp, EPB_Sampler::kTexel8})
        for (int depth : {16, 32}) {
            const int textureDepth = sampler == EPB_Sampler::kTexel8 ? 8 : 32;
            const uint32_t word = sampler == EPB_Sampler::kTexel8 ? 0x191F20 : 0x11D00;
            uint32_t pictures[2][4][8];
            for (bool topDown : {true, false}) {
                TextureDrawing d(depth, textureDepth, 8, 8, texel, topDown);
                // Steps of three quarters of a texel per pixel and one and a quarter per row make
                // the spans move through columns and rows alike.
                d.scanner.mDuDx = 0x18000;
                d.scanner.mDvDy = 0x28000;
                d.scanner.mColor = 0x00FFFF;
                d.Draw(d.Select(sampler, word, 2, 256));
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 8; ++x)
                        pictures[topDown][y][x] = d.target.Pixel(x, y);
            }
            EXPECT_EQ(std::memcmp(pictures[0], pictures[1], sizeof pictures[0]), 0) << depth;
            // Two blank pictures would compare equal as well; differing corners rule that out.
            EXPECT_NE(pictures[1][3][7], pictures[1][0][0]);
        }
}

TEST(TextureSpans, TexturesThatCannotBeReadSafelyDrawNothing) {
    // A texture rebound after selection, to another depth or one smaller than the masks, or none at all.
    struct Case {
        EPB_Sampler sampler;
        uint32_t word;
        int textureDepth;
        // A 4 x 4 texture has mask 3. Mask 4 would let through index 4, one past the last column
        // and row.
        int32_t mask;
        bool present;
    } const cases[] = {
        {EPB_Sampler::kPoint, 0x11D00, 8, 3, true},         {EPB_Sampler::kBilerp, 0x19D00, 16, 3, true},
        {EPB_Sampler::kTexel8, 0x191F20, 32, 3, true},      {EPB_Sampler::kPoint, 0x211D20, 32, 4, true},
        {EPB_Sampler::kClampBilerp, 0x11D00, 32, 3, false},
    };
    for (const Case& c : cases) {
        TextureDrawing d(32, 32, 4, 4, Column);
        // The procedure is chosen before the texture changes. The fields are then written
        // directly, without SetTexture or a new selection, so only a check made while drawing can
        // notice the mismatch.
        const PB_SpanProc proc = d.Select(c.sampler, c.word, 14, 256);
        GuardedBucket other(4, 4, c.textureDepth);
        d.scanner.mTexture = c.present ? &other.Bucket() : nullptr;
        d.scanner.mTexMaskU = d.scanner.mTexMaskV = c.mask;
        d.target.Fill(0x5A5A5A);
        d.Draw(proc);
        EXPECT_EQ(d.target.Pixel(2, 2), 0x5A5A5Au);
    }
}

TEST(TextureSpans, CoverageReadsTheBlendSourceOnlyWhenItFits) {
    // A valid blend source of the destination's depth and size is read; anything else gives way to the destination.
    GuardedBucket source(8, 4, 32), small(4, 4, 32), grey(8, 4, 16);
    source.Fill(0x777777);
    small.Fill(0x777777);
    struct Case {
        CPB_PixelBucket* aux;
        uint32_t expected;
    } const cases[] = {{&source.Bucket(), 0x777777}, {&small.Bucket(), 0x123456}, {&grey.Bucket(), 0x123456}};
    for (const Case& c : cases) {
        TextureDrawing d(32, 8, 4, 4, [](int, int) { return 255u; });
        d.target.Fill(0x123456);
        d.scanner.mAuxBucket = *c.aux;
        // Alpha 0 leaves no coverage, so every pixel is rewritten from whichever blend source was
        // accepted: 0x777777 from the matching one, the destination's own 0x123456 otherwise.
        d.Draw(d.Select(EPB_Sampler::kTexel8, 0x199F20, 10, 0));  // no coverage anywhere; depth written
        EXPECT_EQ(d.target.Pixel(5, 3), c.expected);
        // The depth buffer has 8 entries per row, so this is pixel (5, 3), the one checked above.
        EXPECT_EQ(d.target.ZBuffer()[3 * 8 + 5], 0);
    }
}

TEST(TextureSpans, PerspectiveRunsShortenWithTheDepthSlope) {
    struct Case {
        int32_t dzdx;
        // A run is 1 << shift pixels long, from 64 for a nearly constant depth down to 8 for a
        // steep one. Only the size of the slope counts, not its sign. INT_MIN is listed because
        // its negation does not fit an int.
        int shift;
    } const cases[] = {{0, 6},    {31, 6},      {-31, 6},     {32, 5},       {2047, 5},
                       {2048, 4}, {0x7FFFF, 4}, {0x80000, 3}, {-0x80000, 3}, {INT_MIN, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(PB_PerspectiveShift(c.dzdx), c.shift) << c.dzdx;
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float product;
        // The product times 2^25, taken modulo 2^32: 64 becomes 2^31 and wraps to INT32_MIN, 65
        // lands 0x2000000 above that, and 1024.5 keeps only its half, 0x1000000. Infinities, NaN
        // and 1e30, which are far too large or no number, all give INT32_MIN instead of an
        // undefined conversion.
        int32_t fixed;
    } conversions[] = {{0.5f, 0x1000000},
                       {-1.0f / 33554432, -1},
                       {std::nextafter(64.0f, 0.0f), 2147483520},
                       {64.0f, INT32_MIN},
                       {-64.0f, INT32_MIN},
                       {65.0f, INT32_MIN + 0x2000000},
                       {-65.0f, INT32_MAX - 0x1FFFFFF},
                       {1024.0f + 0.5f, 0x1000000},
                       {inf, INT32_MIN},
                       {-inf, INT32_MIN},
                       {std::nanf(""), INT32_MIN},
                       {1e30f, INT32_MIN}};
    for (const auto& c : conversions)
        EXPECT_EQ(PB_PerspectiveFixed(c.product), c.fixed) << c.product;
}

TEST(TextureSpans, PerspectiveSpansMeetTheExactCoordinatesAtTheEndsOfRuns) {
    // u/q with q growing along the span: at every run's first pixel but the first, the stepped coordinate has
    // aimed at the exact one, to within the steps' truncation.
    TextureDrawing d(32, 32, 64, 1, Column);
    GuardedBucket wide(200, 1, 32);
    CPB_ScannerTexture& s = d.scanner;
    // Replaces the fixture's 8-pixel destination, which is shorter than a single run of 32.
    s.SetBucket(&wide.Bucket());
    s.SetClipRect(nullptr);
    s.mZBuffer = wide.ZBuffer();
    s.mDzDx = 100;  // runs of 32
    // Depth is q = 1 + 0.01 * x, so it doubles over 100 pixels and the coordinate curves visibly
    // between the run ends.
    s.mZ0F = 1;
    s.mDzDxF = 0.01f;
    s.mU0F = 0;
    s.mDuDxF = 64.0f / 256 / 100 * 2;  // u/q reaches about 64 texels across
    const PB_SpanProc proc = d.Select(EPB_Sampler::kPoint, 0x19D00, 2, 256);
    s.mEdgeX[0] = 0;
    // Edges have 12 fraction bits, so this one lies half a pixel left of column 100 and the span
    // still contains column 96, the last one checked.
    s.mEdgeX[1] = (100 << 12) - 2048;
    s.mEdgeStep[0] = s.mEdgeStep[1] = 0;
    proc(&s, 0, 1, 0, 1);
    // These are the first pixels of the second, third and fourth run.
    for (int x : {32, 64, 96}) {
        const float q = 1 + 0.01f * float(x), uq = s.mDuDxF * float(x);
        // At x = 32, uq is 0.005 * 32 = 0.16 and q is 1.32; the quotient 0.1212 times 256 is
        // 31.03, hence column 31. Even at x = 96 the result is 62, inside the 64 columns, so no
        // wrapping disturbs the comparison.
        const uint32_t exact = uint32_t(PB_PerspectiveFixed(uq / q)) >> 17;
        EXPECT_NEAR(double(wide.Pixel(x, 0) & 0xFF), double(exact), 1.0) << x;
    }
    EXPECT_TRUE(wide.GuardsIntact());
}

TEST(TextureSpans, DegeneratePerspectiveStaysInsideItsBuffers) {
    // Depth 0 along the whole span, and a sliver whose depth changes sign: every conversion is defined.
    for (float z0 : {0.0f, -1e-30f, 1e-30f})
        for (EPB_Sampler sampler : {EPB_Sampler::kPoint, EPB_Sampler::kBilerp, EPB_Sampler::kClampBilerp}) {
            TextureDrawing d(32, 32, 4, 4, Column);
            d.scanner.mZ0F = z0;
            // The depth is z0 * (1 - x): it passes through 0 at pixel 1 and has the other sign
            // from there on. With z0 = 0 it is 0 everywhere.
            d.scanner.mDzDxF = -z0;
            // Divided by a depth of 1e-30 this exceeds what a float can hold, so the quotient
            // becomes infinite. The guard check inside Draw is the test's real assertion.
            d.scanner.mU0F = 3e30f;
            d.scanner.mV0F = -1;
            d.Draw(d.Select(sampler, 0x19D00, 2, 256));
        }
}

}  // namespace

namespace {

TEST(TextureSpans, EveryInstanceKeepsInsideItsBuffersWhateverThePlanes) {
    // Random polygons over random planes, mip levels, textures, environment and bump maps of every shape, both row
    // orders.
    std::mt19937 rng(2727);
    // The modulating families read the multiply tables, which their scanners build before selecting them.
    InitMultiplyTables(1);
    int touched = 0, instances = 0;
    for (const SPB_SpanFamily& family : PB_SpanFamilies())
        for (int depth : {16, 32})
            for (int slot = 0; slot < kPB_SpanSlots; ++slot) {
                // Tables have empty slots for combinations without a procedure; those are skipped
                // and not counted as instances.
                const PB_SpanProc proc = (depth == 16 ? family.table16 : family.table32)->procs[slot];
                if (!proc)
                    continue;
                const int width = 1 + int(rng() % 9), height = 1 + int(rng() % 9);
                GuardedBucket target(23, 17, depth, rng() & 1);
                // The depth has to match what the family samples, since a mismatched texture draws
                // nothing and would test nothing.
                GuardedBucket texture(width, height, family.sampler == EPB_Sampler::kTexel8 ? 8 : 32, rng() & 1);
                texture.Fill(rng());
                // The environment families' maps: any size, the 16384-texel strip among them, and a bump map of
                // its own size.
                const bool strip = rng() % 8 == 0;
                GuardedBucket envMap(strip ? 16384 : 1 + int(rng() % 300), strip ? 1 : 1 + int(rng() % 300), 32,
                                     rng() & 1);
                GuardedBucket bump(1 + int(rng() % 9), 1 + int(rng() % 9), 8, rng() & 1);
                envMap.Fill(rng());
                bump.Fill(rng());
                CPB_ScannerTexture s;
                s.SetBucket(&target.Bucket());
                s.SetClipRect(nullptr);
                s.mZBuffer = target.ZBuffer();
                s.SetTexture(&texture.Bucket(), 0);
                s.mAuxBucket = target.Bucket();
                s.mEnvBucket = envMap.Bucket();
                // Shifts and levels run up to 39, past the 31 that a 32-bit shift allows, so the
                // procedures must cope with values out of range.
                s.mEnvShift = int32_t(rng() % 40);
                s.mTexture2 = &bump.Bucket();
                for (int8_t& offset : s.mBumpOffsets)
                    offset = int8_t(rng());
                s.mEnvTint = rng() & 1;
                for (int32_t* channel : {&s.mEnvR, &s.mEnvG, &s.mEnvB})
                    *channel = int32_t(rng() % 256);
                // Goes up to 299, beyond the full strength of 256.
                s.mAlpha = int32_t(rng() % 300);
                s.mMipLevel = int32_t(rng() % 40);
                s.mColor = rng();
                // The procedure is installed directly, bypassing selection, so that every slot of
                // the tables gets its turn.
                s.mScanProc = proc;
                PB_DrawWildPolygons(s, rng);
                // The span word in hex identifies the failing instance. An assertion stops the
                // test here, before damaged buffers affect later instances.
                ASSERT_TRUE(target.GuardsIntact()) << std::hex << PB_SpanWord(proc);
                ASSERT_TRUE(texture.GuardsIntact());
                ASSERT_TRUE(envMap.GuardsIntact());
                ASSERT_TRUE(bump.GuardsIntact());
                const bool changed = PB_TargetChanged(target);
                touched += changed;
                ++instances;
            }
    EXPECT_GT(touched, instances * 3 / 4);  // what draws nothing at all proves nothing
}

}  // namespace
