#include "raster3d/pb_edge_scanner.h"
#include "raster3d/pb_span_samplers.h"

// 32-bit textures, point sampled, blended by each texel's alpha.

namespace {

template <class Coords>
using Family = TPB_Family<CPB_ScannerGouraud, Coords, CPB_PointSampler, CPB_TexelColour, CPB_TexelAlphaOpacity, void>;

}  // namespace

constexpr SPB_FamilyTables kPB_TexelAlphaSpans = PB_FamilyTables<Family<CPB_AffineCoords>>();
constexpr SPB_FamilyTables kPB_TexelAlphaPerspSpans = PB_FamilyTables<Family<CPB_PerspectiveCoords>>();
