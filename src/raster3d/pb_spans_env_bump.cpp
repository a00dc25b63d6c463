#include "raster3d/pb_edge_scanner.h"
#include "raster3d/pb_span_env_bump_traits.h"

// The environment map moved by a bump map and lit by a point-sampled 32-bit texture: opaque, blended by the
// opacity alone, or through the screen door and then opaque. The texels' alpha plays no part.

namespace {

template <class Coords>
using Family =
    TPB_Family<CPB_ScannerGouraud, Coords, TPB_BumpSampler<false>, CPB_EnvBumpColour, CPB_Opaque, CPB_ConstantOpacity>;

}  // namespace

constexpr SPB_FamilyTables kPB_EnvBumpSpans = PB_FamilyTables<Family<CPB_AffineCoords>>();
constexpr SPB_FamilyTables kPB_EnvBumpPerspSpans = PB_FamilyTables<Family<CPB_PerspectiveCoords>>();
