/*
 * Checks and times the registered span instances against loops generated from the same feature
 * words. Family pairs a sampler and a word with tables of literal loops, laid out by slot like the
 * registered tables. A static initializer walks both side by side and registers a benchmark for
 * each instance it selects. InstanceAgainstLiteral then compares the two pictures first and times
 * only a pair that agrees.
 */
#include <benchmark/benchmark.h>

#include <array>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/raster3d/literal_spans.h"
#include "bench/raster3d/span_scene.h"
#include "raster3d/pb_span_families.h"

namespace {

// Every instance of every family against its own word written out as one loop, over the same 512 spans of 512
// pixels with depth.

template <uint32_t kBase, ELiteralFilter kFilter, int... kSlots>
constexpr std::array<PB_SpanProc, kPB_SpanSlots> LiteralTable(std::integer_sequence<int, kSlots...>) {
    // The pack expands in slot order, so entry n belongs to slot n. The two depth-only slots
    // ignore the family's word and filter, because they write no colour.
    return {(kSlots == kPB_ZWriteOnlySlot ? LiteralSpan<kPB_EdgeZWrite, ELiteralFilter::kNone>
             : kSlots == kPB_ZOnlySlot    ? LiteralSpan<kPB_EdgeZWrite | kPB_EdgeZTest, ELiteralFilter::kNone>
                                          : LiteralSpan<PB_SlotWord(kBase, kSlots), kFilter>)...};
}

template <uint32_t kBase, ELiteralFilter kFilter>
constexpr std::array<PB_SpanProc, kPB_SpanSlots> LiteralTable() {
    return LiteralTable<kBase, kFilter>(std::make_integer_sequence<int, kPB_SpanSlots>{});
}

// The sampler is part of the key because the word alone is not unique: point, bilerp and
// clamp_bilerp all use 0x11D00.
struct Family {
    const char* name;
    EPB_Sampler sampler;
    uint32_t word;
    std::array<PB_SpanProc, kPB_SpanSlots> literal32, literal16;
};

template <uint32_t kWord, ELiteralFilter kFilter>
Family Make(const char* name, EPB_Sampler sampler) {
    // The 16-bit table comes from the same word with kPB_EdgeAs16 added, while word itself keeps
    // the plain value that Registered looks up.
    return {name, sampler, kWord, LiteralTable<kWord, kFilter>(), LiteralTable<kWord | kPB_EdgeAs16, kFilter>()};
}

const Family kFamilies[] = {
    Make<0x3, ELiteralFilter::kNone>("gouraud", EPB_Sampler::kPoint),
    Make<0x191F20, ELiteralFilter::kDither8>("coverage", EPB_Sampler::kTexel8),
    Make<0x199F20, ELiteralFilter::kDither8>("coverage_persp", EPB_Sampler::kTexel8),
    Make<0x11D00, ELiteralFilter::kPoint>("point", EPB_Sampler::kPoint),
    Make<0x19D00, ELiteralFilter::kPoint>("point_persp", EPB_Sampler::kPoint),
    Make<0x211D20, ELiteralFilter::kPoint>("texel_alpha", EPB_Sampler::kPoint),
    Make<0x219D20, ELiteralFilter::kPoint>("texel_alpha_persp", EPB_Sampler::kPoint),
    Make<0x11D00, ELiteralFilter::kWrap>("bilerp", EPB_Sampler::kBilerp),
    Make<0x19D00, ELiteralFilter::kWrap>("bilerp_persp", EPB_Sampler::kBilerp),
    Make<0x11D00, ELiteralFilter::kClamp>("clamp_bilerp", EPB_Sampler::kClampBilerp),
    Make<0x19D00, ELiteralFilter::kClamp>("clamp_bilerp_persp", EPB_Sampler::kClampBilerp),
};

const SPB_SpanFamily* Registered(const Family& f) {
    for (const SPB_SpanFamily& r : PB_SpanFamilies())
        if (r.sampler == f.sampler && r.word == f.word)
            return &r;
    // A family without a registered match is left out by the caller, not treated as an error.
    return nullptr;
}

void InstanceAgainstLiteral(benchmark::State& state, int depth, int textureDepth, PB_SpanProc instance,
                            PB_SpanProc literal, int32_t alpha) {
    // Two scenes built from equal arguments, so any difference in the pixels comes from the
    // procedures. The second serves only this check.
    SpanScene a(depth, alpha, textureDepth), b(depth, alpha, textureDepth);
    a.Draw(instance);
    b.Draw(literal);
    if (!a.SamePixels(b)) {
        state.SkipWithError("the instance and its literal loop drew different pictures");
        return;
    }
    // Both into the same buffers, so that where they lie in memory weighs alike.
    ReportRatioInRounds(
        state, [&] { return a.TimedDraw(instance); }, [&] { return a.TimedDraw(literal); });
}

// Runs during static initialization, so the benchmarks exist before main starts them. It must stay
// below kFamilies, since objects in one source file are initialized in order.
const bool kRegistered = [] {
    for (const Family& f : kFamilies) {
        const SPB_SpanFamily* r = Registered(f);
        if (!r)
            continue;
        for (int depth : {32, 16})
            for (int slot = 0; slot < kPB_SpanSlots; ++slot) {
                const SPB_SpanTable* table = depth == 32 ? r->table32 : r->table16;
                const PB_SpanProc instance = table->procs[slot];
                // Empty slots are passed over. The depth-only slots are taken from the Gouraud
                // family at depth 32 alone, otherwise the same procedures would be timed again for
                // other families.
                if (!instance || (slot >= kPB_ColorSlots && (f.word != kPB_GouraudWord || depth != 32)))
                    continue;  // the depth-only spans are shared: once is enough
                const PB_SpanProc literal = (depth == 32 ? f.literal32 : f.literal16)[slot];
                // Read back from the instance, so the name shows the word it was built with, not
                // the family's base word.
                const uint32_t word = PB_SpanWord(instance);
                char name[96];
                std::snprintf(name, sizeof name, "EdgeSpans/%s/%d/0x%X", f.name, depth, unsigned(word));
                // Opaque colour slots run at the full 256; blended slots and the depth-only ones
                // run at 128, half opacity.
                const int32_t alpha = PB_SlotOpacity(slot) == EPB_Opacity::kOpaque && slot < kPB_ColorSlots ? 256 : 128;
                const int textureDepth = f.sampler == EPB_Sampler::kTexel8 ? 8 : 32;
                benchmark::RegisterBenchmark(name, InstanceAgainstLiteral, depth, textureDepth, instance, literal,
                                             alpha)
                    ->Iterations(30)
                    ->Unit(benchmark::kMillisecond);
            }
    }
    return true;
}();

}  // namespace
