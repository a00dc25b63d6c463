#include "raster3d/pb_edge_scanner.h"
#include "raster3d/pb_span_samplers.h"

// 32-bit textures through the quarter-step bilinear filter, wrapping at the edges.

namespace {

template <class Coords>
using Family =
    TPB_Family<CPB_ScannerGouraud, Coords, CPB_BilerpSampler, CPB_TexelColour, CPB_Opaque, CPB_ConstantOpacity>;

}  // namespace

constexpr SPB_FamilyTables kPB_BilerpSpans = PB_FamilyTables<Family<CPB_AffineCoords>>();
constexpr SPB_FamilyTables kPB_BilerpPerspSpans = PB_FamilyTables<Family<CPB_PerspectiveCoords>>();
