/*
 * Builds a table of named cases, each pairing a deferred computation with the exact integer it
 * must give, and one test runs the table in order. The helpers draw into small guarded buckets or
 * set up a fresh context, then reduce what was produced to one int64_t. A case that checks several
 * things packs them into decimal or byte places of that number, or ands them into 0 or 1. The
 * cases build their own buckets, maps and contexts, so what they can share is global state such as
 * the 16-bit channel shifts, which has to be put back before a case returns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/support/pb_numeric.h"
#include "raster3d/pb_context.h"
#include "raster3d/pb_decode.h"
#include "raster3d/pb_light_map.h"
#include "raster3d/pb_pixel_fx.h"
#include "raster3d/pb_wu_quantizer.h"
#include "tests/raster3d/support/context_fixture.h"
#include "tests/raster3d/support/guarded_bucket.h"

// The values that clearing, lighting, the colour ramps, the light map, the quantizer, the blur and the pixel effects
// must give, as one table: each case computes what it got and names what it wants.

namespace {

// The work sits in `got` and runs when the test calls it, so building the table draws nothing.
// Both results are 64 bits wide, so a pixel word such as 0xFFC0C0C0 compares as a positive number
// and -1 stays free to mean failure.
struct Case {
    const char* what;
    std::function<int64_t()> got;
    int64_t want;
};

// Copies the low mPixelBytes bytes of v as they lie in memory: on a little-endian machine an 8-bit
// bucket takes v & 0xFF and a 16-bit one the low word. There is no range check, so x and y must
// lie inside the bucket.
void Set(GuardedBucket& b, int x, int y, uint32_t v) {
    std::memcpy(b.Bucket().PixelPtr(x, y), &v, size_t(b.Bucket().mPixelBytes));
}

/// Whether every pixel of b satisfies `test`.
bool All(GuardedBucket& b, const std::function<bool(int, int, uint32_t)>& test) {
    // Stops at the first pixel that fails. Coordinates go through Pixel, so the answer does not
    // depend on whether the rows run up or down in memory.
    for (int y = 0; y < b.Bucket().mHeight; ++y)
        for (int x = 0; x < b.Bucket().mWidth; ++x)
            if (!test(x, y, b.Pixel(x, y)))
                return false;
    return true;
}

// Returns a signed 64-bit value so that callers can multiply, add or compare channels without
// wrapping. With shift 16, 0x00FF0000 gives 255.
int64_t Channel(uint32_t p, int shift) {
    return (p >> shift) & 0xFF;
}

/// The default lights drawn as the 3D context draws its environment map.
std::unique_ptr<GuardedBucket> ContextBall(CPB_LightMap& map) {
    // Size 258 around (128, 128) spans -1 to 256, one pixel more than the picture on each side, so
    // the square covers every pixel. The fill has 0x12 in its top byte, which lets a case
    // recognise a pixel that was left unwritten by its alpha not being 0xFF.
    auto b = std::make_unique<GuardedBucket>(256, 256, 32);
    b->Fill(0x12345678);
    map.SetSize(258);
    map.DrawTrackBall(&b->Bucket(), 128, 128);
    return b;
}

/// A line of 1 x n 8-bit pixels blurred by `radius`, read back as digits of a number, one byte each.
int64_t BlurredLine(std::vector<uint8_t> values, float radius, bool wrap = false, int depth = 8) {
    // For depth 32 the values travel in bits 16 to 23 and the other channels are 0, so the same
    // expected digits work for either blur. Seven values fit whatever they are; an eighth would
    // overflow int64_t if the first were 128 or more.
    GuardedBucket b(int(values.size()), 1, depth);
    for (size_t i = 0; i < values.size(); ++i)
        Set(b, int(i), 0, depth == 8 ? values[i] : uint32_t{values[i]} << 16);
    CPB_PixelFX fx;
    fx.mWrapEdges = wrap;
    // A refused blur gives -1, which cannot be mistaken for a line of up to seven values, as those
    // always pack to 0 or more.
    if (!(depth == 8 ? fx.BucketGauss8(&b.Bucket(), nullptr, radius) : fx.BucketGauss32(&b.Bucket(), nullptr, radius)))
        return -1;
    int64_t out = 0;
    // The first pixel ends up in the highest byte, so an expected value written in hex reads from
    // left to right like the line itself.
    for (size_t i = 0; i < values.size(); ++i)
        out = out * 256 + (depth == 8 ? b.Pixel(int(i), 0) : Channel(b.Pixel(int(i), 0), 16));
    return out;
}

/// A quantized picture of the given pixels: the distinct results, or one pixel's word.
uint32_t Quantized(std::vector<uint32_t> pixels, int colours, int kind, size_t read) {
    // The pixels form a single row, so `read` is simply an index into the vector and must be below
    // its size.
    GuardedBucket b(int(pixels.size()), 1, 32);
    for (size_t i = 0; i < pixels.size(); ++i)
        Set(b, int(i), 0, pixels[i]);
    auto q = std::make_unique<WuColorQuantization>();
    // Quantizing happens in place. The cases use kind 0 for the whole picture, 1 for the dark
    // pixels and 2 for the bright ones; pixels outside the chosen kind keep their word, alpha
    // included, while quantized ones come back with alpha 0.
    q->Quantize(b.Bucket(), colours, kind);
    return b.Pixel(int(read), 0);
}

/// One pixel s blitted over one pixel d with the effect object's settings.
uint32_t BlitOne(uint32_t s, uint32_t d, bool useAlpha, float transparency = 0, PB_ChopProc proc = nullptr) {
    // Null rectangles below mean the whole 1 x 1 buckets, so no clipping or scaling takes part and
    // the result is the combine arithmetic alone.
    GuardedBucket src(1, 1, 32), dst(1, 1, 32);
    Set(src, 0, 0, s);
    Set(dst, 0, 0, d);
    CPB_PixelFX fx;
    fx.mTransparency = transparency;
    fx.SetChopProc(proc);
    // With useAlpha the source's top byte is the weight out of 256, and it is applied to the alpha
    // channel too. For 0x80204060 over white, alpha becomes 255 + floor((128 - 255) * 128 / 256) =
    // 255 - 64 = 191, or 0xBF, and the next channel 255 + floor((32 - 255) * 128 / 256) = 143, or
    // 0x8F.
    fx.BucketBlit(&dst.Bucket(), nullptr, &src.Bucket(), nullptr, false, useAlpha);
    return dst.Pixel(0, 0);
}

/// A uniform 3 x 3 source scaled to 7 x 5 with filtering, over a uniform destination: with a uniform source every
/// filtered sample is the source pixel, so the result must be what the same-size blit gives.
bool ScaledCombinesAsSameSize(uint32_t s, uint32_t d, bool useAlpha, float transparency, PB_ChopProc proc) {
    // The two scale factors differ, 7/3 across and 5/3 down, so both directions really are
    // resampled.
    GuardedBucket src(3, 3, 32), dst(7, 5, 32);
    src.Fill(s);
    dst.Fill(d);
    CPB_PixelFX fx;
    fx.mTransparency = transparency;
    fx.SetChopProc(proc);
    fx.BucketBlit(&dst.Bucket(), nullptr, &src.Bucket(), nullptr, true, useAlpha);
    // The expected word comes from the unscaled path rather than from a constant. This shows that
    // the two paths agree; the cases that call BlitOne directly are what tie the arithmetic to
    // fixed numbers.
    const uint32_t want = BlitOne(s, d, useAlpha, transparency, proc);
    return All(dst, [&](int, int, uint32_t p) { return p == want; });
}

/// The first pixel of a bucket of the depth cleared by a fresh context, in the clear colour given (or its own).
int64_t Cleared(int depth, const CPB_Point3d* colour) {
    // A null colour leaves the context's own clear colour in place. In 16 bits the default grey
    // 0xC0 becomes 192 >> 3 = 24 in each five-bit field, and 24 << 10 | 24 << 5 | 24 is 0x6318.
    Target t(8, 8, depth);
    if (colour)
        t.c->SetClearColor(*colour);
    t.c->ClearBucket(nullptr);
    // Damage to the guards around the bucket turns the result into -1, which no widened pixel word
    // can equal, so a clear that writes too far fails the case even if the pixel itself is right.
    return t.bucket.GuardsIntact() ? int64_t{t.bucket.Pixel(3, 3)} : -1;
}

/// Red of a material lit by the default light, without highlights, from a normal facing it or away, in units of
/// 1/100000, with the ambient light and two-sided lighting given.
int64_t LitRed(CPB_Point3d material, bool facing, CPB_Point3d ambient = {0.1f, 0.1f, 0.1f}, bool twoSided = false) {
    // Grey facing away gives 10000, the ambient 0.1 itself and not 0.1 times the material's 0.5,
    // so the ambient light is not scaled by the material.
    ContextPtr c = MakeContext();
    CPB_Point3d v[1] = {};
    c->SetVerticesArray(v, 3, 1);
    // The zero removes the highlight, which would otherwise add to the red being measured.
    c->SetSpecularParams(10, 0);
    c->SetAmbientLight(ambient);
    c->SetTwoSidedLighting(twoSided ? 1 : 0);
    CPB_Matrix3d identity;
    identity.Identity();
    // Must come before eyeDirection is read, since the normal is built from the transformed
    // direction of light 0.
    c->TransformLights(&identity);
    const CPB_Point3d toLight = c->lights[0].eyeDirection;
    const CPB_Point3d normal = facing ? toLight : CPB_Point3d{-toLight.x, -toLight.y, -toLight.z};
    CPB_Point3d out;
    c->ColorLight(out, 0, &normal, &material);
    // Rounding to 1/100000 hides single-precision noise, so that 0.55 can be compared exactly as
    // 55000.
    return std::lround(out.x * 100000);
}

/// The intensity of the default light, without highlights, from the normal facing it, with the ambient light
/// given, in 1/100000.
int64_t LitIntensity(CPB_Point3d ambient) {
    // Takes the same steps as LitRed but calls the ColorLight overload without a material, which
    // returns a single intensity instead of filling a colour. The two treat excess light
    // differently: here ambient 2 gives 0.5, while the material version stops at kPB_LitMax.
    ContextPtr c = MakeContext();
    CPB_Point3d v[1] = {};
    c->SetVerticesArray(v, 3, 1);
    c->SetSpecularParams(10, 0);
    c->SetAmbientLight(ambient);
    CPB_Matrix3d identity;
    identity.Identity();
    c->TransformLights(&identity);
    const CPB_Point3d toLight = c->lights[0].eyeDirection;
    return std::lround(c->ColorLight(0, &toLight) * 100000);
}

/// Entry `i` of the 32-bit ramp of a material colour.
int64_t RampEntry(CPB_Point3d colour, int i) {
    // The word is copied out while the list still exists. Indexes may go past 255: the cases read
    // entry 400 and expect the ramp's last colour to be repeated there.
    CPB_MaterialList list;
    return int64_t{list.FindMaterialTable(&colour)->ramp32[i]};
}

/// The red field of the sketch scanner's three words for a colour, as dark x 10^6 + mid x 10^3 + light.
int64_t SketchReds(const CPB_Point3d& colour, uint32_t depth) {
    // Each tone takes three decimal digits, so 127192223 reads as 127, 192 and 223. The 16-bit
    // result holds the same tones cut to five bits: 127 >> 3 = 15, 192 >> 3 = 24 and 223 >> 3 =
    // 27, hence 15024027.
    uint32_t dark, mid, light;
    SelectSketchColors(&colour, dark, mid, light, depth);
    // grshift16 is a global read at the time of the call, so the result follows whatever 16-bit
    // layout is in force just then.
    const int shift = depth == 16 ? grshift16 : 16;
    const uint32_t mask = depth == 16 ? 31 : 255;
    return int64_t{(dark >> shift) & mask} * 1000000 + int64_t{(mid >> shift) & mask} * 1000 +
           ((light >> shift) & mask);
}

// Lambdas that use the local colours capture them by value, because they run after this function
// has returned; a reference capture would dangle. The `[&]` lambdas inside the cases are
// different: they are used up before the locals they refer to go away.
std::vector<Case> Cases() {
    // `black` has -1 in its first channel on purpose, so that the clear and the sketch tones are
    // also tried with a value below the valid range.
    const CPB_Point3d grey{0.5f, 0.5f, 0.5f}, white{1, 1, 1}, black{-1, 0, 0};
    return {
        // Clearing.
        {"the default clear colour, 32-bit", [] { return Cleared(32, nullptr); }, 0xFFC0C0C0},
        {"the default clear colour, 16-bit", [] { return Cleared(16, nullptr); }, 0x6318},
        {"a negative channel clears to 0, 32-bit", [=] { return Cleared(32, &black); }, 0xFF000000},
        {"a negative channel clears to 0, 16-bit", [=] { return Cleared(16, &black); }, 0},
        // Lighting and colour words.
        {"grey facing the light", [=] { return LitRed(grey, true); }, 55000},
        {"grey facing away: the ambient light", [=] { return LitRed(grey, false); }, 10000},
        {"grey facing away, lit on both sides",
         [=] {
             // The ambient light repeats the default argument just to reach the fourth parameter.
             // The back face must then give the same 55000 as the front.
             return LitRed(grey, false, {0.1f, 0.1f, 0.1f}, true);
         },
         55000},
        {"white under a bright ambient light stops at the ceiling",
         [=] {
             return LitRed(white, true, {2, 2, 2});
         },
         std::lround(kPB_LitMax * 100000)},
        {"an intensity past 1 halves to the ramp's middle",
         [] {
             return LitIntensity({2, 2, 2});
         },
         50000},
        {"a 16-bit colour word",
         [] {
             // Full red is 31 << 10 = 0x7C00 and green at one half is 16 << 5 = 0x0200, which
             // together make 0x7E00.
             return int64_t{PB_TranslateColor(16, {1, 0.5f, 0})};
         },
         0x7E00},
        {"no colour word for 24 bits",
         [] {
             return int64_t{PB_TranslateColor(24, {1, 0.5f, 0})};
         },
         0},
        {"a 32-bit colour word of wild channels",
         [] {
             // NaN and -1 both become 0 and 2 stops at 255. The top byte stays 0 here, unlike in
             // the cleared 32-bit pixels, which carry 0xFF there.
             return int64_t{PB_TranslateColor(32, {NAN, -1, 2})};
         },
         0xFF},
        // Sketch tones: dark, mid and light, one byte each of the number.
        {"the sketch tones of white, 32-bit", [=] { return SketchReds(white, 32); }, 127192223},
        {"the sketch tones of black, 32-bit", [=] { return SketchReds(black, 32); }, 127},
        {"the sketch tones of white, 16-bit", [=] { return SketchReds(white, 16); }, 15024027},
        {"the sketch tones of white, 16-bit 5-6-5: red at the top five bits",
         [=] {
             // The layout is global, so the tones are saved first and the shifts put back before
             // returning; otherwise later 16-bit cases, such as the 5-5-5 down-sampling, would run
             // with 5-6-5. Red has five bits in both layouts, so the expected number does not
             // change.
             PB_Set16BitShifts(5, 6, 5);
             const int64_t tones = SketchReds(white, 16);
             PB_Set16BitShifts(0, 0, 0);
             return tones;
         },
         15024027},
        // Ramps.
        {"the white ramp's middle", [=] { return RampEntry(white, 128); }, 0x7F7F7F},
        {"the white ramp's end", [=] { return RampEntry(white, 255); }, 0xFFFFFF},
        {"the white ramp past its end", [=] { return RampEntry(white, 400); }, 0xFFFFFF},
        // Light map.
        {"no lights: opaque black over the square",
         [] {
             CPB_LightMap map;
             map.DeleteAllLights();
             GuardedBucket b(20, 20, 32);
             map.SetSize(10);
             map.DrawTrackBallFill(&b.Bucket(), 10, 10);
             return int64_t{All(b, [](int x, int y, uint32_t p) {
                 // Size 10 around 10 covers 5 to 14: the near edge is included and the far one is
                 // not. Pixels outside keep the 0 that a new bucket starts with.
                 return p == ((x >= 5 && x < 15 && y >= 5 && y < 15) ? 0xFF000000u : 0u);
             })};
         },
         1},
        {"default lights: every pixel written, no channel above 248",
         [] {
             CPB_LightMap map;
             auto b = ContextBall(map);
             return int64_t{All(*b, [](int, int, uint32_t p) {
                 // The alpha test is what proves coverage, because ContextBall filled the picture
                 // with a top byte of 0x12.
                 return p >> 24 == 0xFF && Channel(p, 16) <= 248 && Channel(p, 8) <= 248 && Channel(p, 0) <= 248;
             })};
         },
         1},
        {"default lights: the centre is lit, brighter than the rim",
         [] {
             CPB_LightMap map;
             auto b = ContextBall(map);
             return int64_t{Channel(b->Pixel(128, 128), 8) > Channel(b->Pixel(128, 2), 8)};
         },
         1},
        {"light at (0, 0, 1) points at the viewer: z",
         [] {
             CPB_LightMap_Light l;
             l.SetLight({0, 0, 1});
             // The component expected to be 1024 is weighted by 10000, so a stray value in either
             // of the others shifts the sum away from an exact multiple.
             return int64_t{l.Lz()} * 10000 + l.Lx() * 100 + l.Ly();
         },
         1024 * 10000},
        {"light at (1, 0, 1) grazes from the right: x",
         [] {
             CPB_LightMap_Light l;
             // The input is not normalised as a plain vector, which would give about 724 for both
             // x and z. With x at 1 nothing is left for z, which comes out as 0.
             l.SetLight({1, 0, 1});
             return int64_t{l.Lx()} * 10000 + l.Lz() * 100 + l.Ly();
         },
         1024 * 10000},
        {"light at (0, 0, -1) points away: z",
         [] {
             CPB_LightMap_Light l;
             l.SetLight({0, 0, -1});
             return int64_t{l.Lz()};
         },
         -1024},
        {"specular table of intensity 0 is all zero",
         [] {
             CPB_LightMap_Light l;
             l.SetSpec(0.3f, 0);
             int64_t sum = 0;
             for (int i = 0; i < IPB_LightMap_Light::kSpecEntries; ++i)
                 sum += l.SpecTable()[i];
             return sum;
         },
         0},
        {"specular entry 0 is 0, also at breadth 1",
         [] {
             CPB_LightMap_Light l;
             l.SetSpec(1, 0.2f);
             // Entry 0 is weighted by 1000, so the expected 204 says both that entry 0 is 0 and
             // that entry 1 is 204.
             return int64_t{l.SpecTable()[0]} * 1000 + l.SpecTable()[1];
         },
         int64_t{204}},  // trunc(4 * 0.2 * 255) in single precision
        {"AddLight of white with the default clamp",
         [] {
             CPB_LightMap map;
             map.AddLight(0xFFFFFF, {0, 0, 1}, 0.5f, 0.1f);
             const auto& lights = *map.GetLightsArr();
             // The map already holds its default lights, so the new one is found at the end of the
             // array and not at index 0.
             return int64_t{lights[lights.Count() - 1]->Color()};
         },
         0x7E7E7E},
        {"IsLightOn: black with intensity 0 off, black with intensity on, coloured on",
         [] {
             CPB_LightMap_Light a, b, c;
             b.SetSpec(0.5f, 0.01f);
             c.SetColor(0, 0, 1);
             // The digits are a, b and c in that order, so 11 means 0, 1, 1. Light a is left as
             // constructed, b differs from it in intensity alone and c in colour alone, by the
             // smallest step of one channel.
             return int64_t{a.IsLightOn()} * 100 + b.IsLightOn() * 10 + c.IsLightOn();
         },
         11},
        {"a square off the picture changes nothing",
         [] {
             CPB_LightMap map;
             GuardedBucket b(16, 16, 32);
             b.Fill(0x01020304);
             map.SetSize(10);
             map.DrawTrackBall(&b.Bucket(), 1000, -400);
             // This square spans columns 25 to 34 and so lies wholly to the right of the 16-column
             // picture, although its rows do overlap it. The call before misses in both
             // directions.
             map.DrawTrackBall(&b.Bucket(), 30, 8);
             return int64_t{All(b, [](int, int, uint32_t p) { return p == 0x01020304; })};
         },
         1},
        {"a centre x of 0 or less draws nothing",
         [] {
             CPB_LightMap map;
             GuardedBucket b(16, 16, 32);
             // Size 40 around column 0 or -3 would still reach across the whole 16-column picture,
             // so an empty result comes from the rule about the centre and not from clipping.
             map.SetSize(40);
             map.DrawTrackBallFill(&b.Bucket(), 0, 8);
             map.DrawTrackBallFill(&b.Bucket(), -3, 8);
             return int64_t{All(b, [](int, int, uint32_t p) { return p == 0; })};
         },
         1},
        {"QuantizeColor with 128 colours and no force changes nothing",
         [] {
             CPB_LightMap map;
             auto b = ContextBall(map);
             GuardedBucket copy(256, 256, 32);
             // One block copy of 256 rows is valid because both buckets have the same size and
             // depth, and it needs mRow0 to be the lowest address with a positive mRowBytes.
             std::memcpy(copy.Bucket().mRow0, b->Bucket().mRow0, size_t(b->Bucket().mRowBytes) * 256);
             map.QuantizeColor(b->Bucket(), 128, 200, 0);
             return int64_t{All(*b, [&](int x, int y, uint32_t p) { return p == copy.Pixel(x, y); })};
         },
         1},
        {"force low black: 0 outside the disc, alpha 0 inside, darkest channel 0",
         [] {
             CPB_LightMap map;
             auto b = ContextBall(map);
             // Changes the disc that QuantizeColor uses, not the pixels already drawn. The disc
             // now has radius 100 around (128, 128), so (128, 10), which is 118 away, lies outside
             // it although the ball was drawn there.
             map.SetSize(200);
             map.QuantizeColor(b->Bucket(), 128, 128, 1);
             const bool outside = b->Pixel(0, 0) == 0 && b->Pixel(255, 128) == 0 && b->Pixel(128, 10) == 0;
             const bool inside = All(*b, [](int, int, uint32_t p) { return p >> 24 == 0; }) && b->Pixel(128, 128) != 0;
             return int64_t{outside && inside};
         },
         1},
        {"force low black: a row outside the disc is wholly 0",
         [] {
             CPB_LightMap map;
             GuardedBucket b(64, 64, 32);
             b.Fill(0xFF808080);
             Set(b, 0, 0, 0xFF101010);
             map.SetSize(20);
             map.QuantizeColor(b.Bucket(), 128, 128, 1);
             // Size 20 in a 64 x 64 picture is a disc of radius 10 around row 32. Rows 22 to 42
             // may cross it and are accepted with any value, apart from the centre, which must
             // keep its colour and lose its alpha.
             return int64_t{All(b, [](int, int y, uint32_t p) { return y >= 22 && y <= 42 ? true : p == 0; }) &&
                            b.Pixel(32, 32) == 0x808080};
         },
         1},
        {"PBX_ChopIntensity of black src keeps dst", [] { return int64_t{PBX_ChopIntensity(0x7F000000, 0x12345678)}; },
         0x12345678},
        {"PBX_ChopIntensity of 255 over 255 is 255, alpha of src",
         [] { return int64_t{PBX_ChopIntensity(0x40FF0010, 0xFFFF0020)}; }, 0x40FF002E},
        {"loop deformation of 0 is a plain copy; rows and columns 0, 254, 255 stay the copy",
         [] {
             GuardedBucket src(256, 256, 32);
             for (int y = 0; y < 256; ++y)
                 for (int x = 0; x < 256; ++x)
                     Set(src, x, y, 0xFF000000u | uint32_t(x) << 16 | uint32_t(y));
             CPB_LightMap map;
             GuardedBucket plain(256, 256, 32), lens(256, 256, 32);
             map.LoopDeformation(&plain.Bucket(), &src.Bucket(), 0);
             map.LoopDeformation(&lens.Bucket(), &src.Bucket(), 0.8f);
             const bool copy = All(plain, [&](int x, int y, uint32_t p) { return p == src.Pixel(x, y); });
             const bool edges = All(lens, [&](int x, int y, uint32_t p) {
                 const bool edge = x == 0 || y == 0 || x >= 254 || y >= 254;
                 return !edge || p == src.Pixel(x, y);
             });
             // Guards against a deformation that does nothing, which would satisfy the edge test
             // just as well.
             const bool moved = lens.Pixel(100, 100) != src.Pixel(100, 100);
             return int64_t{copy} * 100 + edges * 10 + moved;
         },
         111},
        {"CopyLightMap with only lit lights drops black ones of intensity 0",
         [] {
             CPB_LightMap from, to;
             from.DeleteAllLights();
             from.AddLight(0x808080, {0, 0, 1}, 0.5f, 0);
             from.AddLight(0, {0, 0, 1}, 0.5f, 0);
             from.AddLight(0, {0, 0, 1}, 0.5f, 0.2f);
             from.SetSize(77);
             // Three lights go in and the second, black with intensity 0, is dropped. `to` starts
             // with default lights of its own, so a count of 2 also shows that the copy replaces
             // them instead of adding to them.
             to.CopyLightMap(from, 1);
             return int64_t{to.GetLightsArr()->Count()} * 1000 + to.GetSize();
         },
         2077},

        // Quantizer.
        {"ColorIndex(255, 0, 0, dark)", [] { return int64_t{WuColorQuantization::ColorIndex(255, 0, 0, 1)}; }, 34882},
        {"ColorIndex(255, 0, 0, bright) leaves it out",
         [] { return int64_t{WuColorQuantization::ColorIndex(255, 0, 0, 2)}; }, -1},
        {"ColorIndex(255, 255, 1, bright) keeps it",
         [] { return int64_t{WuColorQuantization::ColorIndex(255, 255, 1, 2) >= 0}; }, 1},
        {"no pixel of the mode: unchanged",
         [] {
             // Kind 1 takes dark pixels and both of these are bright. The surviving 0xFF alpha
             // shows that the pixel was left alone, since a quantized one would have alpha 0.
             return int64_t{Quantized({0xFFFFFFFF, 0xFFF0F0F0}, 4, 1, 1)};
         },
         0xFFF0F0F0},
        {"one colour: the mean, alpha 0",
         [] {
             // The mean is taken channel by channel: (0x10 + 0x30) / 2 = 0x20, and likewise 0x30
             // and 0x40.
             return int64_t{Quantized({0xFF102030, 0xFF304050}, 1, 0, 0)};
         },
         0x203040},
        {"colour count 0 is taken as 1",
         [] {
             return int64_t{Quantized({0xFF102030, 0xFF304050}, 0, 0, 1)};
         },
         0x203040},
        {"fewer cells than colours: each keeps its own mean",
         [] {
             // The four pixels have three distinct colours, fewer than either 200 or 300, so no
             // cell has to be merged with another. Multiplying by 0x1000000 moves the first word
             // up 24 bits, clear of the second.
             const std::vector<uint32_t> pixels = {0xFF000000, 0xFF808080, 0xFF000000, 0xFFF8F8F8};
             return int64_t{Quantized(pixels, 200, 0, 1)} * 0x1000000 + Quantized(pixels, 300, 0, 3);
         },
         int64_t{0x808080} * 0x1000000 + 0xF8F8F8},
        {"dark pass then bright pass: each half gets its own colours",
         [] {
             GuardedBucket b(4, 1, 32);
             const uint32_t pixels[] = {0xFF101010, 0xFF202020, 0xFFE0E0E0, 0xFFF0F0F0};
             for (int i = 0; i < 4; ++i)
                 Set(b, i, 0, pixels[i]);
             auto q = std::make_unique<WuColorQuantization>();
             // One quantizer serves both passes, so nothing gathered from the dark pixels may leak
             // into the bright ones. The first pass yields (0x10 + 0x20) / 2 = 0x18 and the second
             // (0xE0 + 0xF0) / 2 = 0xE8.
             q->Quantize(b.Bucket(), 1, 1);
             q->Quantize(b.Bucket(), 1, 2);
             return int64_t{b.Pixel(0, 0) == 0x181818 && b.Pixel(1, 0) == 0x181818 && b.Pixel(2, 0) == 0xE8E8E8};
         },
         1},

        // Blur.
        {"radius 0.5: one [1 2 1] pass, edges repeated",
         [] {
             // 255 spreads as 255 / 4 = 63 (0x3F) to each side and 255 * 2 / 4 = 127 (0x7F) in
             // place, with fractions dropped.
             return BlurredLine({0, 0, 255, 0}, 0.5f);
         },
         0x00'3F'7F'3F},
        {"radius 2: passes 2 and 1",
         [] {
             // A [1 2 1] pass at distance 2 followed by one at distance 1 gives weights 1 2 3 4 3
             // 2 1 out of 16. For 255 that is 15, 31, 47 and 63 up to the middle, or 0F 1F 2F 3F.
             return BlurredLine({0, 0, 0, 255, 0, 0, 0}, 2);
         },
         0x0F'1F'2F'3F'2F'1F'0F},
        {"a constant line stays constant",
         [] {
             // 90 is 0x5A. The radius is larger than the six-pixel line, so this also covers
             // passes that reach beyond both ends, and no rounding loss may build up from pass to
             // pass.
             return BlurredLine({90, 90, 90, 90, 90, 90}, 7);
         },
         0x5A'5A'5A'5A'5A'5A},
        {"a bright border pixel spreads inwards only",
         [] {
             // The repeated edge counts the border pixel once more, as its own left neighbour:
             // (255 + 2 * 255 + 0) / 4 = 191, or 0xBF.
             return BlurredLine({255, 0, 0, 0, 0}, 1, false, 32);
         },
         0xBF'3F'00'00'00},
        {"with wrapped edges it reaches the other border",
         [] {
             // Here the left neighbour of the first pixel is the last one, which is 0, so the
             // first keeps 2 * 255 / 4 = 127 and the last receives 63.
             return BlurredLine({255, 0, 0, 0, 0}, 1, true, 32);
         },
         0x7F'3F'00'00'3F},
        {"a radius that rounds to 0 changes nothing",
         [] {
             return BlurredLine({0, 255, 0}, 1e-7f);
         },
         0x00'FF'00},
        {"a table too short for the line is refused",
         [] {
             GuardedBucket b(40, 3, 8);
             CPB_PixelFX::SGaussTable table;
             // The table is sized for a 10 x 3 area and must be computed before a blur uses it.
             // The 40-pixel rows are refused, yet the same table still serves the 10-pixel part
             // afterwards, so it may be destroyed only once both calls are done.
             CPB_PixelFX::AllocGaussTable(&table, 2, 10, 3);
             CPB_PixelFX::ComputeGaussTable(&table, 2, true, true);
             CPB_PixelFX fx;
             const CPB_Rect part{0, 0, 10, 3};
             const bool refused = !fx.BucketGauss8(&b.Bucket(), nullptr, 2, &table);
             const bool fits = fx.BucketGauss8(&b.Bucket(), &part, 2, &table);
             CPB_PixelFX::DestroyGaussTable(&table);
             return int64_t{refused && fits && b.GuardsIntact()};
         },
         1},

        // Fills and combine procedures.
        {"fill with transparency 1 changes nothing, false",
         [] {
             GuardedBucket b(3, 3, 32);
             CPB_PixelFX fx;
             fx.mTransparency = 1;
             // The returned flag takes the tens place and the untouched pixel the units, so 1
             // means false and unchanged.
             return int64_t{fx.BucketFillRect(&b.Bucket(), nullptr, 0xFFFFFFFF)} * 10 + (b.Pixel(1, 1) == 0);
         },
         1},
        {"opaque fill of an 8-bit bucket takes the low byte",
         [] {
             GuardedBucket b(3, 3, 8);
             CPB_PixelFX fx;
             fx.BucketFillRect(&b.Bucket(), nullptr, 0x123456AB);
             return int64_t{b.Pixel(2, 2)};
         },
         0xAB},
        {"alpha fill keeps colours",
         [] {
             GuardedBucket b(3, 3, 32);
             b.Fill(0xFF123456);
             CPB_PixelFX fx;
             fx.BucketFillAlphaRect(&b.Bucket(), nullptr, 0x80000000);
             return int64_t{b.Pixel(1, 2)};
         },
         0x80123456},
        {"half-transparent colour fill blends colours, keeps alpha",
         [] {
             GuardedBucket b(2, 2, 32);
             b.Fill(0x11000000);
             CPB_PixelFX fx;
             fx.mTransparency = 0.5f;
             // At weight 128 out of 256 over 0, 0xFF gives 127 (0x7F), 0x80 gives 0x40 and 0x40
             // gives 0x20. The top byte 0x11 is not blended.
             fx.BucketFillColorRect(&b.Bucket(), nullptr, 0xFFFF8040);
             return int64_t{b.Pixel(0, 0)};
         },
         0x117F4020},
        {"invert with both flags off: false, unchanged; 8-bit inverts anyway",
         [] {
             GuardedBucket b32(2, 2, 32), b8(2, 2, 8);
             b32.Fill(0x12345678);
             b8.Fill(0x0F);
             CPB_PixelFX fx;
             const bool refused = !fx.BucketInvertRect(&b32.Bucket(), nullptr, false, false);
             fx.BucketInvertRect(&b8.Bucket(), nullptr, false, false);
             return int64_t{refused && b32.Pixel(1, 1) == 0x12345678 && b8.Pixel(1, 1) == 0xF0};
         },
         1},
        {"scroll by (0, 10) in 100 rows: rows 0-89 to 10-99, rows 0-9 kept",
         [] {
             GuardedBucket b(4, 100, 32, false);
             for (int y = 0; y < 100; ++y)
                 for (int x = 0; x < 4; ++x)
                     Set(b, x, y, uint32_t(y));
             CPB_PixelFX fx;
             // Source and destination overlap in rows 10 to 89, so the copy order matters: going
             // from row 0 downwards, row 20 would receive the 0 already written to row 10 instead
             // of its 10.
             fx.BucketScrollRect(&b.Bucket(), nullptr, 0, 10);
             return int64_t{All(b, [](int, int y, uint32_t p) { return p == uint32_t(y < 10 ? y : y - 10); })};
         },
         1},
        {"PBX_ChopAdd", [] { return int64_t{PBX_ChopAdd(0x80C0C0C0, 0xFF808080)}; }, 0x80FFFFFF},
        {"PBX_ChopGrey of white", [] { return int64_t{PBX_ChopGrey(0xFFFFFFFF, 0)}; }, 0xFFFDFDFD},
        {"PBX_ChopSubtract stops at 0", [] { return int64_t{PBX_ChopSubtract(0x01204060, 0x00304050)}; }, 0x01000010},
        {"PBX_ChopScreen", [] { return int64_t{PBX_ChopScreen(0xFF808080, 0x00FF0080)}; }, 0xFFFF81C0},
        {"2x down-sampling 3 x 3 averages the top-left block",
         [] {
             GuardedBucket src(3, 3, 32), dst(1, 1, 32);
             // The white third row and column must not take part. The top byte of the block
             // averages to (4 + 4 + 0 + 0) / 4 = 2.
             src.Fill(0xFFFFFFFF);
             Set(src, 0, 0, 0x04080C10);
             Set(src, 1, 0, 0x04080C10);
             Set(src, 0, 1, 0);
             Set(src, 1, 1, 0);
             PB_2XDownSample(&src.Bucket(), &dst.Bucket());
             return int64_t{dst.Pixel(0, 0)};
         },
         0x02040608},
        {"2x down-sampling 16-bit 5-5-5 by fields",
         [] {
             GuardedBucket src(2, 2, 16), dst(1, 1, 16);
             src.Fill(0x7FFF);
             // Each field averages to (0 + 31 + 31 + 31) / 4 = 23. Averaging the words as whole
             // numbers would let one field's remainder spill into the next.
             Set(src, 0, 0, 0);
             PB_2XDownSample(&src.Bucket(), &dst.Bucket());
             return int64_t{dst.Pixel(0, 0)};
         },
         (23 << 10) | (23 << 5) | 23},

        // Blits.
        {"whole equal buckets copy exactly",
         [] {
             // The source is made with `false` as its last argument and the destination is not, so
             // their rows run in opposite directions and have to be matched one by one.
             GuardedBucket src(5, 4, 32, false), dst(5, 4, 32);
             for (int y = 0; y < 4; ++y)
                 for (int x = 0; x < 5; ++x)
                     Set(src, x, y, uint32_t(x * 7 + y * 1000) | 0x80000000u);
             CPB_PixelFX fx;
             fx.BucketBlit(&dst.Bucket(), nullptr, &src.Bucket(), nullptr, false, false);
             return int64_t{All(dst, [&](int x, int y, uint32_t p) { return p == src.Pixel(x, y); })};
         },
         1},
        {"a source half outside moves the destination alike",
         [] {
             GuardedBucket src(4, 4, 32), dst(10, 10, 32);
             src.Fill(0xFFFFFFFF);
             CPB_PixelFX fx;
             // Columns -2 and -1 do not exist in the source, so clipping drops two columns and
             // moves the destination's left edge from 5 to 7 to stay aligned, instead of
             // stretching or shifting what is left.
             const CPB_Rect from{-2, 0, 2, 4}, to{5, 5, 9, 9};
             fx.BucketBlit(&dst.Bucket(), &to, &src.Bucket(), &from, false, false);
             return int64_t{All(dst, [](int x, int y, uint32_t p) {
                 return p == ((x >= 7 && x < 9 && y >= 5 && y < 9) ? 0xFFFFFFFFu : 0u);
             })};
         },
         1},
        {"scaled 16-bit blit: true, nothing drawn",
         [] {
             GuardedBucket src(2, 2, 16), dst(4, 4, 16);
             src.Fill(0x7FFF);
             CPB_PixelFX fx;
             // The return value does not reveal that nothing was drawn: 11 means true together
             // with an untouched destination.
             return int64_t{fx.BucketBlit(&dst.Bucket(), nullptr, &src.Bucket(), nullptr, true, false)} * 10 +
                    All(dst, [](int, int, uint32_t p) { return p == 0; });
         },
         11},
        {"24-bit into 32-bit: alpha 0",
         [] {
             GuardedBucket src(2, 1, 24), dst(2, 1, 32);
             const uint8_t rgb[3] = {0x11, 0x22, 0x33};
             // The bytes are written directly because their order is the point: the first byte in
             // memory must end up as the 0x11 of 0x00112233. Set would store them the other way
             // round on a little-endian machine.
             std::memcpy(src.Bucket().PixelPtr(1, 0), rgb, 3);
             dst.Fill(0xFFFFFFFF);
             CPB_PixelFX fx;
             fx.BucketBlit(&dst.Bucket(), nullptr, &src.Bucket(), nullptr, false, false);
             return int64_t{dst.Pixel(1, 0)};
         },
         0x112233},
        {"source alpha 0x80 over white", [] { return int64_t{BlitOne(0x80204060, 0xFFFFFFFF, true)}; },
         0xBF8F9FAF},  // d + floor((s - d) 128 / 256) in each channel
        {"weight 128 without source alpha", [] { return int64_t{BlitOne(0x00000000, 0xFFFFFFFF, false, 0.5f)}; },
         0x7F7F7F7F},
        {"combine procedure with source alpha",
         [] { return int64_t{BlitOne(0x80FFFFFF, 0xFF000000, true, 0, PBX_ChopInvertColor)}; }, 0xBF000000},
        {"filtered scaling combines as the same-size blit: weight and procedure",
         [] { return int64_t{ScaledCombinesAsSameSize(0xFF4080C0, 0x80102030, false, 0.5f, PBX_ChopInvertColor)}; }, 1},
        {"filtered scaling combines as the same-size blit: alpha, weight and procedure",
         [] { return int64_t{ScaledCombinesAsSameSize(0x904080C0, 0x80102030, true, 0.25f, PBX_ChopAdd)}; }, 1},
        {"filtered scaling combines as the same-size blit: alpha and procedure",
         [] { return int64_t{ScaledCombinesAsSameSize(0x904080C0, 0x80102030, true, 0, PBX_ChopMultiply)}; }, 1},
        {"filtered scaling of a one-pixel row blends by the sample's alpha",
         [] { return int64_t{ScaledCombinesAsSameSize(0x40FFFFFF, 0xFF000000, true, 0, nullptr)}; }, 1},
        {"bilinear sample of two opaque pixels with falling green keeps alpha",
         [] {
             GuardedBucket src(2, 1, 32), dst(4, 1, 32);
             // Green falls from 255 to 0, so its difference is negative and must not borrow from
             // the alpha channel next to it.
             Set(src, 0, 0, 0xFF00FF00);
             Set(src, 1, 0, 0xFF000000);
             CPB_PixelFX fx;
             fx.BucketBlit(&dst.Bucket(), nullptr, &src.Bucket(), nullptr, true, false);
             return int64_t{dst.Pixel(1, 0)};  // at 0.5: fraction 128
         },
         0xFF007F00},
        {"resize 10 to 20 reads columns up to 9 only",
         [] {
             GuardedBucket src(10, 10, 32), dst(20, 20, 32);
             for (int x = 0; x < 10; ++x)
                 for (int y = 0; y < 10; ++y)
                     Set(src, x, y, uint32_t(x) * 20);
             CPB_PixelFX fx;
             const bool done = fx.BucketBlitResize32(&dst.Bucket(), {0, 0, 20, 20}, &src.Bucket(), {0, 0, 10, 10});
             return int64_t{done && src.GuardsIntact()} * 1000 + dst.Pixel(19, 19);
         },
         1000 + 179},  // column 8 toward 9 at 255/256
        {"grey of pure red, and of white",
         [] {
             GuardedBucket src(2, 1, 32), dst(2, 1, 8);
             Set(src, 0, 0, 0xFFFF0000);
             Set(src, 1, 0, 0xFFFFFFFF);
             CPB_PixelFX::BucketBlit32To8(dst.Bucket(), src.Bucket());
             // Pure red gives 127 and not the 76 of the usual luma weights; that fits the mean of
             // the largest and smallest channel, (255 + 0) / 2.
             return int64_t{dst.Pixel(0, 0)} * 1000 + dst.Pixel(1, 0);
         },
         127255},
        {"FlipBlitRect in a bottom-up bucket of 100 rows",
         [] {
             GuardedBucket b(5, 100, 32, false);
             CPB_Rect r{0, 10, 5, 20};
             // The rectangle is rewritten in place: rows 10 to 20 of 100 become 100 - 20 = 80 to
             // 100 - 10 = 90.
             CPB_PixelFX::FlipBlitRect(&b.Bucket(), &r);
             return int64_t{r.top} * 1000 + r.bottom;
         },
         80090},
        {"colour through a mask at half coverage",
         [] {
             GuardedBucket mask(1, 1, 8), dst(1, 1, 32);
             mask.Fill(0x80);
             dst.Fill(0xFF000000);
             CPB_PixelFX fx;
             // Coverage 0x80 weighs the colour by 128 out of 256, so each colour channel goes from
             // 0 to 127, and alpha stays 0xFF because both sides already have it.
             fx.BucketBlit32FromGray8(&dst.Bucket(), nullptr, &mask.Bucket(), nullptr, 0xFFFFFFFF);
             return int64_t{dst.Pixel(0, 0)};
         },
         0xFF7F7F7F},
        {"scaled alpha extraction",
         [] {
             GuardedBucket src(2, 2, 32), dst(4, 4, 8);
             src.Fill(0x40000000);
             Set(src, 1, 1, 0xC0000000);
             CPB_PixelFX fx;
             fx.BucketBlitExtractAlpha8From32(&dst.Bucket(), nullptr, &src.Bucket(), nullptr);
             // Both corners come back as exact source alphas, 64 and 192, with nothing of the
             // neighbouring pixels mixed in.
             return int64_t{dst.Pixel(0, 0)} * 1000 + dst.Pixel(3, 3);
         },
         64192},
    };
}

}  // namespace

TEST(GivenValues, HoldForEveryCase) {
    // EXPECT_EQ does not stop the loop, so one run reports every mismatch, each under its case's
    // name.
    for (const Case& c : Cases())
        EXPECT_EQ(c.got(), c.want) << c.what;
}
