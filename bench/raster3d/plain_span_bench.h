#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <utility>

#include "bench/ratio.h"
#include "raster3d/pb_span_families.h"

// What the benchmarks of a family's instances against plain loops of themselves share: the plain loop of every
// colour slot, and one benchmark an instance. A plain loop is a function template over the template word, handed
// in as `[]<uint32_t W>() { return &Loop<W>; }`.

using PlainSlots = std::array<PB_SpanProc, kPB_ColorSlots>;

template <uint32_t kBase, class Make, int... kSlots>
constexpr PlainSlots PB_PlainSlots(Make make, std::integer_sequence<int, kSlots...>) {
    return {{make.template operator()<PB_SlotWord(kBase, kSlots)>()...}};
}

/// A family's instances and the plain loops of their words, for both destinations.
struct SPlainBench {
    const char* name;
    const SPB_FamilyTables* tables;
    PlainSlots plain32, plain16;
};

template <uint32_t kBase, class Make>
SPlainBench PB_PlainBench(const char* name, const SPB_FamilyTables* tables, Make make) {
    constexpr auto slots = std::make_integer_sequence<int, kPB_ColorSlots>{};
    return {name, tables, PB_PlainSlots<kBase>(make, slots), PB_PlainSlots<kBase | kPB_EdgeAs16>(make, slots)};
}

/// Registers "NAME/DEPTH/WORD" for every colour instance: a `Drawing(depth, proc, alpha)` of the instance timed
/// against one of its plain loop, at alpha 256 for opaque slots and 160 for the others. A Drawing that has
/// SamePicture(other) must first draw what the plain loop draws.
template <class Drawing>
void PB_RegisterAgainstPlain(std::span<const SPlainBench> benches) {
    for (const SPlainBench& b : benches)
        for (int depth : {32, 16})
            for (int slot = 0; slot < kPB_ColorSlots; ++slot) {
                const SPB_SpanTable& table = depth == 32 ? b.tables->spans32 : b.tables->spans16;
                const uint32_t word = (depth == 32 ? b.tables->words32 : b.tables->words16).words[slot];
                if (!table.procs[slot])
                    continue;
                const PB_SpanProc subject = table.procs[slot];
                const PB_SpanProc plain = (depth == 32 ? b.plain32 : b.plain16)[slot];
                const int32_t alpha = PB_SlotOpacity(slot) == EPB_Opacity::kOpaque ? 256 : 160;
                char name[96];
                std::snprintf(name, sizeof name, "%s/%d/0x%x", b.name, depth, word);
                benchmark::RegisterBenchmark(name, [=](benchmark::State& state) {
                    Drawing instance(depth, subject, alpha), loop(depth, plain, alpha);
                    if constexpr (requires { instance.SamePicture(loop); }) {
                        instance.Draw();
                        loop.Draw();
                        if (!instance.SamePicture(loop)) {
                            state.SkipWithError("the instance and its plain loop drew different pictures");
                            return;
                        }
                    }
                    ReportRatioInRounds(
                        state, [&] { return ThreadSecondsOf([&] { instance.Draw(); }); },
                        [&] { return ThreadSecondsOf([&] { loop.Draw(); }); });
                })->Iterations(60);
            }
}
