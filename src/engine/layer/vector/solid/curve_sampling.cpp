/*
 * Walks one segment in equal steps of curve fraction, appending to the caller's list, so that
 * calls for successive segments build up one contour.
 */
#include "engine/layer/vector/solid/curve_sampling.h"

#include <algorithm>

#include "base/math/numeric.h"
#include "engine/layer/vector/shape_contours.h"

void CurveSampling::Sample(M_Curve& curve, int segment, bool reversed, bool withEnd,
                           std::vector<CurveSample>& samples) const {
    ShapeEdgeRecord edge;
    edge.curve = &curve;
    edge.segment = segment;
    const int fitting = FloorToInt(curve.SegmentLength(segment) / fPieceLength);
    // A curved segment 0.12 long with pieces of 0.05 fits 2, which a minimum of 4 raises to 4.
    const int pieces = edge.IsStraight() ? 1 : std::clamp(fitting, fFewestPieces, fMostPieces);

    float start = 0;
    float end = 0;
    curve.GetSegmentRange(segment, &start, &end);
    // The step turns negative, but normals still follow the curve's own direction, not the walk's.
    if (reversed)
        std::swap(start, end);
    const float step = (end - start) / float(pieces);
    for (int i = 0; i < pieces + withEnd; ++i) {
        const float fraction = start + step * float(i);
        const QK_Vector2 tangent = curve.GetPercentTangent(fraction);
        samples.push_back({fraction, curve.GetPercentLocation(fraction), QK_Vector3(-tangent.y, tangent.x, 0).Norm()});
    }
}
