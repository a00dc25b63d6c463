#include "engine/outline/svg_stroke.h"

#include <cmath>
#include <vector>

#include "engine/mesh/m_mesh.h"

namespace {

/// Where the extra points of a corner go: this fraction of the way along each edge.
constexpr float kCornerStep = 0.01f;
/// Widths closer than this fraction are taken as one.
constexpr float kSameWidth = 0.02f;
/// Below this curvature a point is a corner (peaked points get 0.001).
constexpr float kCornerCurvature = 0.01f;

struct PointWidths {
    float in = 1;   ///< Across the segment that ends at the point.
    float out = 1;  ///< Across the segment that starts there.
    bool corner = false;
};

QK_Vector2 Direction(QK_Vector2 from, QK_Vector2 to) {
    QK_Vector2 direction = to - from;
    const float length = direction.Mag();
    return length > kEpsilon ? direction / length : QK_Vector2(0, 0);
}

void SetWidth(M_Point& point, float width, int frame) {
    point.fWidth.SetValue(frame, width);
}

void WidenCurve(M_Mesh& mesh, int curveID, const SvgTransform& transform, int frame) {
    M_Curve& curve = *mesh.GetCurve(curveID);
    const int count = curve.GetNumPoints();
    if (count < 2)
        return;
    std::vector<PointWidths> widths(count);
    std::vector<QK_Vector2> positions(count);
    for (int position = 0; position < count; ++position)
        positions[position] = curve.GetPoint(position)->fPos;
    for (int position = 0; position < count; ++position) {
        const bool hasPrevious = curve.fClosed || position > 0;
        const bool hasNext = curve.fClosed || position < count - 1;
        const QK_Vector2 here = positions[position];
        const QK_Vector2 in = hasPrevious ? Direction(positions[(position + count - 1) % count], here) : QK_Vector2();
        const QK_Vector2 out = hasNext ? Direction(here, positions[(position + 1) % count]) : QK_Vector2();
        PointWidths& point = widths[position];
        point.in = transform.WidthAcross(hasPrevious ? in : out);
        point.out = transform.WidthAcross(hasNext ? out : in);
        point.corner = hasPrevious && hasNext && curve.GetCurvature(position, frame) < kCornerCurvature &&
                       std::fabs(point.in - point.out) > kSameWidth * (point.in + point.out) / 2;
        if (!point.corner)
            point.in = point.out = transform.WidthAcross(Direction(QK_Vector2(), in + out));
    }

    // Inserting after a position leaves those before it in place, so the corners are done from the last one back;
    // the first one's edge into it is the last segment, which is done first.
    const auto addNear = [&](int corner, int after, int towards, float width) {
        const QK_Vector2 at = positions[corner] + (positions[towards] - positions[corner]) * kCornerStep;
        const float curvature = curve.GetCurvature(corner, frame);
        mesh.AddPoint(at, curveID, after, frame);
        SetWidth(*mesh.GetPoint(mesh.GetNumPoints() - 1), width, frame);
        curve.SetCurvature(after + 1, curvature, frame);
    };
    if (widths[0].corner)
        addNear(0, count - 1, count - 1, widths[0].in);
    for (int position = count - 1; position >= 0; --position) {
        const PointWidths& point = widths[position];
        SetWidth(*curve.GetPoint(position), (point.in + point.out) / 2, frame);
        if (!point.corner)
            continue;
        addNear(position, position, (position + 1) % count, point.out);
        if (position > 0)
            addNear(position, position - 1, position - 1, point.in);
    }
}

}  // namespace

void WidenStrokesAcross(M_Mesh& mesh, int firstCurve, const SvgTransform& transform, int frame) {
    if (transform.IsConformal())
        return;
    for (int curveID = firstCurve; curveID < mesh.GetNumCurves(); ++curveID)
        WidenCurve(mesh, curveID, transform, frame);
}
