#include "raster3d/pb_edge_scanner.h"
#include "raster3d/pb_scanner_gouraud.h"

// Smooth shading: red, green and blue interpolated across the span, dithered to five bits in 16-bit buckets.

namespace {

using Gouraud =
    TPB_Family<CPB_ScannerGouraud, CPB_NoCoords, CPB_NoSampler, CPB_GouraudColour, CPB_Opaque, CPB_ConstantOpacity>;

}  // namespace

constexpr SPB_FamilyTables kPB_GouraudSpans = PB_FamilyTables<Gouraud>();
