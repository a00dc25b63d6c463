// Which points of a cubic Bezier segment a curve of the mesh must pass through to follow it.
//
// A mesh's curve has no free handles: each of its points reaches out along a tangent blended from its neighbours,
// by its curvature times the chord. So a curve through a cubic's end points alone, or through its middle too, can
// miss it widely: an S-shaped cubic whose middle lies on its chord came out as a straight line. The fit draws the
// curve as the mesh will and adds points until it stays near.

#include "engine/outline/cubic_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "base/math/qk_math.h"

namespace {

constexpr int kSamples = 16;          ///< On each part, of both the cubic and the curve.
constexpr float kResolution = 1e-5f;  ///< Of a float, with room for the sums that the drawing takes.

/// A stretch of the cubic between two of its parameters.
struct Part {
    float from, to;
};

QK_Vector2 At(const BezierControls& cubic, float t) {
    return QK_Math::BezierPoint(t, cubic.data());
}

/// A line sampled at even steps of its parameter, with what the distance to each of its segments takes.
struct SampledLine {
    std::array<QK_Vector2, kSamples + 1> points;
    std::array<QK_Vector2, kSamples> along;  ///< Each segment, from its start to its end.
    std::array<float, kSamples> squaredLength;

    explicit SampledLine(const BezierControls& controls) {
        for (int i = 0; i <= kSamples; ++i)
            points[i] = At(controls, static_cast<float>(i) / kSamples);
        for (int i = 0; i < kSamples; ++i) {
            along[i] = points[i + 1] - points[i];
            squaredLength[i] = along[i].Dot(along[i]);
        }
    }

    float SquaredDistance(QK_Vector2 point, size_t segment) const {
        const QK_Vector2& a = points[segment];
        const float length = squaredLength[segment];
        const float t = length > 0 ? std::clamp((point - a).Dot(along[segment]) / length, 0.0f, 1.0f) : 0;
        return (point - (a + along[segment] * t)).SquaredMag();
    }
};

/// The farthest that either sampled line comes from the other, or `atLeast` where that is farther. Both lines have
/// their samples at the same steps, so a point's nearest segments are most often those beside its own step, and the
/// lines part most in their middle, where the measure begins. Once a segment comes within the farthest so far, the
/// point cannot make it farther, and its other segments need not be measured. Distances are compared squared and
/// rooted only when a nearer segment is found: the root keeps their order, so the result is that of rooting each.
float Separation(const SampledLine& a, const SampledLine& b, float atLeast = 0) {
    const auto farthest = [](const SampledLine& from, const SampledLine& to, float worst) {
        constexpr size_t kPoints = kSamples + 1;
        constexpr size_t kSegments = kSamples;
        for (size_t k = 0; k < kPoints; ++k) {
            const size_t step = (kPoints / 2 + k) % kPoints;
            const size_t first = std::max<size_t>(std::min(step, kSegments), 1) - 1;
            float nearestSquared = std::numeric_limits<float>::infinity();
            float nearest = std::numeric_limits<float>::max();
            for (size_t i = 0; i < kSegments && nearest > worst; ++i) {
                const size_t segment = first + i < kSegments ? first + i : first + i - kSegments;
                const float squared = to.SquaredDistance(from.points[step], segment);
                if (squared < nearestSquared) {
                    nearestSquared = squared;
                    nearest = std::min(nearest, std::sqrt(squared));
                }
            }
            worst = std::max(worst, nearest);
        }
        return worst;
    };
    return farthest(b, a, farthest(a, b, atLeast));
}

/// The direction in which the cubic arrives at its end.
QK_Vector2 EndTangent(const BezierControls& cubic) {
    for (int control = 2; control >= 0; --control) {
        if ((cubic[3] - cubic[control]).Mag() > kEpsilon)
            return (cubic[3] - cubic[control]).Norm();
    }
    return {};
}

class Fit {
public:
    Fit(const BezierControls& cubic, const CubicJoin& join) : fCubic(cubic), fJoin(join) {
        constexpr float kFlattest = 1e-6f;  // A map that squashes the plane to a line or a point keeps nothing to fit.
        const LinearMap& map =
            std::fabs(join.map.a * join.map.d - join.map.b * join.map.c) > kFlattest ? join.map : LinearMap();
        std::ranges::transform(cubic, fMapped.begin(), map);
        if (join.before)
            fBefore = map(*join.before);
    }

    std::vector<QK_Vector2> Points() {
        if (!std::ranges::all_of(fMapped, [](QK_Vector2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }))
            return {fCubic[3]};
        // Far from the origin a float cannot tell points a tolerance apart, and no number of points would do.
        float largest = 0;
        for (const QK_Vector2& control : fMapped)
            largest = std::max({largest, std::fabs(control.x), std::fabs(control.y)});
        const float tolerance = std::max(fJoin.tolerance, largest * kResolution);

        std::vector<float> parameters = {0, 1};
        std::vector<float> strays = {Stray(parameters, 0)};
        while (static_cast<int>(parameters.size()) - 2 < fJoin.mostPoints) {
            const auto worst = std::ranges::max_element(strays);
            if (!(*worst > tolerance))
                break;
            const auto part = worst - strays.begin();
            parameters.insert(parameters.begin() + part + 1, (parameters[part] + parameters[part + 1]) / 2);
            // A point moves the tangents of its neighbours, and so the parts beside them too.
            strays.insert(strays.begin() + part + 1, 0);
            const auto first = std::max<ptrdiff_t>(part - 1, 0);
            const auto last = std::min<ptrdiff_t>(part + 2, std::ssize(strays) - 1);
            for (auto each = first; each <= last; ++each)
                strays[each] = Stray(parameters, static_cast<int>(each));
        }
        std::vector<QK_Vector2> points;
        for (size_t i = 1; i < parameters.size(); ++i)
            points.push_back(At(fCubic, parameters[i]));
        return points;
    }

private:
    /// How far the curve strays from the cubic over one part, the worse of a smooth end and a corner there.
    float Stray(const std::vector<float>& parameters, int part) const {
        const int last = static_cast<int>(parameters.size()) - 1;
        const auto pointAt = [&](int i) { return At(fMapped, parameters[i]); };
        const float from = parameters[part];
        const float to = parameters[part + 1];
        const SampledLine cubic(Piece(from, to));

        CurveSegmentEnd start = {pointAt(part), pointAt(part), SMOOTH, false};
        if (part > 0)
            start.beyond = pointAt(part - 1);
        else if (fBefore)
            start.beyond = *fBefore;
        else
            start.curvature = PEAKED;

        float worst = 0;
        for (const bool cornerAfter : {false, true}) {
            CurveSegmentEnd end = {pointAt(part + 1), {}, SMOOTH, false};
            if (part + 1 < last)
                end.beyond = pointAt(part + 2);
            else if (cornerAfter)
                end.curvature = PEAKED;
            else
                end.beyond = end.position + EndTangent(fMapped) * (end.position - start.position).Mag();
            const BezierControls drawn = CurveSegmentControls(start, end, fJoin.interpretation, true);
            worst = Separation(SampledLine(drawn), cubic, worst);
            if (part + 1 < last)
                break;
        }
        return worst;
    }

    /// The part of the mapped cubic between two parameters, as a cubic of its own.
    BezierControls Piece(float from, float to) const {
        const auto derivative = [&](float t) {
            const float u = 1 - t;
            return (fMapped[1] - fMapped[0]) * (3 * u * u) + (fMapped[2] - fMapped[1]) * (6 * u * t) +
                   (fMapped[3] - fMapped[2]) * (3 * t * t);
        };
        const float span = (to - from) / 3;
        const QK_Vector2 start = At(fMapped, from);
        const QK_Vector2 end = At(fMapped, to);
        return {start, start + derivative(from) * span, end - derivative(to) * span, end};
    }

    const BezierControls& fCubic;
    const CubicJoin& fJoin;
    BezierControls fMapped;  ///< The cubic as it will be drawn, where the fit is judged.
    std::optional<QK_Vector2> fBefore;
};

}  // namespace

std::vector<QK_Vector2> FitCubic(const BezierControls& cubic, const CubicJoin& join) {
    return Fit(cubic, join).Points();
}
