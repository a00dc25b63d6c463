#include "raster3d/pb_edge_scanner.h"
#include "raster3d/pb_span_env_traits.h"

// The environment map alone, lit by the light colour, at the scanner's constant opacity. The filtered scanners use
// these too: nothing here reads a texture.

namespace {

using Family =
    TPB_Family<CPB_ScannerGouraud, CPB_NoCoords, CPB_NoSampler, CPB_EnvColour, CPB_Opaque, CPB_ConstantOpacity>;

}  // namespace

constexpr SPB_FamilyTables kPB_EnvSpans = PB_FamilyTables<Family>();
