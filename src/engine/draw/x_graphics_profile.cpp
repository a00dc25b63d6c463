// Strokes and edges that follow a profile.

#include <algorithm>

#include "base/util/scope_guard.h"
#include "engine/draw/brush_stamper.h"
#include "engine/draw/profile_path.h"
#include "engine/draw/x_graphics.h"

namespace {

constexpr int kMostSegments = 256;
constexpr int kMostExactSegments = 2048;  // With the external rasterizer.
/// How far along the path the direction of a thick stroke is taken from.
constexpr float kLookAhead = 0.001f;
/// The step of a brush until a stamp's width gives a better one, as a fraction of the stroke.
constexpr float kFirstBrushStep = 1.0f / 64;

// The comparison is negated so that NaN counts as empty too. A reversed range does not, because
// only the size of the difference matters.
bool IsEmptyRange(float start, float end) {
    return !(std::fabs(end - start) >= kEpsilon) || !std::isfinite(end - start);
}

/// Sample `index` of a stroke cut into `count` segments.
struct Sample {
    Sample(const ProfilePath& stroke, float start, float end, int index, int count)
        : fraction(StepParameter(index, count)), position(index == count ? end : QK_Math::Lerp(fraction, start, end)) {
        // Past the end of a closed path the stroke goes on into its first segment.
        const float onPath = position > 1 ? (end - start) / static_cast<float>(count) : position;
        point = stroke.PathPoint(onPath) + stroke.DisplacementAt(position);
    }

    // Has to stay declared before position, whose initializer reads it, since members are
    // initialised in the order of their declaration.
    float fraction;  ///< Of the stroke.
    float position;  ///< On the path.
    QK_Vector2 point;
};

/// At the end of the path it looks back, since ahead there may be nothing.
QK_Vector2 DirectionAt(const ProfilePath& stroke, const Sample& sample) {
    // At 0.5 the direction runs from the sample to 0.501. Beyond about 0.999 the samples share one
    // direction, that from 0.999 to 1.
    if (sample.position + kLookAhead <= 1)
        return (stroke.PointAt(sample.position + kLookAhead) - sample.point).Norm();
    return (stroke.PointAt(1) - stroke.PointAt(1 - kLookAhead)).Norm();
}

struct OutlinePoint {
    QK_Vector2 point;
    float fraction;
};

}  // namespace

// Measures a diagonal through the origin of the drawing, not the stroke itself, so the place of
// the stroke and its profile's shape are not followed. With a Length() of 10 and a range from 0 to
// 0.5, the diagonal runs from -3.535 to 3.535 on both axes, which is about 10 drawing units. A
// reversed range gives the same result, and the subtraction is done in double so that far-off
// pixels cannot overflow an int.
float XGraphics::PixelLength(const ProfilePath& stroke, float start, float end) const {
    const float diagonal = 0.707f * (end - start) * stroke.Length();
    QK_Point from;
    QK_Point to;
    WorldToScreen({-diagonal, -diagonal}, from);
    WorldToScreen({diagonal, diagonal}, to);
    return static_cast<float>(std::hypot(static_cast<double>(to.x) - from.x, static_cast<double>(to.y) - from.y));
}

float XGraphics::ComputeProfileCurveLength(M_Curve* path, M_Curve* profile, int repetitions, float start,
                                           float end) const {
    return PixelLength({path, profile, repetitions}, start, end);
}

// The result is even and at least 2. A length of 75 with a tolerance of 2 wants 37 segments and
// gets 38. Both upper limits are even, so rounding up cannot exceed them.
int XGraphics::SegmentCount(const ProfilePath& stroke, float start, float end) const {
    const int wanted = TruncateToInt(PixelLength(stroke, start, end) / fBezierTolerance);
    const int count = std::clamp(wanted, 2, fExternalRaster ? kMostExactSegments : kMostSegments);
    return count + count % 2;
}

// Gives no points for an empty range, and otherwise one more than there are segments, so at least
// three. Callers test for the empty list or loop from index 1.
XGraphics::Polyline XGraphics::Flatten(const ProfilePath& stroke, float start, float end) const {
    Polyline points;
    if (IsEmptyRange(start, end))
        return points;
    const int count = SegmentCount(stroke, start, end);
    for (int index = 0; index <= count; ++index)
        points.push_back(Sample(stroke, start, end, index, count).point);
    return points;
}

void XGraphics::DrawBezierWithProfile(M_Curve* path, M_Curve* profile, int repetitions, float start, float end) {
    const Polyline points = Flatten({path, profile, repetitions}, start, end);
    for (size_t i = 1; i < points.size(); ++i)
        DrawLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
}

void XGraphics::AddBezierWithProfile(M_Curve* path, M_Curve* profile, int repetitions, float start, float end) {
    // Putting the smaller end first makes the edge run forwards along the path, whichever way the
    // range was given.
    Polyline points = Flatten({path, profile, repetitions}, std::min(start, end), std::max(start, end));
    if (points.empty() || !fCollectingCurves)
        return AddPolyline(points);
    // Chaining looks only at the ends.
    const BezierCurve ends = {points.front(), points.front(), points.back(), points.back()};
    // The tag is the size before the edge is added, and so its index: 0 for the first edge, 1 for
    // the next. Swapping these two lines would make each tag point one too far.
    fCurves.push_back({ends, fNoiseCurve, static_cast<int>(fProfileEdges.size())});
    fProfileEdges.push_back(std::move(points));
}

void XGraphics::DrawBezierThickWithProfile(M_Curve* path, M_Curve* profile, int repetitions, float start, float end,
                                           float startWidth, float endWidth, float low, float high) {
    // Unlike std::clamp, this stays defined when low is above high, and high then wins. A range
    // wholly outside the limits collapses to a single value and is dropped as empty.
    start = std::min(std::max(start, low), high);
    end = std::min(std::max(end, low), high);
    if (IsEmptyRange(start, end))
        return;

    // Out along the left side, and back along the right.
    const ProfilePath stroke(path, profile, repetitions);
    const int count = SegmentCount(stroke, start, end);
    // With 2 segments there are 6 points: the left side fills 0, 1 and 2, and the right side fills
    // 5, 4 and 3. Neighbours in the list are therefore neighbours on the outline.
    std::vector<OutlinePoint> outline(2 * count + 2);
    for (int index = 0; index <= count; ++index) {
        const Sample sample(stroke, start, end, index, count);
        const float halfWidth = QK_Math::Slerp(sample.fraction, startWidth, endWidth) / 2;
        const QK_Vector2 toSide = DirectionAt(stroke, sample).GetOrthogonal() * halfWidth;
        outline[index] = {sample.point + toSide, sample.fraction};
        outline.rbegin()[index] = {sample.point - toSide, sample.fraction};
    }
    // Exact coverage would show a seam against the stroke before this one.
    if (fExternalRaster) {
        // The front and the back of the list are the two sides of the stroke's start, so this
        // begins the stroke one segment earlier. A front at (10, 0) followed by (12, 0) moves to
        // (8, 0).
        outline.front().point += outline.front().point - outline[1].point;
        outline.back().point += outline.back().point - outline.rbegin()[1].point;
    }

    // The old setting is captured before the next line changes it, and is put back when the
    // function is left.
    const ScopeGuard restore([this, wasOn = OpenGLTesselation()] { EnableOpenGLTesselation(wasOn); });
    EnableOpenGLTesselation(true);
    BeginShape();
    for (size_t i = 0; i < outline.size(); ++i) {
        // The index wraps round, so the last edge joins the right side to the left at the start
        // and closes the outline.
        const OutlinePoint& next = outline[(i + 1) % outline.size()];
        AddLine(outline[i].point, next.point, outline[i].fraction, next.fraction);
    }
    EndShape();
}

void XGraphics::BrushBezierWithProfile(M_Curve* path, M_Curve* profile, int repetitions, float start, float end,
                                       float startWidth, float endWidth, bool followPath, float angleJitter,
                                       float spacing, bool randomFrames, float tMin, float tMax) {
    if (IsEmptyRange(start, end))
        return;
    const ProfilePath stroke(path, profile, repetitions);
    // The lower bound keeps the division by this length, further down, from meeting zero.
    const float pixelLength = std::max(PixelLength(stroke, start, end), 1.0f);
    const double range = static_cast<double>(end) - start;
    // Gives no value where the point cannot be projected. The displacement depends on the fraction
    // of the stroke, not on the position along the path.
    const auto pixelAt = [&](double position) -> std::optional<QK_Vector2> {
        const QK_Vector2 point = stroke.PointAt(static_cast<float>(position));
        const std::optional<QK_Vector2> pixel = Project(point.x, point.y);
        return pixel ? Displaced(*pixel, static_cast<float>((position - start) / range)) : pixel;
    };

    BrushStamper stamper(*this, {startWidth, endWidth, followPath, angleJitter, spacing, randomFrames});
    std::optional<QK_Vector2> previous;
    double step = range * kFirstBrushStep;
    // The range must run upwards, as a start above the end draws nothing. A position without a
    // pixel is passed over with the latest step, which is 1/64 of the range until a first stamp
    // has been placed.
    for (double position = start; position < end; position += step) {
        const std::optional<QK_Vector2> center = pixelAt(position);
        if (!center)
            continue;
        // The first stamp looks one step ahead instead. If that place has no pixel, the direction
        // is zero.
        const QK_Vector2 direction =
            previous ? *center - *previous : pixelAt(position + step).value_or(*center) - *center;
        const float width = stamper.WidthAt(static_cast<float>((position - start) / range));
        // The lower bound keeps the loop moving and limits the number of stamps, even where the
        // half pitch is tiny.
        step = std::max<double>(range / fBezierMaxSubdivision, stamper.HalfPitch(width) / pixelLength);
        GrowBBox(*center, width);
        // The limits are compared with the position on the path, whereas the width follows the
        // fraction of the stroke. In a range from 0.5 to 1, the stamp at 0.75 is tested as 0.75
        // but has the width of the halfway point.
        stamper.Stamp(*center, direction, width, tMin <= position && position <= tMax);
        previous = center;
    }
}
