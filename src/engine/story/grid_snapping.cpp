#include "engine/story/grid_snapping.h"

#include <algorithm>

#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/vexo_globals.h"

namespace {

constexpr float kPolarStep = kPiF / 12;  // 15 degrees
constexpr double kTriangleHeightRatio = 0.8660253964992068;

float NearestMultiple(float value, float step) {
    return step * std::round(value / step);
}

QK_Vector2 NearestPolarPoint(QK_Vector2 point, float spacing) {
    QK_Vector2 snapped(NearestMultiple(point.Mag(), spacing), 0);
    snapped.Rotate(NearestMultiple(std::atan2(point.y, point.x), kPolarStep));
    return snapped;
}

/// Odd columns sit half a step higher.
QK_Vector2 NearestTrianglePoint(QK_Vector2 point, float spacing) {
    const int column = RoundToInt(point.x / spacing);
    const float step = float(spacing / kTriangleHeightRatio);
    const float lift = column % 2 != 0 ? step / 2 : 0;
    return {float(column) * spacing, lift + NearestMultiple(point.y - lift, step)};
}

}  // namespace

float GridSpacing(const VexoDoc& doc) {
    return float(VexoGlobals::GridSize) / float(std::max(doc.Height() / 2, 1));
}

QK_Vector2 NearestGridPoint(QK_Vector2 point, int style, float spacing) {
    if (!(spacing > 0))
        return point;
    switch (style) {
        case kGridSquare: return {NearestMultiple(point.x, spacing), NearestMultiple(point.y, spacing)};
        case kGridPolar: return NearestPolarPoint(point, spacing);
        case kGridIsometric: return NearestTrianglePoint(point, spacing);
        default: return point;
    }
}

QK_Vector2 SnapToGrid(QK_Vector2 point, const LayerView& view, float spacing) {
    const QK_Vector2 snapped = view.ToLayer(NearestGridPoint(view.ToView(point), VexoGlobals::GridStyle, spacing));
    return snapped.IsFinite() ? snapped : point;
}
