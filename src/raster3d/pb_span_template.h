#pragma once

#include <cstdint>

#include "raster3d/pb_fixed.h"
#include "raster3d/pb_scanner.h"

// What every span procedure shares: the template flag word that names an instance, the selection of an instance
// from a scanner's state, the dither tables, and the edge walk that hands a span body its runs of pixels.
//
// A family is one span body written once over traits (destination, depth, opacity, and for the textured families
// coordinates, sampler and colour). Its instances are listed in a table of kPB_SpanSlots procedures, one for each
// slot that PB_SelectSlot can answer, and selection is PB_SelectSpan over that table. Nothing is tested per pixel
// that the slot has already fixed.

/// The template flag word. Its depth bits are the runtime word's swapped: here 0x4 writes and 0x8 tests.
enum : uint32_t {
    kPB_EdgeRGB = 0x1,           ///< interpolates red, green and blue
    kPB_EdgeColor = 0x2,         ///< writes the interpolated colour
    kPB_EdgeZWrite = 0x4,        ///< stores depth for every pixel drawn
    kPB_EdgeZTest = 0x8,         ///< draws where the depth is at least the stored one
    kPB_EdgeAlpha = 0x20,        ///< blends by opacity, or by per-texel alpha or coverage
    kPB_EdgeAlphaDither = 0x40,  ///< screen door
    kPB_EdgePixel16 = 0x80,      ///< 16-bit destination, with kPB_EdgeDest16
    kPB_EdgeTexture = 0x100,     ///< samples a texture, with kPB_EdgeTextureU and kPB_EdgeTextureV
    kPB_EdgeTexel8 = 0x200,      ///< 8-bit texels
    kPB_EdgeTextureU = 0x400,
    kPB_EdgeTextureV = 0x800,
    kPB_EdgeTexelDirect = 0x1000,  ///< the texel is the colour
    kPB_EdgeModulate = 0x2000,     ///< the texel times the interpolated colour
    kPB_EdgeMulTable = 0x4000,     ///< products from the multiply tables
    kPB_EdgePerspective = 0x8000,  ///< perspective-correct runs
    kPB_EdgeTexScanner = 0x10000,  ///< the scanner is a texture scanner
    kPB_EdgeTexel8B = 0x80000,
    kPB_EdgeTexel8C = 0x100000,
    kPB_EdgeTexelAlpha = 0x200000,  ///< blend factor from the texel's top byte
    kPB_EdgeEnv = 0x400000,         ///< environment mapping
    kPB_EdgeMapAlpha = 0x1000000,   ///< blend factor from the environment texel's alpha
    kPB_EdgeDest16 = 0x80000000u,   ///< 16-bit destination, with kPB_EdgePixel16
    kPB_EdgeTextured = kPB_EdgeTexture | kPB_EdgeTextureU | kPB_EdgeTextureV,
    kPB_EdgeAs16 = kPB_EdgePixel16 | kPB_EdgeDest16,  ///< what a 16-bit instance adds to the 32-bit word
};

/// The 4 x 4 dither, [y & 3][x & 3], in units of 2^-20 of a 5-bit level. Row 1 column 3 is 0x52000, as it always
/// was. It is also the screen door's threshold: a pixel is drawn when its entry is below alpha << 12.
extern const uint32_t gDitherMatrix[4][4];
/// The 16-bit blend weight dither: a5 = (a + (entry >> 5)) >> 3.
extern const uint32_t gPB_QDitherMatrix[4][4];
/// The environment families' dither, gDitherMatrix shifted by the context.
extern uint32_t gEnvDitherMatrix[4][4];

/// How the pixels of a span are made opaque or not; a family's opacity trait.
enum class EPB_Opacity : uint8_t {
    kOpaque,      ///< written
    kBlend,       ///< blended by the scanner's alpha (or by texel alpha or coverage, in families built on them)
    kScreenDoor,  ///< written where the dither threshold lies below the alpha, else left alone
};

/// What a span does with depth; a family's depth trait.
enum class EPB_Depth : uint8_t {
    kNone,
    kTest,       ///< draws where the test passes
    kWrite,      ///< stores depth for every pixel drawn
    kTestWrite,  ///< draws and stores where the test passes
};

inline constexpr bool PB_Tests(EPB_Depth d) {
    return d == EPB_Depth::kTest || d == EPB_Depth::kTestWrite;
}
inline constexpr bool PB_Writes(EPB_Depth d) {
    return d == EPB_Depth::kWrite || d == EPB_Depth::kTestWrite;
}

/// The slots of a family's table. Colour slots are opacity × 4 + depth; then the two depth-only slots.
inline constexpr int kPB_ColorSlots = 12;
inline constexpr int kPB_ZWriteOnlySlot = 12;  ///< stores depth everywhere, no colour
inline constexpr int kPB_ZOnlySlot = 13;       ///< tests and stores depth, no colour
inline constexpr int kPB_SpanSlots = 14;
inline constexpr int kPB_NoSlot = -1;  ///< draws nothing

inline constexpr int PB_Slot(EPB_Opacity o, EPB_Depth d) {
    return static_cast<int>(o) * 4 + static_cast<int>(d);
}
inline constexpr EPB_Opacity PB_SlotOpacity(int slot) {
    return static_cast<EPB_Opacity>(slot / 4);
}
inline constexpr EPB_Depth PB_SlotDepth(int slot) {
    return static_cast<EPB_Depth>(slot % 4);
}

/// The template word of a slot of the family whose base word is `base`.
inline constexpr uint32_t PB_SlotWord(uint32_t base, int slot) {
    if (slot == kPB_ZWriteOnlySlot)
        return kPB_EdgeZWrite;
    if (slot == kPB_ZOnlySlot)
        return kPB_EdgeZWrite | kPB_EdgeZTest;
    const EPB_Depth d = PB_SlotDepth(slot);
    const EPB_Opacity o = PB_SlotOpacity(slot);
    uint32_t word = base;
    if (PB_Tests(d))
        word |= kPB_EdgeZTest;
    if (PB_Writes(d))
        word |= kPB_EdgeZWrite;
    if (o == EPB_Opacity::kBlend)
        word |= kPB_EdgeAlpha;
    if (o == EPB_Opacity::kScreenDoor)
        word |= kPB_EdgeAlphaDither;
    return word;
}

/// Whether a family has a blending set of its own. Families whose per-texel blending is always on (8-bit texels,
/// texel alpha) have two sets: a scanner that blends without the dither request gets the opaque one.
enum class EPB_Sets : uint8_t { kThree, kTwo };

/// The slot for a scanner's runtime flags, depth buffer and opacity; kPB_NoSlot for what cannot be drawn.
/// Depth bits count only with a depth buffer; alpha applies with colour and an alpha of at most 255 (unsigned).
inline constexpr int PB_SelectSlot(uint32_t drawFlags, bool hasZBuffer, int32_t alpha,
                                   EPB_Sets sets = EPB_Sets::kThree) {
    uint32_t r = drawFlags;
    if (!hasZBuffer)
        r &= ~(kPB_DrawZTest | kPB_DrawZWrite);
    const bool translucent = (r & kPB_DrawColor) && static_cast<uint32_t>(alpha) <= 255;
    const uint32_t k = r & ~kPB_DrawDither;
    if (k == kPB_DrawZWrite)
        return kPB_ZWriteOnlySlot;
    if (k == (kPB_DrawZTest | kPB_DrawZWrite))
        return kPB_ZOnlySlot;
    if (!(k & kPB_DrawColor) || (k & ~(kPB_DrawColor | kPB_DrawZTest | kPB_DrawZWrite)))
        return kPB_NoSlot;
    const EPB_Depth d = (k & kPB_DrawZTest) ? ((k & kPB_DrawZWrite) ? EPB_Depth::kTestWrite : EPB_Depth::kTest)
                                            : ((k & kPB_DrawZWrite) ? EPB_Depth::kWrite : EPB_Depth::kNone);
    EPB_Opacity o = EPB_Opacity::kOpaque;
    if (translucent && (r & kPB_DrawDither))
        o = EPB_Opacity::kScreenDoor;
    else if (translucent && sets == EPB_Sets::kThree)
        o = EPB_Opacity::kBlend;
    return PB_Slot(o, d);
}

/// A family's instances for one destination, by slot. Null entries draw nothing.
struct SPB_SpanTable {
    PB_SpanProc procs[kPB_SpanSlots];
};

/// Draws nothing and leaves the edge table alone: what every selection falls back on.
int LocalScanTwoEdgesNULL(CPB_Scanner* scanner, unsigned a, unsigned b, int first, int end);

/// The instance of a family for the scanner's state, from the 16-bit or 32-bit table by the destination's depth;
/// LocalScanTwoEdgesNULL for other depths and for slots that the family lacks.
PB_SpanProc PB_SelectSpan(const CPB_Scanner& scanner, const SPB_SpanTable* table32, const SPB_SpanTable* table16,
                          EPB_Sets sets = EPB_Sets::kThree);

/// One line's run of pixels, as the edge walk hands it to a span body: pixels x0 to x1 - 1 of line y, inside the
/// clip rectangle and never empty.
struct SPB_Run {
    int32_t y;
    int32_t x0;
    int32_t x1;
};

/// Whether a pixel whose centre lies exactly on the left edge is in the line's span: the colour spans take it, the
/// pick, intensity, sketch and plane spans do not.
enum class EPB_LeftEdge : uint8_t { kInclusive, kExclusive };

/// The edge walk under every span procedure. Orders the two edges (the smaller x, then the smaller step, is left; a
/// tie keeps `a` left), gives `line(y, start, stop)` every line's span between them clipped to the clip rectangle
/// (pixels start to stop - 1, which may be none: start >= stop), and writes both edges back advanced to line `end`.
/// Edge x and steps wrap in 32 bits, so no vertex, however wild, leads outside the clip rectangle. Any record with
/// the edge table's and clip rectangle's fields will do.
template <EPB_LeftEdge kLeft, class Scanner, class Line>
inline int PB_WalkEdgeSpans(Scanner* s, unsigned a, unsigned b, int first, int end, Line&& line) {
    if (end <= first)
        return end;
    unsigned left = a, right = b;
    if (s->mEdgeX[a] > s->mEdgeX[b] || (s->mEdgeX[a] == s->mEdgeX[b] && s->mEdgeStep[a] > s->mEdgeStep[b])) {
        left = b;
        right = a;
    }
    constexpr uint32_t kLeftRound = kLeft == EPB_LeftEdge::kInclusive ? 2047u : 2048u;
    const uint32_t stepL = static_cast<uint32_t>(s->mEdgeStep[left]);
    const uint32_t stepR = static_cast<uint32_t>(s->mEdgeStep[right]);
    const int32_t clipL = s->mClipRect.left, clipR = s->mClipRect.right;
    uint32_t xl = static_cast<uint32_t>(s->mEdgeX[left]);
    uint32_t xr = static_cast<uint32_t>(s->mEdgeX[right]);
    for (int32_t y = first; y < end; ++y) {
        int32_t start = static_cast<int32_t>(xl + kLeftRound) >> 12;
        int32_t stop = static_cast<int32_t>(xr + 2048u) >> 12;
        if (start < clipL)
            start = clipL;
        if (stop > clipR)
            stop = clipR;
        line(y, start, stop);
        xl += stepL;
        xr += stepR;
    }
    const uint32_t lines = static_cast<uint32_t>(end - first);
    s->mEdgeX[left] = static_cast<int32_t>(static_cast<uint32_t>(s->mEdgeX[left]) + stepL * lines);
    s->mEdgeX[right] = static_cast<int32_t>(static_cast<uint32_t>(s->mEdgeX[right]) + stepR * lines);
    return end;
}

/// The edge walk of the span bodies: `body` gets each line's run, never empty.
template <EPB_LeftEdge kLeft = EPB_LeftEdge::kInclusive, class Scanner, class Body>
inline int PB_WalkEdges(Scanner* s, unsigned a, unsigned b, int first, int end, Body&& body) {
    return PB_WalkEdgeSpans<kLeft>(s, a, b, first, end, [&body](int32_t y, int32_t start, int32_t stop) {
        if (start < stop)
            body(SPB_Run{y, start, stop});
    });
}

/// The screen door: whether pixel (x, y) is drawn at this alpha.
inline bool PB_ScreenDoorPasses(int32_t x, int32_t y, int32_t alpha) {
    return gDitherMatrix[y & 3][x & 3] < (static_cast<uint32_t>(alpha) << 12);
}

/// The screen door of line y at this alpha as a mask: bit (x & 31) is set where pixel x is drawn. A span tests
/// one bit of a register, where the matrix would take a row pointer and the threshold for the whole span.
inline uint32_t PB_ScreenDoorRow(int32_t y, int32_t alpha) {
    uint32_t four = 0;
    for (int32_t x = 0; x < 4; ++x)
        four |= uint32_t{PB_ScreenDoorPasses(x, y, alpha)} << x;
    return four * 0x11111111u;
}

/// Whether the screen door of a line, as PB_ScreenDoorRow gives it, draws pixel x.
[[gnu::always_inline]] inline bool PB_ScreenDoorDraws(uint32_t row, int32_t x) {
    return (row >> (static_cast<uint32_t>(x) & 31)) & 1;
}

/// A plane quantity at pixel (x, y): q0 + (x - mPlaneX) dq/dx + (y - mPlaneY) dq/dy, wrapping in 32 bits.
inline int32_t PB_PlaneAt(const CPB_Scanner& s, int32_t q0, int32_t dqdx, int32_t dqdy, int32_t x, int32_t y) {
    const uint32_t dx = static_cast<uint32_t>(x) - static_cast<uint32_t>(s.mPlaneX);
    const uint32_t dy = static_cast<uint32_t>(y) - static_cast<uint32_t>(s.mPlaneY);
    return static_cast<int32_t>(static_cast<uint32_t>(q0) + dx * static_cast<uint32_t>(dqdx) +
                                dy * static_cast<uint32_t>(dqdy));
}

/// A row of depths.
inline int32_t* PB_DepthRow(const CPB_Scanner& s, int32_t y) {
    return s.mZBuffer + ptrdiff_t{y} * s.mBucket.mWidth;
}
