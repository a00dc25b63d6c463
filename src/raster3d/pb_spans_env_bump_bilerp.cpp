#include "raster3d/pb_edge_scanner.h"
#include "raster3d/pb_span_env_bump_traits.h"

// The bump-mapped environment spans with the texture mixed in quarters and the bump map's nibbles filtered.

namespace {

template <class Coords>
using Family =
    TPB_Family<CPB_ScannerGouraud, Coords, TPB_BumpSampler<true>, CPB_EnvBumpColour, CPB_Opaque, CPB_ConstantOpacity>;

}  // namespace

constexpr SPB_FamilyTables kPB_EnvBumpBilerpSpans = PB_FamilyTables<Family<CPB_AffineCoords>>();
constexpr SPB_FamilyTables kPB_EnvBumpBilerpPerspSpans = PB_FamilyTables<Family<CPB_PerspectiveCoords>>();
