/*
 * Builds two span tables from one scanner family that differs only in its coordinate trait, so a
 * change to Family alters the affine and perspective tables together.
 */
#include "raster3d/pb_edge_scanner.h"
#include "raster3d/pb_span_rgb_traits.h"

// 32-bit textures, point sampled, times the interpolated colour.

namespace {

template <class Coords>
using Family =
    TPB_Family<CPB_ScannerGouraud, Coords, CPB_PointSampler, CPB_ModulatedColour, CPB_Opaque, CPB_ConstantOpacity>;

}  // namespace

constexpr SPB_FamilyTables kPB_RGBPointSpans = PB_FamilyTables<Family<CPB_AffineCoords>>();
constexpr SPB_FamilyTables kPB_RGBPointPerspSpans = PB_FamilyTables<Family<CPB_PerspectiveCoords>>();
