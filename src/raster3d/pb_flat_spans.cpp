/*
 * Draws spans of one constant colour for 8, 16 and 32-bit pixels. The named procedures all come
 * down to Span, which fixes opacity and depth mode at compile time. It either fills the run as a
 * block or hands a recipe, made from the destination and opacity classes here, to the shared edge
 * scanner. PB_FlatSpanTable picks the procedure table for a pixel size, and a slot in that table
 * picks the procedure.
 */
#include "raster3d/pb_flat_spans.h"

#include <cstring>
#include <type_traits>

#include "raster3d/pb_edge_scanner.h"

namespace {

/// The flat spans' destination: the pixel class's rows, and no template word, as no edge family reads them.
template <class P>
class TPB_FlatDest {
public:
    static constexpr uint32_t kWordBits = 0;
    using Pixel = typename P::Pixel;
    // Holds a pointer into the scanner, which must outlive it. The copy that the edge scanner
    // takes for every span is then just that pointer.
    explicit TPB_FlatDest(const CPB_Scanner& s) : mBucket(&s.mBucket) {}
    Pixel* Row(int32_t y) const { return P::Row(*mBucket, y); }

private:
    const CPB_PixelBucket* mBucket;
};

/// Flat opacity: the pixel class's blend by the scanner's alpha as it stands, with no case for 0 or 255.
template <class P>
class TPB_FlatOpacity {
public:
    static constexpr uint32_t kWordBits = 0;
    explicit TPB_FlatOpacity(const CPB_Scanner& s) : mAlpha(s.mAlpha) {}
    // The edge scanner calls this at the start of a run; a constant alpha has nothing to prepare
    // for a line.
    static void Begin(int32_t) {}
    template <class Dest, class Source>
    [[gnu::always_inline]] void Put(const Dest&, typename Dest::Pixel* row, int32_t x, int32_t, uint32_t,
                                    Source&& source) const {
        // Depth and screen door are already settled when this runs. The old pixel is read back, so
        // a pixel covered twice is blended twice.
        row[x] = P::Blend(row[x], source(), mAlpha);
    }

private:
    int32_t mAlpha;
};

}  // namespace

template <class Pixel, class Scanner>
template <EPB_Opacity O, EPB_Depth D>
int TPB_FlatProc<Pixel, Scanner>::Span(CPB_Scanner* s, unsigned a, unsigned b, int first, int end) {
    // The fill needs one-byte pixels, since memset repeats a single byte, and no decision per
    // pixel, hence opaque without depth.
    if constexpr (sizeof(typename Pixel::Pixel) == 1 && O == EPB_Opacity::kOpaque && D == EPB_Depth::kNone) {
        // An opaque 8-bit span is one block fill.
        const auto k = Pixel::FromColor(s->mColor);
        return PB_WalkEdges(s, a, b, first, end, [&](const SPB_Run& run) {
            // The run covers x0 up to but not including x1: 3 to 10 fills 7 bytes.
            std::memset(Pixel::Row(s->mBucket, run.y) + run.x0, k, static_cast<size_t>(run.x1 - run.x0));
        });
    } else {
        // Flat depth tests are strict; the screen door writes unblended.
        using Opacity = std::conditional_t<O == EPB_Opacity::kBlend, TPB_FlatOpacity<Pixel>, CPB_Opaque>;
        using Recipe = TPB_Recipe<CPB_Scanner, TPB_FlatDest<Pixel>, TPB_Depth<D, true>, CPB_NoCoords, CPB_NoSampler,
                                  CPB_FlatColour, Opacity, O == EPB_Opacity::kScreenDoor>;
        return TPB_EdgeScanner<Recipe>::Proc(s, a, b, first, end);
    }
}

// The order is the slot order: four depth modes (none, test, write, both) for opaque, then for
// blend, then for screen door, then the two depth-only spans. ScanColorZWriteAlpha is thus slot 4
// + 2 = 6.
template <class Pixel, class Scanner>
const SPB_SpanTable TPB_FlatProc<Pixel, Scanner>::kTable = {{
    ScanColor,
    ScanColorZRead,
    ScanColorZWrite,
    ScanColorAndZ,
    ScanColorAlpha,
    ScanColorZReadAlpha,
    ScanColorZWriteAlpha,
    ScanColorAndZAlpha,
    ScanColorAlphaDither,
    ScanColorZReadAlphaDither,
    ScanColorZWriteAlphaDither,
    ScanColorAndZAlphaDither,
    CPB_Scanner::ScanTwoEdgesZWrite,
    CPB_Scanner::ScanTwoEdgesZOnly,
}};

// Span and kTable are defined only in this file, so a further pixel class needs its instantiation
// here.
template struct TPB_FlatProc<CPB_ScanPixel8>;
template struct TPB_FlatProc<CPB_ScanPixel16>;
template struct TPB_FlatProc<CPB_ScanPixel32>;

// The tables are static: callers neither free them nor outlive them.
const SPB_SpanTable* PB_FlatSpanTable(int depth) {
    switch (depth) {
        case 8: return &TPB_FlatProc<CPB_ScanPixel8>::kTable;
        case 16: return &TPB_FlatProc<CPB_ScanPixel16>::kTable;
        case 32: return &TPB_FlatProc<CPB_ScanPixel32>::kTable;
        default: return nullptr;
    }
}
