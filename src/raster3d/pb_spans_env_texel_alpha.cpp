#include "raster3d/pb_edge_scanner.h"
#include "raster3d/pb_span_env_bump_traits.h"

// The environment map lit by the light colour (alone), or combined with a point-sampled 32-bit texture whose lit
// channels set the rows, blended by the texel's alpha through the alpha table (entry 0 without a texture) times the
// opacity. The filtered scanners use the untextured ones too.

namespace {

using EnvOnly =
    TPB_Family<CPB_ScannerGouraud, CPB_NoCoords, CPB_NoSampler, CPB_EnvColour, CPB_EnvTexelAlphaOpacity, void>;
template <class Coords>
using Textured =
    TPB_Family<CPB_ScannerGouraud, Coords, CPB_PointSampler, CPB_EnvTexelColour, CPB_EnvTexelAlphaOpacity, void>;

}  // namespace

constexpr SPB_FamilyTables kPB_EnvTexelAlphaSpans = PB_FamilyTables<EnvOnly>();
constexpr SPB_FamilyTables kPB_EnvTexelAlphaPointSpans = PB_FamilyTables<Textured<CPB_AffineCoords>>();
constexpr SPB_FamilyTables kPB_EnvTexelAlphaPointPerspSpans = PB_FamilyTables<Textured<CPB_PerspectiveCoords>>();
