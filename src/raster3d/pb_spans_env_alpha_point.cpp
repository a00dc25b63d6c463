#include "raster3d/pb_edge_scanner.h"
#include "raster3d/pb_span_env_traits.h"

// 32-bit textures, point sampled, lit and combined with the environment map, blended by the map's alpha.

namespace {

template <class Coords>
using Family = TPB_Family<CPB_ScannerGouraud, Coords, CPB_PointSampler, CPB_EnvTexelColour, CPB_MapAlphaOpacity, void>;

}  // namespace

constexpr SPB_FamilyTables kPB_EnvAlphaPointSpans = PB_FamilyTables<Family<CPB_AffineCoords>>();
constexpr SPB_FamilyTables kPB_EnvAlphaPointPerspSpans = PB_FamilyTables<Family<CPB_PerspectiveCoords>>();
