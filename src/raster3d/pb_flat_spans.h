#pragma once

#include "raster3d/pb_span_pixels.h"
#include "raster3d/pb_span_template.h"

/// The flat-colour span procedures: every pixel gets the scanner's `mColor`, with the depth and opacity of the
/// name. Flat depth tests are strict, so a polygon drawn twice at one depth draws nothing the second time. The
/// AlphaDither spans never blend; the Alpha spans blend with no special case for alpha 0 or 255.
template <class Pixel, class Scanner = CPB_Scanner>
struct TPB_FlatProc {
    /// The one body over which every member is written.
    template <EPB_Opacity O, EPB_Depth D>
    static int Span(CPB_Scanner* s, unsigned a, unsigned b, int first, int end);

    static int ScanColor(CPB_Scanner* s, unsigned a, unsigned b, int f, int e) {
        return Span<EPB_Opacity::kOpaque, EPB_Depth::kNone>(s, a, b, f, e);
    }
    static int ScanColorZRead(CPB_Scanner* s, unsigned a, unsigned b, int f, int e) {
        return Span<EPB_Opacity::kOpaque, EPB_Depth::kTest>(s, a, b, f, e);
    }
    static int ScanColorZWrite(CPB_Scanner* s, unsigned a, unsigned b, int f, int e) {
        return Span<EPB_Opacity::kOpaque, EPB_Depth::kWrite>(s, a, b, f, e);
    }
    static int ScanColorAndZ(CPB_Scanner* s, unsigned a, unsigned b, int f, int e) {
        return Span<EPB_Opacity::kOpaque, EPB_Depth::kTestWrite>(s, a, b, f, e);
    }
    static int ScanColorAlpha(CPB_Scanner* s, unsigned a, unsigned b, int f, int e) {
        return Span<EPB_Opacity::kBlend, EPB_Depth::kNone>(s, a, b, f, e);
    }
    static int ScanColorZReadAlpha(CPB_Scanner* s, unsigned a, unsigned b, int f, int e) {
        return Span<EPB_Opacity::kBlend, EPB_Depth::kTest>(s, a, b, f, e);
    }
    static int ScanColorZWriteAlpha(CPB_Scanner* s, unsigned a, unsigned b, int f, int e) {
        return Span<EPB_Opacity::kBlend, EPB_Depth::kWrite>(s, a, b, f, e);
    }
    static int ScanColorAndZAlpha(CPB_Scanner* s, unsigned a, unsigned b, int f, int e) {
        return Span<EPB_Opacity::kBlend, EPB_Depth::kTestWrite>(s, a, b, f, e);
    }
    static int ScanColorAlphaDither(CPB_Scanner* s, unsigned a, unsigned b, int f, int e) {
        return Span<EPB_Opacity::kScreenDoor, EPB_Depth::kNone>(s, a, b, f, e);
    }
    static int ScanColorZReadAlphaDither(CPB_Scanner* s, unsigned a, unsigned b, int f, int e) {
        return Span<EPB_Opacity::kScreenDoor, EPB_Depth::kTest>(s, a, b, f, e);
    }
    static int ScanColorZWriteAlphaDither(CPB_Scanner* s, unsigned a, unsigned b, int f, int e) {
        return Span<EPB_Opacity::kScreenDoor, EPB_Depth::kWrite>(s, a, b, f, e);
    }
    static int ScanColorAndZAlphaDither(CPB_Scanner* s, unsigned a, unsigned b, int f, int e) {
        return Span<EPB_Opacity::kScreenDoor, EPB_Depth::kTestWrite>(s, a, b, f, e);
    }

    /// The table by slot; the depth-only slots hold the base scanner's depth-only spans.
    static const SPB_SpanTable kTable;
};

// One instantiation each, in pb_flat_spans.cpp.
extern template struct TPB_FlatProc<CPB_ScanPixel8>;
extern template struct TPB_FlatProc<CPB_ScanPixel16>;
extern template struct TPB_FlatProc<CPB_ScanPixel32>;

/// The flat table for a destination depth of 8, 16 or 32; null for others.
const SPB_SpanTable* PB_FlatSpanTable(int depth);
