/*
 * Draws seeded batches of spans with each selectable instance and with a reference drawer, and
 * fails where the two differ. Compare runs one instance through its destination settings and
 * returns the first fault as text, empty when there is none; the parameterised test calls it for
 * one family at a time. Two other tests turn this round: they plant a known fault in a correct
 * instance and expect Compare to report it. Most planted faults call the correct procedure through
 * the shared variable `inner`, which must be set before Compare runs.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <iterator>

#include "base/util/sanitizers.h"
#include "raster3d/pb_flat_spans.h"
#include "raster3d/pb_scanner_env.h"
#include "raster3d/pb_scanner_gouraud.h"
#include "raster3d/pb_span_families.h"
#include "tests/raster3d/support/span_instances.h"

namespace {

/// Every destination layout and row order an instance must draw right in.
std::vector<BenchOptions> Settings(int depth) {
    // Only 16-bit destinations have layouts to vary: depth 32 gives two settings, one per row
    // order, while depth 16 gives two for each entry of kLayouts16.
    std::vector<BenchOptions> out;
    for (bool topDown : {true, false}) {
        if (depth != 16) {
            out.push_back({.topDown = topDown});
            continue;
        }
        for (const Layout16& layout : kLayouts16)
            out.push_back({.layout = layout, .topDown = topDown});
    }
    return out;
}

// Stops at the first setting that differs and returns its fault, or an empty string when all
// agree. The seed counts up from 1, so every run uses the same seeds and no two settings share
// one: a 32-bit environment instance takes 1 and 2 for the row orders, then 3 to 5 for the dither
// amounts.
std::string Compare(const SpanInstance& instance, int spans) {
    const SpanDrawer drawer = instance.proc;
    uint32_t seed = 1;
    for (BenchOptions options : Settings(instance.switches.destDepth)) {
        options.spans = spans;
        options.seed = seed++;
        std::string fault = CompareWithReference(drawer, instance.switches, instance.kind, options);
        if (!fault.empty())
            return fault;
    }
    // The environment families follow the dither that the context sets: coarser, finer, and gone.
    if (instance.kind == ScannerKind::kEnv)
        for (int amount : {5, -9, 20}) {
            // Only a copy of the switches changes, not the procedure, so one and the same instance
            // has to match the reference at each amount. Layout and row order keep their defaults
            // here.
            SpanSwitches sw = instance.switches;
            sw.envDither = amount;
            std::string fault = CompareWithReference(drawer, sw, instance.kind, {.spans = spans, .seed = seed++});
            if (!fault.empty())
                return fault;
        }
    return {};
}

/// The flat instance of `slot` for 32-bit destinations, and the reference's account of it.
SpanInstance Flat32(int slot) {
    return {"flat", "flat", PB_FlatSpanTable(32)->procs[slot], FlatSwitches(slot, 32), ScannerKind::kFlat};
}

/// The families that selection can reach, each once: the flat spans and every listed family with tables.
std::vector<std::string> Families() {
    std::vector<std::string> out;
    // Only the last name kept is compared, so this relies on the instances of a family coming one
    // after another. A family in two separate runs would be named twice, and googletest refuses
    // duplicate parameter names.
    for (const SpanInstance& instance : SelectableInstances(PB_SpanFamilies()))
        if (out.empty() || out.back() != instance.family)
            out.push_back(instance.family);
    return out;
}

class SpanFamily : public testing::TestWithParam<std::string> {};

#if PANELVIA_THREAD_SANITIZER
// Each span is many times slower under the thread sanitizer; fewer still reach every instance, layout and row order.
constexpr int kSpansEach = 30;
#else
constexpr int kSpansEach = 80;
#endif

// A planted fault rides on a correct instance, which it calls through `inner`.
PB_SpanProc inner;

/// Draws with the opacity one step higher.
int OneMoreAlpha(CPB_Scanner* s, unsigned a, unsigned b, int first, int end) {
    // The opacity is put back before returning, so the fault does not build up from span to span.
    ++s->mAlpha;
    const int result = inner(s, a, b, first, end);
    --s->mAlpha;
    return result;
}

/// Draws with the other alpha table: opaque where it should be clear.
int OtherAlphaTable(CPB_Scanner* s, unsigned a, unsigned b, int first, int end) {
    const uint8_t* table = s->mAlphaTable;
    s->SetAlphaTableInvert(table == gAlphaTableInv ? 0 : 1);
    const int result = inner(s, a, b, first, end);
    s->mAlphaTable = table;
    return result;
}

}  // namespace

TEST_P(SpanFamily, EverySelectableInstanceDrawsAsTheReference) {
    // Each test walks the whole list and keeps its own family; the count guards against a pass in
    // which nothing was compared.
    int compared = 0;
    for (const SpanInstance& instance : SelectableInstances(PB_SpanFamilies())) {
        if (instance.family != GetParam())
            continue;
        ++compared;
        if (!instance.proc)
            ADD_FAILURE() << instance.name << " is listed but has no procedure";
        else
            EXPECT_EQ(Compare(instance, kSpansEach), "") << instance.name;
    }
    EXPECT_GT(compared, 0);
}

INSTANTIATE_TEST_SUITE_P(Listed, SpanFamily, testing::ValuesIn(Families()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // googletest allows only letters, digits and underscores here, so
                             // "bilerp-a 0x43" becomes "bilerp_a_0x43". Names must also stay
                             // unique, so two families may not differ in punctuation alone.
                             std::string name;
                             for (char c : info.param)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(SpanFamilies, TheReferenceKnowsEveryListedWord) {
    std::vector<std::string> skipped;
    SelectableInstances(PB_SpanFamilies(), &skipped);
    for (const std::string& name : skipped)
        std::printf("not compared: %s\n", name.c_str());
    // Only a placeholder that names no word may lack tables.
    for (const std::string& name : skipped) {
        // Stepping over the space leaves text that starts with "0x", which base 16 accepts: "point
        // 0x0" gives 0 and passes, "point 0x43" gives 67 and fails. The ASSERT must come before
        // the parse: npos + 1 is 0, so std::stoul would read the name from its start and could
        // throw.
        const size_t at = name.find(" 0x");
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_EQ(std::stoul(name.substr(at + 1), nullptr, 16), 0u) << name;
    }
}

TEST(SpanFamilies, TheComparisonCatchesPlantedFaults) {
    // Each fault is one a template could make.
    struct Fault {
        const char* what;
        int slot;
        PB_SpanProc proc;
    };
    const Fault faults[] = {
        {"one pixel off in colour", PB_Slot(EPB_Opacity::kOpaque, EPB_Depth::kNone),
         [](CPB_Scanner* s, unsigned a, unsigned b, int first, int end) {
             // The first pixel inside the clip is altered only if the span changed it, so the
             // error sits on a drawn pixel. Flipping bit 0 of one byte makes it as small as an
             // error can be.
             const int32_t x = s->mClipRect.left;
             uint8_t* p = s->mBucket.PixelPtr(x, first);
             const uint8_t before = *p;
             const int result = inner(s, a, b, first, end);
             if (*p != before)
                 *p ^= 1;
             return result;
         }},
        {"a pixel past the clip rectangle", PB_Slot(EPB_Opacity::kOpaque, EPB_Depth::kNone),
         [](CPB_Scanner* s, unsigned a, unsigned b, int first, int end) {
             const int result = inner(s, a, b, first, end);
             if (end > first && s->mClipRect.right < s->mBucket.mWidth)
                 s->mBucket.PixelPtr(s->mClipRect.right, first)[0] ^= 0x80;
             return result;
         }},
        {"edges not written back", PB_Slot(EPB_Opacity::kOpaque, EPB_Depth::kTest),
         [](CPB_Scanner* s, unsigned a, unsigned b, int first, int end) {
             // The pixels of this call come out right; only the edge positions left for the next
             // span are wrong.
             const int32_t xa = s->mEdgeX[a], xb = s->mEdgeX[b];
             const int result = inner(s, a, b, first, end);
             s->mEdgeX[a] = xa, s->mEdgeX[b] = xb;
             return result;
         }},
        {"equal depth taken as nearer", PB_Slot(EPB_Opacity::kOpaque, EPB_Depth::kTestWrite),
         [](CPB_Scanner* s, unsigned a, unsigned b, int first, int end) {
             ++s->mZTranslate;  // every depth one nearer: a stored depth equal to the span's now passes
             const int result = inner(s, a, b, first, end);
             --s->mZTranslate;
             return result;
         }},
        {"the blend weight rounded up", PB_Slot(EPB_Opacity::kBlend, EPB_Depth::kNone), OneMoreAlpha},
    };
    for (const Fault& fault : faults) {
        SpanInstance instance = Flat32(fault.slot);
        // `inner` must take the correct procedure before the fault replaces it, or the fault would
        // call itself without end. The switches stay untouched, so the reference still draws the
        // right picture.
        inner = instance.proc;
        instance.proc = fault.proc;
        EXPECT_NE(Compare(instance, 60), "") << fault.what;
    }
    // A slot holding its neighbour's instance: opaque where the screen door belongs.
    SpanInstance swapped = Flat32(PB_Slot(EPB_Opacity::kScreenDoor, EPB_Depth::kWrite));
    swapped.proc = PB_FlatSpanTable(32)->procs[PB_Slot(EPB_Opacity::kOpaque, EPB_Depth::kWrite)];
    EXPECT_NE(Compare(swapped, 60), "");
    // And the correct instances pass.
    for (int slot : {0, 3, 4, 8})
        EXPECT_EQ(Compare(Flat32(slot), 60), "");
}

namespace {

/// The environment instance of `slot` of the family with sampler `sampler` and base word `word`, 32-bit or 16-bit.
SpanInstance Env(const char* sampler, uint32_t word, int slot, int depth) {
    char family[48];
    std::snprintf(family, sizeof family, "%s 0x%X", sampler, word);
    // The blanks on both sides keep slot 1 from matching slot 12, and the depth keeps 32-bit and
    // 16-bit instances apart.
    const std::string where = " " + std::to_string(depth) + "-bit slot " + std::to_string(slot) + " ";
    for (SpanInstance& instance : SelectableInstances(PB_SpanFamilies()))
        if (instance.family == family && instance.name.find(where) != std::string::npos)
            return instance;
    ADD_FAILURE() << "no instance" << where << "in " << family;
    return {};
}

}  // namespace

TEST(SpanFamilies, TheComparisonCatchesPlantedEnvironmentFaults) {
    struct Fault {
        const char* what;
        const char* sampler;
        uint32_t word;
        int slot;
        int depth;
        PB_SpanProc proc;
    };
    const int opaque = PB_Slot(EPB_Opacity::kOpaque, EPB_Depth::kNone);
    const int blend = PB_Slot(EPB_Opacity::kBlend, EPB_Depth::kTestWrite);
    const int door = PB_Slot(EPB_Opacity::kScreenDoor, EPB_Depth::kWrite);
    const Fault faults[] = {
        {"the map read one column to the right", "point", kPB_EnvSetWord, opaque, 32,
         [](CPB_Scanner* s, unsigned a, unsigned b, int first, int end) {
             // One map column is 2^25 divided by 2^mEnvShift, so a shift of 7 adds 2^18. The sum
             // is unsigned because it may leave the int32_t range, where signed overflow is
             // undefined; the mask keeps the shift count below 32.
             const int32_t before = s->mR0;
             s->mR0 = static_cast<int32_t>(static_cast<uint32_t>(before) + (1u << ((25 - s->mEnvShift) & 31)));
             const int result = inner(s, a, b, first, end);
             s->mR0 = before;
             return result;
         }},
        {"red lit by the blue light", "point", kPB_EnvSetWord, blend, 16,
         [](CPB_Scanner* s, unsigned a, unsigned b, int first, int end) {
             // The cast is valid only if the scanner really is a CPB_ScannerGouraud. All three
             // forms of red are replaced, so the fault shows whichever of them the loop reads.
             auto* e = static_cast<CPB_ScannerGouraud*>(s);
             const int32_t red[3] = {e->mEnvR, e->mEnvR16, e->mEnvR16Half};
             e->mEnvR = e->mEnvB, e->mEnvR16 = e->mEnvB16, e->mEnvR16Half = e->mEnvB16Half;
             const int result = inner(s, a, b, first, end);
             e->mEnvR = red[0], e->mEnvR16 = red[1], e->mEnvR16Half = red[2];
             return result;
         }},
        {"the texel lit at 255 where it should be 256", "point", kPB_EnvSetTexWord, opaque, 32,
         [](CPB_Scanner* s, unsigned a, unsigned b, int first, int end) {
             auto* e = static_cast<CPB_ScannerGouraud*>(s);
             // Without a tint the texel counts at the full 256. The fault turns the tint on with
             // light 255, one step short; where a tint is already set, the span is drawn
             // unchanged. Both assignments hang on the `if`, while the restore runs either way.
             const bool tint = e->mEnvTint;
             const int32_t light[3] = {e->mEnvR, e->mEnvG, e->mEnvB};
             if (!tint)
                 e->mEnvTint = true, e->mEnvR = e->mEnvG = e->mEnvB = 255;
             const int result = inner(s, a, b, first, end);
             e->mEnvTint = tint, e->mEnvR = light[0], e->mEnvG = light[1], e->mEnvB = light[2];
             return result;
         }},
        {"map alpha taken the other way round", "point", kPB_EnvMapAlphaWord, opaque, 32, OtherAlphaTable},
        {"the stipple by one step more", "point", kPB_EnvMapAlphaWord, door, 16, OneMoreAlpha},
        {"texel alpha taken the other way round", "bilerp-a", kPB_EnvTexelAlphaPerspWord, opaque, 16, OtherAlphaTable},
        {"the alpha table's entry 0 read the other way round", "point", kPB_EnvTexelAlphaWord, door, 32,
         OtherAlphaTable},
        {"the bump offsets one texel longer", "point", kPB_EnvTwoTextureWord, blend, 32,
         [](CPB_Scanner* s, unsigned a, unsigned b, int first, int end) {
             auto* e = static_cast<CPB_ScannerGouraud*>(s);
             // The saved copy has to be at least as long as mBumpOffsets. Each offset goes up by
             // one through uint8_t, so 127 wraps to -128.
             int8_t offsets[16];
             std::copy(std::begin(e->mBumpOffsets), std::end(e->mBumpOffsets), offsets);
             for (int8_t& offset : e->mBumpOffsets)
                 offset = static_cast<int8_t>(static_cast<uint8_t>(offset) + 1);
             const int result = inner(s, a, b, first, end);
             std::copy(std::begin(offsets), std::end(offsets), e->mBumpOffsets);
             return result;
         }},
        {"the filtered texture not moved back by half a texel", "bilerp", kPB_EnvTwoTextureBilerpPerspWord, door, 16,
         [](CPB_Scanner* s, unsigned a, unsigned b, int first, int end) {
             // Scaling by mZ0F makes the error the same at any starting depth: (u + z / 512) / z
             // is u / z + 1 / 512, and 2^25 / 512 = 2^16.
             const float u = s->mU0F, v = s->mV0F;
             // Half a texel further on: 2^16 of 2^25 units of the quotient.
             s->mU0F += s->mZ0F / 512, s->mV0F += s->mZ0F / 512;
             const int result = inner(s, a, b, first, end);
             s->mU0F = u, s->mV0F = v;
             return result;
         }},
    };
    for (const Fault& fault : faults) {
        SpanInstance instance = Env(fault.sampler, fault.word, fault.slot, fault.depth);
        inner = instance.proc;
        instance.proc = fault.proc;
        EXPECT_NE(Compare(instance, 60), "") << fault.what;
    }
}
