#include "raster3d/pb_edge_scanner.h"
#include "raster3d/pb_span_rgb_traits.h"

// 32-bit textures through the fine bilinear filter, blended by the filtered texel's alpha.

namespace {

template <class Coords>
using Family =
    TPB_Family<CPB_ScannerGouraud, Coords, CPB_FineBilerpSampler, CPB_TexelColour, CPB_TexelAlphaOpacity, void>;

}  // namespace

constexpr SPB_FamilyTables kPB_TexelAlphaBilerpSpans = PB_FamilyTables<Family<CPB_AffineCoords>>();
constexpr SPB_FamilyTables kPB_TexelAlphaBilerpPerspSpans = PB_FamilyTables<Family<CPB_PerspectiveCoords>>();
