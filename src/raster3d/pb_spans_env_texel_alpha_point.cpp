#include "raster3d/pb_edge_scanner.h"
#include "raster3d/pb_span_env_bump_traits.h"

// 32-bit textures, point sampled, lit and combined with the environment map, blended by the texel's alpha through
// the alpha table times the opacity.

namespace {

template <class Coords>
using Family =
    TPB_Family<CPB_ScannerGouraud, Coords, CPB_PointSampler, CPB_EnvTexelColour, CPB_EnvTexelAlphaOpacity, void>;

}  // namespace

constexpr SPB_FamilyTables kPB_EnvTexelAlphaPointSpans = PB_FamilyTables<Family<CPB_AffineCoords>>();
constexpr SPB_FamilyTables kPB_EnvTexelAlphaPointPerspSpans = PB_FamilyTables<Family<CPB_PerspectiveCoords>>();
