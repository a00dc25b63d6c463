#include "raster3d/pb_edge_scanner.h"
#include "raster3d/pb_span_env_traits.h"
#include "raster3d/pb_span_rgb_traits.h"

// 32-bit textures through the fine bilinear filter, lit and combined with the environment map, blended by the map's
// alpha; the filtered texel's own alpha takes no part.

namespace {

template <class Coords>
using Family =
    TPB_Family<CPB_ScannerGouraud, Coords, CPB_FineBilerpSampler, CPB_EnvTexelColour, CPB_MapAlphaOpacity, void>;

}  // namespace

constexpr SPB_FamilyTables kPB_EnvAlphaBilerpSpans = PB_FamilyTables<Family<CPB_AffineCoords>>();
constexpr SPB_FamilyTables kPB_EnvAlphaBilerpPerspSpans = PB_FamilyTables<Family<CPB_PerspectiveCoords>>();
