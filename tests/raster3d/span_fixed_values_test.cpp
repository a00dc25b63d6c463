/*
 * Draws one row of eight pixels per case and compares it with fixed pixel values, first for the
 * reference and then for each listed instance whose switches match the case. Row owns the target,
 * the texture and the scanner; a case's setUp changes their state, and Draw runs the span and
 * reads the row back. Row also sets the 16-bit layout and the multiply tables, which are shared,
 * so two Rows with different layouts must not be in use at once.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "media/support/pb_numeric.h"
#include "raster3d/pb_multiply_tables.h"
#include "raster3d/pb_scanner_texture.h"
#include "raster3d/pb_span_families.h"
#include "tests/raster3d/support/guarded_bucket.h"
#include "tests/raster3d/support/span_instances.h"

namespace {

using Sw = SpanSwitches;

/// One row of eight pixels drawn with plain planes, by the reference and by the listed instance of the same
/// switches, if there is one.
struct Row {
    explicit Row(int depth, Layout16 layout) : target(8, 4, depth) {
        // The tables are built again after each change of the shifts, here and in the destructor,
        // which puts 5-5-5 back for whatever draws next.
        PB_Set16BitShifts(layout.red, layout.green, layout.blue);
        InitMultiplyTables(1);
        scanner.SetBucket(&target.Bucket());
        scanner.SetClipRect(nullptr);
        scanner.mZBuffer = target.ZBuffer();
        scanner.mAuxBucket = target.Bucket();
    }
    ~Row() {
        PB_Set16BitShifts(5, 5, 5);
        InitMultiplyTables(1);
    }
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;

    void Texture(int width, int height, std::vector<uint32_t> texels, bool topDown = true, int depth = 32) {
        texture = std::make_unique<GuardedBucket>(width, height, depth, topDown);
        // Texels are given row by row from row 0 in either row order, since PixelPtr finds the
        // place. On a little-endian machine memcpy takes the low depth / 8 bytes of each word, so
        // an 8-bit texel is the low byte of its value.
        for (int i = 0; i < width * height; ++i) {
            uint8_t* p = texture->Bucket().PixelPtr(i % width, i / width);
            std::memcpy(p, &texels[size_t(i)], size_t(depth / 8));
        }
        scanner.mTexture = &texture->Bucket();
        // The masks wrap a coordinate only for sizes that are powers of two: a width of 4 gives
        // mask 3, which turns column -1 into 3.
        scanner.mTexMaskU = width - 1;
        scanner.mTexMaskV = height - 1;
    }
    /// Pixels 0..7 of line 0.
    std::vector<uint32_t> Draw(const std::function<int(CPB_Scanner*, unsigned, unsigned, int, int)>& span) {
        // Edges count 4096 to the pixel: 8 * 4096 - 2048 = 30720 is 7.5, which takes in pixel 7
        // and nothing beyond. The zero steps keep both edges upright.
        scanner.mEdgeX[0] = 0, scanner.mEdgeX[1] = 8 * 4096 - 2048;
        scanner.mEdgeStep[0] = scanner.mEdgeStep[1] = 0;
        span(&scanner, 0, 1, 0, 1);
        std::vector<uint32_t> out;
        for (int x = 0; x < 8; ++x)
            out.push_back(target.Pixel(x, 0));
        EXPECT_TRUE(target.GuardsIntact());
        return out;
    }

    // The scanner holds pointers to the two buckets, so it is declared last and destroyed first.
    GuardedBucket target;
    std::unique_ptr<GuardedBucket> texture;
    CPB_ScannerTexture scanner;
};

Sw Switches(int depth, Sw::Colour colour, Sw::Sampler sampler = Sw::Sampler::kNone,
            Sw::Opacity opacity = Sw::Opacity::kOpaque, Sw::Coords coords = Sw::Coords::kAffine) {
    Sw sw;
    sw.destDepth = depth;
    sw.colour = colour;
    sw.sampler = sampler;
    sw.opacity = opacity;
    sw.coords = sampler == Sw::Sampler::kNone ? Sw::Coords::kNone : coords;
    sw.strictTest = colour == Sw::Colour::kFlat && opacity != Sw::Opacity::kMask;
    return sw;
}

void Grey(CPB_Scanner& s, int32_t level) {
    // One colour level is 2^17, so 200 << 17 is level 200 and 1 << 25 is level 256, one past the
    // top of a byte.
    s.mR0 = s.mG0 = s.mB0 = level;
}
void At(CPB_Scanner& s, int32_t u, int32_t v) {
    // One texel is 2^17 as well, and the filtered samplers look half a texel back, so 0x10000
    // lands exactly on texel 0.
    s.mU0 = u, s.mV0 = v;
}

struct FixedCase {
    const char* what;
    Sw sw;
    Layout16 layout;
    std::function<void(Row&)> setUp;
    std::vector<uint32_t> pixels;  ///< of the eight, repeating
};

std::vector<uint32_t> Repeat(const std::vector<uint32_t>& v) {
    // The list must not be empty, as i % 0 is undefined. Two values alternate over even and odd
    // pixels, which is how the dithered cases are written.
    std::vector<uint32_t> out;
    for (size_t i = 0; i < 8; ++i)
        out.push_back(v[i % v.size()]);
    return out;
}

}  // namespace

TEST(SpanFixedValues, HoldForTheReferenceAndEveryListedInstance) {
    constexpr Layout16 k555{5, 5, 5}, k565{5, 6, 5};
    using C = Sw::Colour;
    using P = Sw::Sampler;
    using O = Sw::Opacity;
    const FixedCase cases[] = {
        {"Gouraud red 200", Switches(32, C::kGouraud), k555, [](Row& r) { r.scanner.mR0 = 200 << 17; }, {0xC80000}},
        {"Gouraud white 1.0 is white, not spilled",
         Switches(32, C::kGouraud),
         k555,
         [](Row& r) { Grey(r.scanner, 1 << 25); },
         {0xFFFFFF}},
        {"Gouraud green 100 in 16 bits: levels 12 and 13 by the dither",
         Switches(16, C::kGouraud),
         k555,
         [](Row& r) { r.scanner.mG0 = 100 << 17; },
         {12 << 5, 13 << 5}},
        {"Gouraud grey 254 and white in 16 bits are unspeckled white",
         Switches(16, C::kGouraud),
         k555,
         [](Row& r) { Grey(r.scanner, 254 << 17), r.scanner.mDrDx = (1 << 17) / 4; },
         {0x7FFF}},
        {"Gouraud red 200 in 5-6-5",
         Switches(16, C::kGouraud),
         k565,
         [](Row& r) { r.scanner.mR0 = 200 << 17; },
         {25 << 11}},
        {"flat 8-bit blend weighs the colour",
         Switches(8, C::kFlat, P::kNone, O::kFlat),
         k555,
         [](Row& r) {
             r.target.Fill(100);
             r.scanner.mColor = 200;
             r.scanner.mAlpha = 128;
         },
         {150}},
        {"flat 32-bit blend moves the top byte too",
         Switches(32, C::kFlat, P::kNone, O::kFlat),
         k555,
         [](Row& r) {
             r.scanner.mColor = 0xFF000000;
             r.scanner.mAlpha = 128;
         },
         {0x7F000000}},
        {"clamped quarters, wu 1 wv 2",
         Switches(32, C::kTexel, P::kClampBilerp),
         k555,
         [](Row& r) {
             // Half a texel back, the position is 0x8000 and 0x10000, a quarter and a half texel.
             // The expected value fits quartering before weighing, across and then down: alpha
             // gives 32 * 3 = 96 above and 63 below, then 24 * 2 + 15 * 2 = 78 = 0x4E, where exact
             // weights would give 79.
             r.Texture(2, 2, {0x80FF8040, 0x00408000, 0, 0xFF00FFC0});
             At(r.scanner, 0x18000, 0x20000);
         },
         {0x4E665E30}},
        {"clamped quarters, wu 3 wv 3, in 16 bits",
         Switches(16, C::kTexel, P::kClampBilerp),
         k555,
         [](Row& r) {
             r.Texture(2, 2, {0x80FF8040, 0x00408000, 0, 0xFF00FFC0});
             At(r.scanner, 0x28000, 0x28000);
         },
         {(3 << 10) | (21 << 5) | 14}},
        {"wrapping quarters, wu 2 wv 0",
         Switches(32, C::kTexel, P::kBilerp),
         k555,
         [](Row& r) {
             r.Texture(2, 2, {0x80FF8040, 0x00408000, 0, 0xFF00FFC0});
             At(r.scanner, 0x20000, 0x10000);
         },
         {0x409C8020}},
        {"wrapping quarters mix the last column with the first",
         Switches(32, C::kModulated, P::kBilerp),
         k555,
         [](Row& r) {
             // u = 0 lies half a texel before column 0, so columns 3 and 0 count equally. Red and
             // blue each give 63 * 2 = 126, cut to 31 * 4 = 124 by the step down, and level 128
             // then clears the low three bits, leaving 0x78.
             r.Texture(4, 1, {0xFF, 0, 0, 0xFF0000});
             At(r.scanner, 0, 0x10000);
             Grey(r.scanner, 128 << 17);
         },
         {0x780078}},
        {"the same in 16 bits",
         Switches(16, C::kModulated, P::kBilerp),
         k555,
         [](Row& r) {
             // 0x78 is step 15 of 31. The dither lifts the odd pixels by one step in each channel,
             // so 0x4030 holds red 16, green 1 and blue 16.
             r.Texture(4, 1, {0xFF, 0, 0, 0xFF0000});
             At(r.scanner, 0, 0x10000);
             Grey(r.scanner, 128 << 17);
         },
         {0x3c0f, 0x4030}},
        {"and in 5-6-5",
         Switches(16, C::kModulated, P::kBilerp),
         k565,
         [](Row& r) {
             // Green has six bits here, so the same lift is 2 in green: 0x8050 is red 16, green 2,
             // blue 16.
             r.Texture(4, 1, {0xFF, 0, 0, 0xFF0000});
             At(r.scanner, 0, 0x10000);
             Grey(r.scanner, 128 << 17);
         },
         {0x780f, 0x8050}},
        {"clamped texel 252, 128, 64 at level 128",
         Switches(16, C::kModulated, P::kClampBilerp),
         k555,
         [](Row& r) {
             // 252, 128 and 64 are steps 31, 16 and 8. Odd pixels rise to 17 and 9 in green and
             // blue, while red is held at 31.
             r.Texture(1, 1, {0xFC8040 | 0xFC000000});
             At(r.scanner, 0x10000, 0x10000);
             Grey(r.scanner, 128 << 17);
         },
         {0x7e08, 0x7e29}},
        {"clamping below the first texel keeps column 0",
         Switches(32, C::kTexel, P::kClampBilerp),
         k555,
         [](Row& r) {
             r.Texture(4, 1, {0x40404040, 0, 0, 0x80808080});
             At(r.scanner, 0, 0x10000);
         },
         {0x40404040}},
        {"modulation at level 128 drops three bits",
         Switches(32, C::kModulated, P::kPoint),
         k555,
         [](Row& r) {
             // Level 128 keeps the texel's strength but clears its low three bits: 0x34 becomes
             // 0x30, 0x56 becomes 0x50, and 0x78 stays.
             r.Texture(1, 1, {0x12345678});
             Grey(r.scanner, 128 << 17);
         },
         {0x305078}},
        {"modulation at level 256 saturates, never wraps to black",
         Switches(32, C::kModulated, P::kPoint),
         k555,
         [](Row& r) {
             r.Texture(1, 1, {0xFFFFFFFF});
             Grey(r.scanner, 1 << 25);
         },
         {0xFFFFFF}},
        {"modulation below level 0 is black",
         Switches(16, C::kModulated, P::kPoint),
         k555,
         [](Row& r) {
             r.Texture(1, 1, {0xFFFFFFFF});
             Grey(r.scanner, -(1 << 24));
         },
         {0}},
        {"16-bit texel stores follow the layout",
         Switches(16, C::kTexel, P::kPoint),
         k565,
         [](Row& r) { r.Texture(1, 1, {0x00FF8040}); },
         {0xF800 | (16 << 6) | 8}},
        {"bottom-up textures read their own rows",
         Switches(32, C::kTexel, P::kPoint),
         k555,
         [](Row& r) {
             // Each texel names its place as row * 0x1000 + column. v points at row 2 and u moves
             // one texel per pixel, so rows taken in the opposite order would give 0x5000 and up.
             std::vector<uint32_t> texels;
             for (uint32_t i = 0; i < 64; ++i)
                 texels.push_back(0x1000 * (i / 8) + i % 8);
             r.Texture(8, 8, texels, false);
             At(r.scanner, 0, 2 << 17);
             r.scanner.mDuDx = 1 << 17;
         },
         {0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007}},
        {"a perspective depth of 0 reads one texel",
         Switches(32, C::kTexel, P::kPoint, O::kOpaque, Sw::Coords::kPerspective),
         k555,
         [](Row& r) {
             // No other texel holds 7, so eight 7s show that the sampler stays on the first texel
             // even though mU0F / 0 has no finite value and mDuDxF keeps moving u.
             r.Texture(4, 4, {7, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16});
             r.scanner.mU0F = 1, r.scanner.mDuDxF = 0.5f;
         },
         {7}},
        {"coverage 0 through the inverse table paints the colour",
         Switches(32, C::kFlat, P::kDithered, O::kMask),
         k555,
         [](Row& r) {
             r.Texture(2, 2, {0, 0, 0, 0}, true, 8);
             r.scanner.mColor = 0x12345678;
         },
         {0x12345678}},
        {"coverage 255 leaves the blend source",
         Switches(32, C::kFlat, P::kDithered, O::kMask),
         k555,
         [](Row& r) {
             r.Texture(2, 2, {255, 255, 255, 255}, true, 8);
             r.target.Fill(0xCAFE);
             r.scanner.mAuxBucket = r.target.Bucket();
         },
         {0xCAFE}},
    };
    const std::vector<SpanInstance> listed = SelectableInstances(PB_SpanFamilies());
    int instancesChecked = 0;
    for (const FixedCase& c : cases) {
        const std::vector<uint32_t> expected = Repeat(c.pixels);
        {
            // Each draw gets a fresh Row, because a span changes the target and may change the
            // scanner. The block ends this one before the next is made, since the destructor
            // resets the shared layout.
            Row row(c.sw.destDepth, c.layout);
            c.setUp(row);
            const auto reference = [&](CPB_Scanner* s, unsigned a, unsigned b, int first, int end) {
                return ReferenceSpan(c.sw, s, a, b, first, end);
            };
            EXPECT_EQ(row.Draw(reference), expected) << c.what << ", the reference";
        }
        for (const SpanInstance& instance : listed) {
            // A case may match several instances or none, so the count is printed at the end and
            // not checked.
            if (!instance.proc || instance.switches.Describe() != c.sw.Describe())
                continue;
            Row row(c.sw.destDepth, c.layout);
            c.setUp(row);
            EXPECT_EQ(row.Draw(instance.proc), expected) << c.what << ", " << instance.name;
            ++instancesChecked;
        }
    }
    std::printf("%d listed instances checked against the fixed values\n", instancesChecked);
}
