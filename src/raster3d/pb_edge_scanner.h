#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "raster3d/pb_span_families.h"
#include "raster3d/pb_span_template.h"
#include "raster3d/pb_span_traits.h"

// The one edge scanner. Every span procedure of the Gouraud and texture families is TPB_EdgeScanner<R>::Proc for
// a recipe R that names one trait of each kind (pb_span_traits.h): the body below walks the edges, and for each
// pixel tests depth, then the screen door, writes depth, and lets the opacity trait put the colour. What a recipe
// leaves out costs nothing: every trait's work is resolved when the instance is compiled.
//
// A new family: write the traits it lacks, each a class in a header of its own (pb_span_traits.h says what each
// kind must have, and pb_span_samplers.h shows samplers and opacities that read textures); name the family as a
// TPB_Family of its scanner, coordinates, sampler, colour and the opacities of its plain and blending sets (void for
// none); define its tables in a file of its own, pb_spans_NAME.cpp, as PB_FamilyTables<Family>(); and give it a
// row in pb_span_families.cpp, by sampler and 32-bit base word. Nothing here changes.

/// One instance's traits. `Scanner` is the class whose fields the traits read.
template <class ScannerT, class DestT, class DepthT, class CoordsT, class SamplerT, class ColourT, class OpacityT,
          bool kScreenDoorT>
struct TPB_Recipe {
    using Scanner = ScannerT;
    using Dest = DestT;
    using Depth = DepthT;
    using Coords = CoordsT;
    using Sampler = SamplerT;
    using Colour = ColourT;
    using Opacity = OpacityT;
    static constexpr bool kScreenDoor = kScreenDoorT;
};

/// Samplers fetch after the depth test and the screen door, unless they declare kFetchesFirst: then the sample
/// is read for every pixel, drawn or not, as some filters do.
template <class S>
constexpr bool PB_FetchesFirst() {
    if constexpr (requires { S::kFetchesFirst; })
        return S::kFetchesFirst;
    else
        return false;
}
template <class S>
[[gnu::always_inline]] inline auto PB_FetchEarly(const S& sampler, const SPB_TexCoords& uv, int32_t x, int32_t y) {
    if constexpr (PB_FetchesFirst<S>())
        return sampler.Fetch(uv, x, y);
    else
        return 0;
}
template <class S, class Early>
[[gnu::always_inline]] inline auto PB_FetchLate(const S& sampler, const SPB_TexCoords& uv, int32_t x, int32_t y,
                                                const Early& early) {
    if constexpr (PB_FetchesFirst<S>())
        return early;
    else
        return sampler.Fetch(uv, x, y);
}

/// A colour that reads a map of its own may declare Ready(): while it is not ready, the instance draws nothing.
template <class C>
bool PB_ColourReady(const C& colour) {
    if constexpr (requires { colour.Ready(); })
        return colour.Ready();
    else
        return true;
}

/// A colour that reads a texel of its own at each drawn pixel declares Sample(sample, x, y), which joins it to
/// the sampler's sample; the opacity and the colour's Source then both get the joined sample.
template <class C, class S>
[[gnu::always_inline]] inline auto PB_ColourSample(const C& colour, const S& sample, int32_t x, int32_t y) {
    if constexpr (requires { colour.Sample(sample, x, y); })
        return colour.Sample(sample, x, y);
    else
        return sample;
}

template <class R>
struct TPB_EdgeScanner {
    /// The template word that names this instance.
    static constexpr uint32_t kWord = R::Dest::kWordBits | R::Depth::kWordBits | R::Coords::kWordBits |
                                      R::Sampler::kWordBits | R::Colour::kWordBits | R::Opacity::kWordBits |
                                      (R::kScreenDoor ? kPB_EdgeAlphaDither : 0u);

    [[gnu::flatten]] static int Proc(CPB_Scanner* base, unsigned a, unsigned b, int first, int end) {
        using Depth = typename R::Depth;
        const auto& s = static_cast<const typename R::Scanner&>(*base);
        const typename R::Sampler sampler(s);
        typename R::Colour colour(s);
        if (!sampler.Ready() || !PB_ColourReady(colour))
            return PB_WalkEdges(base, a, b, first, end, [](const SPB_Run&) {});
        const typename R::Dest dest(s);
        const typename R::Coords coords(s, R::Sampler::kCoordOffset);
        typename R::Opacity opacity(s);
        const int32_t alpha = s.mAlpha;
        const uint32_t dz = static_cast<uint32_t>(s.mDzDx);
        return PB_WalkEdges(
            base, a, b, first, end, [&](const SPB_Run& run) __attribute__((always_inline)) {
                colour.Begin(s, run.x0, run.y);
                opacity.Begin(run.y);
                // The pixels of the span, kClamp false where the colour is known to stay in range. Everything they
                // step or read is a local here, so that no store through the rows can be taken to change it.
                auto pixels = [&]<bool kClamp>() __attribute__((always_inline)) {
                    auto* const row = R::Colour::kDraws ? dest.Row(run.y) : nullptr;
                    int32_t* const zRow = Depth::kAny ? PB_DepthRow(s, run.y) : nullptr;
                    uint32_t z = Depth::kAny ? static_cast<uint32_t>(s.DepthAt(run.x0, run.y)) : 0;
                    auto c = colour;
                    const auto d = dest;
                    const auto t = sampler;
                    const auto o = opacity;
                    const uint32_t step = dz;
                    const int32_t line = run.y;
                    const uint32_t door = R::kScreenDoor ? PB_ScreenDoorRow(line, alpha) : 0;
                    SPB_TexCoords uv;
                    auto runs = coords.Start(run, uv);
                    int32_t x0, x1;
                    while (runs.Next(x0, x1, uv)) {
                        for (int32_t x = x0; x < x1; ++x, z += step, c.Step(), uv.Step()) {
                            [[maybe_unused]] const auto early = PB_FetchEarly<typename R::Sampler>(t, uv, x, line);
                            if constexpr (Depth::kTests)
                                if (!Depth::Passes(static_cast<int32_t>(z), zRow[x]))
                                    continue;
                            if constexpr (R::kScreenDoor)
                                if (!PB_ScreenDoorDraws(door, x))
                                    continue;
                            if constexpr (Depth::kWrites)
                                zRow[x] = static_cast<int32_t>(z);
                            if constexpr (R::Colour::kDraws) {
                                const auto sample = PB_ColourSample(
                                    c, PB_FetchLate<typename R::Sampler>(t, uv, x, line, early), x, line);
                                o.Put(
                                    d, row, x, line, sample, [&]() __attribute__((always_inline)) {
                                        return c.template Source<typename R::Dest, kClamp>(d, sample, x, line);
                                    });
                            }
                        }
                    }
                };
                // Most spans stay in range: theirs is the loop laid out and aligned as the hot one.
                if constexpr (R::Colour::kRanged)
                    if (__builtin_expect(colour.InRange(run.x1 - run.x0, R::Dest::kUnclampedMax), 1)) {
                        pixels.template operator()<false>();
                        return;
                    }
                pixels.template operator()<true>();
            });
    }
};

/// The depth-only spans that every edge family's tables hold: equal depth passes.
template <EPB_Depth D>
using TPB_DepthOnlySpan = TPB_EdgeScanner<
    TPB_Recipe<CPB_Scanner, CPB_Dest32, TPB_Depth<D>, CPB_NoCoords, CPB_NoSampler, CPB_NoColour, CPB_Opaque, false>>;

/// A family: the traits its instances share, and the opacity of each set. `Blend` is void for families of two
/// sets, whose opaque set already blends per texel.
template <class ScannerT, class CoordsT, class SamplerT, class ColourT, class PlainT, class BlendT>
struct TPB_Family {
    using Scanner = ScannerT;
    using Coords = CoordsT;
    using Sampler = SamplerT;
    using Colour = ColourT;
    using Plain = PlainT;
    using Blend = BlendT;
};

/// The instance of a family's slot for one destination. The blend slots of two-set families hold none.
template <class F, class Dest, int kSlot>
struct TPB_FamilySlot {
    static constexpr EPB_Opacity kOpacity = PB_SlotOpacity(kSlot);
    static constexpr bool kExists = kOpacity != EPB_Opacity::kBlend || !std::is_void_v<typename F::Blend>;
    using Opacity = std::conditional_t<kOpacity == EPB_Opacity::kBlend, typename F::Blend, typename F::Plain>;
    using Type = TPB_EdgeScanner<
        TPB_Recipe<typename F::Scanner, Dest, TPB_Depth<PB_SlotDepth(kSlot)>, typename F::Coords, typename F::Sampler,
                   typename F::Colour, Opacity, kOpacity == EPB_Opacity::kScreenDoor>>;
};
template <class F, class Dest>
struct TPB_FamilySlot<F, Dest, kPB_ZWriteOnlySlot> {
    static constexpr bool kExists = true;
    using Type = TPB_DepthOnlySpan<EPB_Depth::kWrite>;
};
template <class F, class Dest>
struct TPB_FamilySlot<F, Dest, kPB_ZOnlySlot> {
    static constexpr bool kExists = true;
    using Type = TPB_DepthOnlySpan<EPB_Depth::kTestWrite>;
};

template <class F, class Dest, int kSlot>
constexpr PB_SpanProc PB_FamilyProc() {
    if constexpr (TPB_FamilySlot<F, Dest, kSlot>::kExists)
        return &TPB_FamilySlot<F, Dest, kSlot>::Type::Proc;
    else
        return nullptr;
}

template <class F, class Dest, int kSlot>
constexpr uint32_t PB_FamilyWord() {
    if constexpr (TPB_FamilySlot<F, Dest, kSlot>::kExists)
        return TPB_FamilySlot<F, Dest, kSlot>::Type::kWord;
    else
        return 0;
}

template <class F, int... kSlots>
constexpr SPB_FamilyTables PB_FamilyTables(std::integer_sequence<int, kSlots...>) {
    return {{{PB_FamilyProc<F, CPB_Dest32, kSlots>()...}},
            {{PB_FamilyProc<F, CPB_Dest16, kSlots>()...}},
            {{PB_FamilyWord<F, CPB_Dest32, kSlots>()...}},
            {{PB_FamilyWord<F, CPB_Dest16, kSlots>()...}}};
}

/// A family's instances and their words for both destinations, by slot: what its instantiation file defines.
template <class F>
constexpr SPB_FamilyTables PB_FamilyTables() {
    return PB_FamilyTables<F>(std::make_integer_sequence<int, kPB_SpanSlots>{});
}
