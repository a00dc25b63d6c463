#include "raster3d/pb_edge_scanner.h"
#include "raster3d/pb_span_samplers.h"

// 8-bit coverage textures: the flat colour laid over the blend source through a dithered texel.

namespace {

template <class Coords>
using Family = TPB_Family<CPB_ScannerGouraud, Coords, CPB_DitherSampler, CPB_FlatColour, CPB_MaskOpacity, void>;

}  // namespace

constexpr SPB_FamilyTables kPB_Texel8Spans = PB_FamilyTables<Family<CPB_AffineCoords>>();
constexpr SPB_FamilyTables kPB_Texel8PerspSpans = PB_FamilyTables<Family<CPB_PerspectiveCoords>>();
