// The pen that draws outlines into a mesh.

#include "engine/outline/text_obj.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

#include "base/math/qk_math.h"
#include "engine/mesh/cleanup_pause.h"
#include "engine/mesh/m_mesh.h"
#include "engine/outline/cubic_fit.h"

namespace {

constexpr float kDefaultScale = 1.0f / 4096;
constexpr float kDefaultSimplifyAngle = 0.20943952f;  // 12 degrees.
constexpr int kLimitedSteps = 2;
constexpr float kLargestCoordinate = 1e9f;

using Run = std::span<const QK_Vector2>;

/// The points that stand for a run of cubic control points, without its end.
std::vector<QK_Vector2> InnerCubicPoints(QK_Vector2 start, Run run, int steps) {
    std::vector<QK_Vector2> points;
    if (run.size() == 2) {
        // The middle of the curve with one control point: a quarter of each end plus half of the
        // control point.
        points.push_back(((start + run[1]) / 2 + run[0]) / 2);
    } else if (run.size() == 3) {
        // Two steps give the parameters 1/3 and 2/3. The end is left to the caller.
        for (int step = 1; step <= steps; ++step)
            points.push_back(QK_Math::Bezier(static_cast<float>(step) / (steps + 1), start, run[0], run[1], run[2]));
    } else {
        // Longer runs are not evaluated: run[1], run[3] and so on stand as points themselves,
        // stopping before the last two entries.
        for (size_t i = 1; i + 2 < run.size(); i += 2)
            points.push_back(run[i]);
    }
    return points;
}

/// One point for each control point of a conic run.
std::vector<QK_Vector2> InnerConicPoints(QK_Vector2 start, Run run) {
    std::vector<QK_Vector2> points;
    for (size_t i = 0; i + 1 < run.size(); ++i) {
        const QK_Vector2 before = i == 0 ? start : run[i - 1];
        // For a lone control point this is the middle of its curve: start (0, 0), control (2, 4)
        // and end (4, 0) give ((1, 2) + (3, 2)) / 2 = (2, 2).
        points.push_back(((before + run[i]) / 2 + (run[i] + run[i + 1]) / 2) / 2);
    }
    return points;
}

void WalkContour(TextObj& pen, const FT_Outline& outline, int first, int last) {
    const auto pointAt = [&](int i) { return QK_Vector2(outline.points[i].x, outline.points[i].y); };
    const auto isOnOutline = [&](int i) { return (outline.tags[i] & FT_CURVE_TAG_ON) != 0; };
    // A contour may open with a control point. If its last point is on the outline, the walk
    // starts there, takes every point from `first` on and so ends where it began.
    const bool startsAtFirst = isOnOutline(first) || !isOnOutline(last);
    const QK_Vector2 start = pointAt(startsAtFirst ? first : last);
    pen.IterateMoveTo(start);

    std::vector<QK_Vector2> run;
    std::vector<char> tags;
    for (int i = startsAtFirst ? first + 1 : first; i <= last; ++i) {
        run.push_back(pointAt(i));
        tags.push_back(static_cast<char>(outline.tags[i]));
        // Control points gather until a point on the outline, or the contour's last point,
        // completes the run.
        if (!isOnOutline(i) && i < last)
            continue;
        // A contour that ends on a control point has no end point for its last run, so the start
        // serves as one.
        if (!isOnOutline(i) && (run.back() - start).Mag() > kEpsilon) {
            run.push_back(start);
            tags.push_back(FT_CURVE_TAG_ON);
        }
        if (run.size() == 1)
            pen.IterateLineTo(run[0]);
        else
            pen.IterateBezierTo(static_cast<int>(run.size()), run.data(), tags.data(),
                                tags[0] & FT_CURVE_TAG_CUBIC ? 2 : 1);
        run.clear();
        tags.clear();
    }
    pen.IterateCloseCurve();
}

}  // namespace

TextObj::TextObj(M_Mesh* mesh, int frame, float scale)
    : fMesh(mesh),
      fFrame(frame),
      fScale(scale > kEpsilon ? scale : kDefaultScale),
      fSimplifyAngle(kDefaultSimplifyAngle) {}

bool TextObj::IsImportFull() {
    fImportFull = fImportFull || fMesh->GetNumPoints() > kMostImportedPoints;
    return fImportFull;
}

float TextObj::Tame(float value) {
    // NaN is tested first because `clamp` would pass it through. Infinities end at 1e9, whose
    // square, 1e18, is well within a float.
    return std::isnan(value) ? 0 : std::clamp(value, -kLargestCoordinate, kLargestCoordinate);
}

void TextObj::AddPoint(QK_Vector2 point, bool append, bool corner) {
    // The pen remembers points in outline units, before scale and offset, because directions and
    // distances are worked out against the caller's coordinates. Only the mesh receives scaled
    // ones.
    fBeforeLastPoint = std::exchange(fLastPoint, point);
    const QK_Vector2 scaled = point * fScale + fOffset;
    const QK_Vector2 position(Tame(scaled.x), Tame(scaled.y));
    if (append)
        fMesh->AppendPoint(position, fFrame);
    else
        fMesh->AddLonePoint(position, fFrame);
    // The corner lies at the join, which is the point before the one just added, hence the index
    // two below the count.
    if (corner && fMesh->GetNumPoints() >= 2)
        fMesh->GetPoint(fMesh->GetNumPoints() - 2)->SetCurvature(PEAKED, fFrame);
}

void TextObj::IterateMoveTo(QK_Vector2 point) {
    // Closing comes first, since welding and simplifying may change the number of points, and the
    // count read below becomes the ID of this curve's first point.
    IterateCloseCurve();
    fAtCurveStart = true;
    fCurveStartPoint = fMesh->GetNumPoints();
    fCurveStart = point;
    AddPoint(point, false, false);
}

bool TextObj::BeginSegment(QK_Vector2 towards, float cornerCosine) {
    return BeginSegment(towards, Segment::Other, cornerCosine);
}

bool TextObj::BeginSegment(QK_Vector2 towards, Segment kind, float cornerCosine) {
    if (!IsCurveOpen())
        IterateMoveTo(fLastPoint);
    const QK_Vector2 direction = (towards - fLastPoint).Norm();
    // The first segment has no join before it. Its direction and kind are kept for
    // IterateCloseCurve, which tests the join between the last segment and this one.
    if (std::exchange(fAtCurveStart, false)) {
        fStartDir = direction;
        fFirstSegment = fLastSegment = kind;
        return false;
    }
    // Compares with the direction in which the previous segment arrived, so callers must set
    // fPrevDir after this call, not before. The default cosine of 0.999 makes a corner of any turn
    // beyond about 2.6 degrees.
    return IsLineMeetingCurve(std::exchange(fLastSegment, kind), kind) ||
           direction.Dot(fPrevDir) < (cornerCosine < 0 ? kDefaultCornerCosine : cornerCosine);
}

// The handles of a mesh's point lean between the directions on either side of it, so a line that leaves a curve
// smoothly would bow out: only a peaked point keeps it straight, as the file draws it.
bool TextObj::IsLineMeetingCurve(Segment before, Segment after) {
    return (before == Segment::Straight && after == Segment::Fitted) ||
           (before == Segment::Fitted && after == Segment::Straight);
}

void TextObj::StraightTo(QK_Vector2 point) {
    // A step this short has no usable direction and is dropped. The first segment is let through,
    // so that a path of no length still gets one.
    if (!fAtCurveStart && IsCurveOpen() && (point - fLastPoint).Mag() < kEpsilon)
        return;
    const bool corner = BeginSegment(point, Segment::Straight, -1);
    fPrevDir = (point - fLastPoint).Norm();
    AddPoint(point, true, corner);
}

void TextObj::IterateLineTo(QK_Vector2 point, bool smooth, float cornerCosine) {
    if (!fAtCurveStart && (point - fLastPoint).Mag() < kEpsilon)
        return;
    // BeginSegment must stay on the left of the "&&": it also opens a curve and records the
    // segment, which a smooth join needs as well.
    const bool corner = BeginSegment(point, cornerCosine) && !smooth;
    fPrevDir = (point - fLastPoint).Norm();
    AddPoint(point, true, corner);
}

void TextObj::IterateBezierTo(int count, const QK_Vector2* points, const char* tags, int steps) {
    if (count < 1)
        return;
    const Run run(points, count);
    bool corner = BeginSegment(run.front(), -1);
    // The curve arrives along the line from its last control point, or from the previous point
    // when there is none. This has to be read before AddPoint moves fLastPoint.
    fPrevDir = (run.back() - (count > 1 ? run[count - 2] : fLastPoint)).Norm();
    if (fLimitSubdivision)
        steps = std::min(steps, kLimitedSteps);
    std::vector<QK_Vector2> added =
        tags[0] & FT_CURVE_TAG_CUBIC ? InnerCubicPoints(fLastPoint, run, steps) : InnerConicPoints(fLastPoint, run);
    added.push_back(run.back());
    // The flag peaks the point before the one added, so only the first addition may carry it;
    // later ones would put peaks inside the curve.
    for (const QK_Vector2& point : added)
        AddPoint(point, true, std::exchange(corner, false));
}

void TextObj::CubicTo(QK_Vector2 control1, QK_Vector2 control2, QK_Vector2 end) {
    // Read before BeginSegment, which clears fAtCurveStart and may open a curve. The start is
    // copied because AddPoint overwrites fLastPoint.
    const bool wasAtStart = fAtCurveStart || !IsCurveOpen();
    const QK_Vector2 start = fLastPoint;
    // A control point on its end gives no direction; the cubic then sets off towards the other.
    const auto away = [](QK_Vector2 from, QK_Vector2 near, QK_Vector2 far) {
        return (near - from).Mag() > kEpsilon ? near : far;
    };
    // Aims at the first of control1, control2 and the end that is clear of the start.
    bool corner = BeginSegment(away(start, control1, away(start, control2, end)), Segment::Fitted, -1);
    CubicJoin join;
    // The fit is told of the point before the start only where the join is smooth. At a corner or
    // a first segment there is no earlier bend to continue.
    if (!wasAtStart && !corner)
        join.before = fBeforeLastPoint;
    join.interpretation = fMesh->CurveInterpretation();
    join.tolerance = fCurveTolerance;
    join.map = fCurveMap;
    join.mostPoints = fLimitSubdivision ? kLimitedSteps : join.mostPoints;
    fPrevDir = (end - away(end, control2, away(end, control1, start))).Norm();
    // The points are kept within reach of a float's squares, and so must the fit be.
    const auto tamed = [](QK_Vector2 point) { return QK_Vector2(Tame(point.x), Tame(point.y)); };
    const BezierControls cubic = {tamed(start), tamed(control1), tamed(control2), tamed(end)};
    for (const QK_Vector2& point : FitCubic(cubic, join)) {
        AddPoint(point, true, std::exchange(corner, false));
        // The set holds addresses, so these points must stay where they are in memory until
        // IterateEndCurve has looked them up.
        fFitted.insert(fMesh->GetPoint(fMesh->GetNumPoints() - 1));
    }
}

void TextObj::ConicTo(QK_Vector2 control, QK_Vector2 end) {
    // The same curve as a cubic.
    CubicTo(fLastPoint + (control - fLastPoint) * (2.0f / 3), end + (control - end) * (2.0f / 3), end);
}

bool TextObj::HasSegments() const {
    return IsCurveOpen() && fCurveStartPoint < fMesh->GetNumPoints();
}

bool TextObj::IsBackAtCurveStart() const {
    return (fLastPoint - fCurveStart).Mag() <= kEpsilon;
}

int TextObj::IterateCloseCurve(float cornerCosine) {
    if (HasSegments()) {
        // A file's path closes with a line of its own; a glyph's as the glyph's other lines do.
        const bool isFilePath = fFirstSegment != Segment::Other || fLastSegment != Segment::Other;
        if (!IsBackAtCurveStart() && isFilePath)
            StraightTo(fCurveStart);
        else if (!IsBackAtCurveStart())
            IterateLineTo(fCurveStart);
        // The last point now lies on the start, and welding makes the two one point, which
        // fCurveStartPoint still names below.
        fMesh->WeldPoints(fMesh->GetNumPoints() - 1, fCurveStartPoint, fFrame);
        // The closing join follows the same rule as the others, with the last segment before it
        // and the first after it. In a square the two directions have a cosine of 0, below 0.999,
        // so the start is peaked.
        if (IsLineMeetingCurve(fLastSegment, fFirstSegment) ||
            fStartDir.Dot(fPrevDir) < (cornerCosine < 0 ? kDefaultCornerCosine : cornerCosine))
            fMesh->GetPoint(fCurveStartPoint)->SetCurvature(PEAKED, fFrame);
    }
    return IterateEndCurve();
}

int TextObj::IterateEndCurve() {
    // The newest curve has the highest index. HasSegments reads fCurveStartPoint, so it must be
    // asked before that is reset.
    const int curveID = HasSegments() ? fMesh->GetNumCurves() - 1 : -1;
    fCurveStartPoint = -1;
    // A gently bending run of a cubic's points would go, and with it the bends: the hills of a landscape came out
    // flat. A cubic's points go only while the curve stays as near them as the fit kept it, as the points of the many
    // tiny cubics of a traced outline may.
    if (curveID >= 0) {
        const float det = std::fabs(fCurveMap.a * fCurveMap.d - fCurveMap.b * fCurveMap.c);
        // The tolerance is in the units of the map. Dividing by the map's mean enlargement takes
        // it back to outline units, and fScale on to the mesh's: 0.2 under a map that doubles
        // lengths, with a scale of 0.01, gives 0.001. The lower bound prevents a division by zero
        // when the map flattens everything.
        const float reach = fCurveTolerance * fScale / std::max(std::sqrt(det), kEpsilon);
        // Points that came from lines or glyphs get a practically unlimited reach, which leaves
        // the decision to the angle.
        fMesh->SimplifyCurveWithin(curveID, fSimplifyAngle, [&](const M_Point& point) {
            return fFitted.contains(&point) ? reach : std::numeric_limits<float>::max();
        });
    }
    // Addresses kept beyond their curve could match unrelated points created later.
    fFitted.clear();
    return curveID;
}

void TextObj::Iterate(const FT_Outline_* outline) {
    constexpr int kFewestContourPoints = 3;
    const CleanupPause pause(*fMesh);
    int first = 0;
    for (int contour = 0; contour < outline->n_contours; ++contour) {
        // FreeType stores the index of each contour's last point, so the next contour starts one
        // after it, even when this one is too small to draw.
        const int last = outline->contours[contour];
        if (last - first + 1 >= kFewestContourPoints)
            WalkContour(*this, *outline, first, last);
        first = last + 1;
    }
}

void TextObj::PaintShape(M_Shape& shape, int firstCurve, int lastCurve, const OutlinePaint& paint) const {
    shape.fHasFill = paint.fill;
    shape.fHasOutline = paint.stroke;
    shape.fMyStyle.fFillCol.SetValue(fFrame, paint.fillColor);
    shape.fMyStyle.fLineCol.SetValue(fFrame, paint.lineColor);
    // Stored as a fraction of the document's height: 10 pixels in a height of 500 become 0.02. A
    // height below 1 counts as 1.
    shape.fMyStyle.fLineWidth = Tame(paint.lineWidth) / std::max(fDocHeight, 1);

    // Clamping lets a caller pass -1 for a missing curve: the range -1 to -1 becomes 0 to -1, and
    // the loops below do nothing.
    const int first = std::max(firstCurve, 0);
    const int last = std::min(lastCurve, fMesh->GetNumCurves() - 1);
    // Reading a document works the dead ends out again from the curves, so the drawing must not change when it is
    // saved and reopened.
    int firstPoint = fMesh->GetNumPoints();
    for (int curveID = first; curveID <= last; ++curveID) {
        const M_Curve& curve = *fMesh->GetCurve(curveID);
        for (int position = 0; position < curve.GetNumPoints(); ++position)
            firstPoint = std::min(firstPoint, curve.GetPointID(position));
    }
    // Must run before the edges are collected, because they copy their dead-end flag from its
    // result. It starts at the lowest point ID that the shape's curves use.
    fMesh->EvaluateDeadEnds(false, firstPoint);

    std::vector<ShapeEdge> edges;
    for (int curveID = first; curveID <= last; ++curveID) {
        const M_Curve& curve = *fMesh->GetCurve(curveID);
        // The whole curve is skipped, outline included, so a two-point line shows only in a shape
        // without a fill.
        if (paint.fill && curve.GetNumPoints() < 3)
            continue;
        for (int segment = 0; segment < curve.GetNumSegments(); ++segment)
            edges.push_back({curveID, segment, curve.IsSegmentDeadEnd(segment) ? ShapeEdge::kDeadEnd : uint8_t(0)});
    }
    shape.AddEdges(edges);
}

int TextObj::CreateShape(int firstCurve, int lastCurve, bool fill, bool stroke, rgb_color fillColor,
                         rgb_color lineColor, float lineWidth) {
    auto shape = std::make_unique<M_Shape>(fFrame);
    PaintShape(*shape, firstCurve, lastCurve, {fill, stroke, fillColor, lineColor, lineWidth});
    // The move leaves `shape` empty, so it must be painted before this. The new shape is the last,
    // which gives the index returned.
    fMesh->AddShape(std::move(shape));
    return fMesh->GetNumShapes() - 1;
}
