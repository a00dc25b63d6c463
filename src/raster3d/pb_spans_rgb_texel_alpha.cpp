#include "raster3d/pb_edge_scanner.h"
#include "raster3d/pb_span_rgb_traits.h"

// 32-bit textures through the fine bilinear filter, times the interpolated colour and blended by the filtered texel's
// alpha.

namespace {

template <class Coords>
using Family =
    TPB_Family<CPB_ScannerGouraud, Coords, CPB_FineBilerpSampler, CPB_ModulatedColour, CPB_TexelAlphaOpacity, void>;

}  // namespace

constexpr SPB_FamilyTables kPB_RGBTexelAlphaSpans = PB_FamilyTables<Family<CPB_AffineCoords>>();
constexpr SPB_FamilyTables kPB_RGBTexelAlphaPerspSpans = PB_FamilyTables<Family<CPB_PerspectiveCoords>>();
