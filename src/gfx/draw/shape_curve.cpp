#include "gfx/draw/shape_curve.h"

#include <algorithm>

bool CurveEndsMeet(const QK_Vector2& a, const QK_Vector2& b) {
    return (a - b).SquaredMag() < kEpsilon;
}

void ChainCurves(std::vector<ShapeCurve>& curves) {
    for (size_t i = 1; i < curves.size(); ++i) {
        const QK_Vector2 end = curves[i - 1].points[3];
        const auto place = curves.begin() + static_cast<std::ptrdiff_t>(i);
        const auto next = std::find_if(place, curves.end(), [&](const ShapeCurve& curve) {
            return CurveEndsMeet(curve.points[0], end) || CurveEndsMeet(curve.points[3], end);
        });
        if (next == curves.end())
            continue;
        if (!CurveEndsMeet(next->points[0], end)) {
            next->points = Reversed(next->points);
            next->noiseCurve = Reversed(next->noiseCurve);
        }
        std::iter_swap(place, next);
    }
}
