#include "gfx/draw/shape_curve.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "base/math/point_grid.h"

namespace {

/// Fewer curves than this after a break are searched one by one, which is quicker than placing their ends in a grid.
constexpr size_t kCurvesWorthAGrid = 64;

bool MeetsEitherEnd(const ShapeCurve& curve, const QK_Vector2& point) {
    return CurveEndsMeet(curve.points[0], point) || CurveEndsMeet(curve.points[3], point);
}

/// Finds the first curve from a place on that meets a point by looking only at the curves with an end near it. A text
/// in one shape has thousands of loops: a search of every curve after the end of each would take time that grows
/// with the square of their number, 25 seconds for a text of 5,000 lines.
class CurveFinder {
public:
    /// For the curves from `first` on, as they lie now.
    CurveFinder(std::vector<ShapeCurve>& curves, size_t first)
        : fCurves(curves), fEnds(std::sqrt(kEpsilon)), fCurveAt(curves.size()) {
        std::iota(fCurveAt.begin(), fCurveAt.end(), 0);
        fPlaceOf = fCurveAt;
        for (size_t place = first; place < curves.size(); ++place) {
            fEnds.Add(curves[place].points[0], static_cast<int>(place));
            fEnds.Add(curves[place].points[3], static_cast<int>(place));
        }
    }

    /// The curves' count when none meets it.
    size_t FirstMeeting(size_t first, const QK_Vector2& point) {
        size_t found = fCurves.size();
        fEnds.ForEachNear(point, [&](int curve) {
            const size_t place = fPlaceOf[static_cast<size_t>(curve)];
            if (place >= first && place < found && MeetsEitherEnd(fCurves[place], point))
                found = place;
        });
        return found;
    }

    /// Curves are only turned round once they have their place, so the ends in the grid stay those of the curves
    /// still to be placed.
    void Swap(size_t place, size_t other) {
        std::swap(fCurves[place], fCurves[other]);
        std::swap(fCurveAt[place], fCurveAt[other]);
        fPlaceOf[fCurveAt[place]] = place;
        fPlaceOf[fCurveAt[other]] = other;
    }

private:
    std::vector<ShapeCurve>& fCurves;
    PointGrid fEnds;               ///< Each curve by the place it had when the grid was made.
    std::vector<size_t> fCurveAt;  ///< At each place, the curve's place when the grid was made.
    std::vector<size_t> fPlaceOf;  ///< The other way round.
};

}  // namespace

bool CurveEndsMeet(const QK_Vector2& a, const QK_Vector2& b) {
    return (a - b).SquaredMag() < kEpsilon;
}

void ChainCurves(std::vector<ShapeCurve>& curves) {
    std::optional<CurveFinder> finder;
    for (size_t i = 1; i < curves.size(); ++i) {
        const QK_Vector2 end = curves[i - 1].points[3];
        size_t next = i;
        if (!MeetsEitherEnd(curves[i], end)) {
            if (!finder && curves.size() - i >= kCurvesWorthAGrid)
                finder.emplace(curves, i);
            const auto searchedOneByOne = [&] {
                const auto later = curves.begin() + static_cast<std::ptrdiff_t>(i + 1);
                const auto found = std::find_if(later, curves.end(),
                                                [&](const ShapeCurve& curve) { return MeetsEitherEnd(curve, end); });
                return static_cast<size_t>(found - curves.begin());
            };
            next = finder ? finder->FirstMeeting(i + 1, end) : searchedOneByOne();
        }
        if (next == curves.size())
            continue;
        ShapeCurve& following = curves[next];
        if (!CurveEndsMeet(following.points[0], end)) {
            following.points = Reversed(following.points);
            following.noiseCurve = Reversed(following.noiseCurve);
        }
        if (finder)
            finder->Swap(i, next);
        else
            std::swap(curves[i], curves[next]);
    }
}
