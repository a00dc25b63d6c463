#include "raster3d/pb_edge_scanner.h"
#include "raster3d/pb_span_rgb_traits.h"

// 32-bit textures through the quarter-step bilinear filter, clamped at the edges, times the interpolated colour.

namespace {

template <class Coords>
using Family = TPB_Family<CPB_ScannerGouraud, Coords, CPB_ClampBilerpSampler, CPB_ModulatedColour, CPB_Opaque,
                          CPB_ConstantOpacity>;

}  // namespace

constexpr SPB_FamilyTables kPB_RGBClampBilerpSpans = PB_FamilyTables<Family<CPB_AffineCoords>>();
constexpr SPB_FamilyTables kPB_RGBClampBilerpPerspSpans = PB_FamilyTables<Family<CPB_PerspectiveCoords>>();
