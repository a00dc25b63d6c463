#include "raster3d/pb_edge_scanner.h"
#include "raster3d/pb_span_env_bump_traits.h"

// The environment map alone, lit by the light colour and blended by entry 0 of the alpha table times the opacity.
// The filtered scanners use these too: nothing here reads a texture.

namespace {

using Family =
    TPB_Family<CPB_ScannerGouraud, CPB_NoCoords, CPB_NoSampler, CPB_EnvColour, CPB_EnvTexelAlphaOpacity, void>;

}  // namespace

constexpr SPB_FamilyTables kPB_EnvTexelAlphaSpans = PB_FamilyTables<Family>();
