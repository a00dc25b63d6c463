#include "raster3d/pb_edge_scanner.h"
#include "raster3d/pb_span_env_bump_traits.h"

// The environment map through the multiply table, blended by the alpha table times the opacity: alone, at the
// scanner's colour (entry 0 of the table), or under a point-sampled 32-bit texture whose lit channels set the
// levels and whose alpha indexes the table.

namespace {

using EnvOnly =
    TPB_Family<CPB_ScannerGouraud, CPB_NoCoords, CPB_EnvOnlySampler, CPB_EnvFlatColour, CPB_TexelAlphaOpacity, void>;
template <class Coords>
using Textured = TPB_Family<CPB_ScannerGouraud, Coords, TPB_EnvTexelSampler<CPB_PointSampler>, CPB_EnvTexelColour,
                            CPB_TexelAlphaOpacity, void>;

}  // namespace

constexpr SPB_FamilyTables kPB_EnvTexelAlphaSpans = PB_FamilyTables<EnvOnly>();
constexpr SPB_FamilyTables kPB_EnvTexelAlphaPointSpans = PB_FamilyTables<Textured<CPB_AffineCoords>>();
constexpr SPB_FamilyTables kPB_EnvTexelAlphaPointPerspSpans = PB_FamilyTables<Textured<CPB_PerspectiveCoords>>();
