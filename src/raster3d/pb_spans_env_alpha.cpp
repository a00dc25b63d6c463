#include "raster3d/pb_edge_scanner.h"
#include "raster3d/pb_span_env_traits.h"

// The environment map alone, lit by the light colour and blended by the map's alpha. The filtered scanners use
// these too: nothing here reads a texture.

namespace {

using Family = TPB_Family<CPB_ScannerGouraud, CPB_NoCoords, CPB_NoSampler, CPB_EnvColour, CPB_MapAlphaOpacity, void>;

}  // namespace

constexpr SPB_FamilyTables kPB_EnvAlphaSpans = PB_FamilyTables<Family>();
