#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "raster3d/pb_span_template.h"
#include "raster3d/pb_span_traits.h"

// The one edge scanner. Every span procedure of the Gouraud and texture families is TPB_EdgeScanner<R>::Proc for
// a recipe R that names one trait of each kind (pb_span_traits.h): the body below walks the edges, and for each
// pixel tests depth, then the screen door, writes depth, and lets the opacity trait put the colour. What a recipe
// leaves out costs nothing: every trait's work is resolved when the instance is compiled.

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

template <class R>
struct TPB_EdgeScanner {
    static int Proc(CPB_Scanner* base, unsigned a, unsigned b, int first, int end) {
        using Depth = typename R::Depth;
        const auto& s = static_cast<const typename R::Scanner&>(*base);
        const typename R::Sampler sampler(s);
        if (!sampler.Ready())
            return PB_WalkEdges(base, a, b, first, end, [](const SPB_Run&) {});
        const typename R::Dest dest(s);
        const typename R::Coords coords(s, R::Sampler::kCoordOffset);
        typename R::Colour colour(s);
        const typename R::Opacity opacity(s);
        const int32_t alpha = s.mAlpha;
        const uint32_t dz = static_cast<uint32_t>(s.mDzDx);
        return PB_WalkEdges(base, a, b, first, end, [&](const SPB_Run& run) {
            auto* row = R::Colour::kDraws ? dest.Row(run.y) : nullptr;
            int32_t* zRow = Depth::kAny ? PB_DepthRow(s, run.y) : nullptr;
            uint32_t z = Depth::kAny ? static_cast<uint32_t>(s.DepthAt(run.x0, run.y)) : 0;
            colour.Begin(run.x0, run.y);
            const int32_t y = run.y;
            coords.Walk(run, [&](int32_t x0, int32_t x1, SPB_TexCoords& uv) {
                for (int32_t x = x0; x < x1; ++x, z += dz, colour.Step(), uv.Step()) {
                    if constexpr (Depth::kTests)
                        if (!Depth::Passes(static_cast<int32_t>(z), zRow[x]))
                            continue;
                    if constexpr (R::kScreenDoor)
                        if (!PB_ScreenDoorPasses(x, y, alpha))
                            continue;
                    if constexpr (Depth::kWrites)
                        zRow[x] = static_cast<int32_t>(z);
                    if constexpr (R::Colour::kDraws) {
                        const uint32_t sample = sampler.Fetch(uv, x, y);
                        opacity.Put(dest, row, x, y, sample, [&] { return colour.Source(dest, sample, x, y); });
                    }
                }
            });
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

/// The span procedure of a family's slot for one destination; null for the blend slots of two-set families.
template <class F, class Dest, int kSlot>
constexpr PB_SpanProc PB_FamilySlot() {
    if constexpr (kSlot == kPB_ZWriteOnlySlot) {
        return TPB_DepthOnlySpan<EPB_Depth::kWrite>::Proc;
    } else if constexpr (kSlot == kPB_ZOnlySlot) {
        return TPB_DepthOnlySpan<EPB_Depth::kTestWrite>::Proc;
    } else {
        constexpr EPB_Opacity o = PB_SlotOpacity(kSlot);
        using Depth = TPB_Depth<PB_SlotDepth(kSlot)>;
        if constexpr (o == EPB_Opacity::kBlend) {
            if constexpr (std::is_void_v<typename F::Blend>)
                return nullptr;
            else
                return TPB_EdgeScanner<
                    TPB_Recipe<typename F::Scanner, Dest, Depth, typename F::Coords, typename F::Sampler,
                               typename F::Colour, typename F::Blend, false>>::Proc;
        } else {
            return TPB_EdgeScanner<
                TPB_Recipe<typename F::Scanner, Dest, Depth, typename F::Coords, typename F::Sampler,
                           typename F::Colour, typename F::Plain, o == EPB_Opacity::kScreenDoor>>::Proc;
        }
    }
}

template <class F, class Dest, int... kSlots>
constexpr SPB_SpanTable PB_FamilyTable(std::integer_sequence<int, kSlots...>) {
    return {{PB_FamilySlot<F, Dest, kSlots>()...}};
}

/// A family's table for one destination, by slot.
template <class F, class Dest>
constexpr SPB_SpanTable PB_FamilyTable() {
    return PB_FamilyTable<F, Dest>(std::make_integer_sequence<int, kPB_SpanSlots>{});
}
