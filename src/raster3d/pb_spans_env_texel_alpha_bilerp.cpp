#include "raster3d/pb_edge_scanner.h"
#include "raster3d/pb_span_env_bump_traits.h"
#include "raster3d/pb_span_rgb_traits.h"

// The environment map under a 32-bit texture through the fine bilinear filter: the filtered texel's lit channels
// set the rows and its filtered alpha, through the alpha table, blends.

namespace {

template <class Coords>
using Family =
    TPB_Family<CPB_ScannerGouraud, Coords, CPB_FineBilerpSampler, CPB_EnvTexelColour, CPB_EnvTexelAlphaOpacity, void>;

}  // namespace

constexpr SPB_FamilyTables kPB_EnvTexelAlphaBilerpSpans = PB_FamilyTables<Family<CPB_AffineCoords>>();
constexpr SPB_FamilyTables kPB_EnvTexelAlphaBilerpPerspSpans = PB_FamilyTables<Family<CPB_PerspectiveCoords>>();
