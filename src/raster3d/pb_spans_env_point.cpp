#include "raster3d/pb_edge_scanner.h"
#include "raster3d/pb_span_env_traits.h"

// 32-bit textures, point sampled, lit and combined with the environment map, at the scanner's constant opacity.

namespace {

template <class Coords>
using Family =
    TPB_Family<CPB_ScannerGouraud, Coords, CPB_PointSampler, CPB_EnvTexelColour, CPB_Opaque, CPB_ConstantOpacity>;

}  // namespace

constexpr SPB_FamilyTables kPB_EnvPointSpans = PB_FamilyTables<Family<CPB_AffineCoords>>();
constexpr SPB_FamilyTables kPB_EnvPointPerspSpans = PB_FamilyTables<Family<CPB_PerspectiveCoords>>();
