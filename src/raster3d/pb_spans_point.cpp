#include "raster3d/pb_edge_scanner.h"
#include "raster3d/pb_span_samplers.h"

// 32-bit textures, point sampled: the nearest texel is the colour.

namespace {

template <class Coords>
using Family =
    TPB_Family<CPB_ScannerGouraud, Coords, CPB_PointSampler, CPB_TexelColour, CPB_Opaque, CPB_ConstantOpacity>;

}  // namespace

constexpr SPB_FamilyTables kPB_PointSpans = PB_FamilyTables<Family<CPB_AffineCoords>>();
constexpr SPB_FamilyTables kPB_PointPerspSpans = PB_FamilyTables<Family<CPB_PerspectiveCoords>>();
