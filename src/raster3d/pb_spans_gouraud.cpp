#include "raster3d/pb_edge_scanner.h"
#include "raster3d/pb_scanner_gouraud.h"
#include "raster3d/pb_span_families.h"

// Smooth shading: red, green and blue interpolated across the span, dithered to five bits in 16-bit buckets.

namespace {

using Gouraud =
    TPB_Family<CPB_ScannerGouraud, CPB_NoCoords, CPB_NoSampler, CPB_GouraudColour, CPB_Opaque, CPB_ConstantOpacity>;

}  // namespace

constexpr SPB_SpanTable kPB_GouraudSpans32 = PB_FamilyTable<Gouraud, CPB_Dest32>();
constexpr SPB_SpanTable kPB_GouraudSpans16 = PB_FamilyTable<Gouraud, CPB_Dest16>();
