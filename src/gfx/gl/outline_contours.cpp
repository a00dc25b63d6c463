/*
 * Chains loose edges into runs, then joins the runs into contours. AddEdge only looks at the end
 * of the latest run, so edges that arrive in order cost little. Take does the searching, in either
 * direction, and leaves the object empty for the next shape.
 */
#include "gfx/gl/outline_contours.h"

#include <algorithm>

namespace {

// In pixels. Ends that were computed apart, as those of neighbouring curves are, may differ by rounding.
constexpr float kSamePoint = 0.01f;
constexpr float kTouching = 0.5f;

bool Within(float distance, QK_Vector2 a, QK_Vector2 b) {
    return (a - b).SquaredMag() < distance * distance;
}

bool IsClosed(const OutlineContours::Contour& contour, float tolerance) {
    // A closed triangle has four points, its first one repeated at the end.
    return contour.size() > 3 && Within(tolerance, contour.front(), contour.back());
}

}  // namespace

void OutlineContours::AddEdge(QK_Vector2 from, QK_Vector2 to) {
    if (!from.IsFinite() || !to.IsFinite())
        return;
    if (fRuns.empty() || !Within(kSamePoint, fRuns.back().back(), from))
        fRuns.push_back({from});
    fRuns.back().push_back(to);
}

bool OutlineContours::Extend(Contour& contour) {
    for (auto run = fRuns.begin(); run != fRuns.end(); ++run) {
        if (!Within(kTouching, contour.back(), run->front())) {
            if (!Within(kTouching, contour.back(), run->back()))
                continue;
            std::reverse(run->begin(), run->end());
        }
        // The run's first point is skipped, as the contour already ends there.
        contour.insert(contour.end(), run->begin() + 1, run->end());
        fRuns.erase(run);
        return true;
    }
    return false;
}

std::vector<OutlineContours::Contour> OutlineContours::Take() {
    std::vector<Contour> contours;
    Contour leftovers;
    while (!fRuns.empty()) {
        Contour contour = std::move(fRuns.front());
        fRuns.erase(fRuns.begin());
        // Closing is strict here, so that a short run can still fill a gap under half a pixel;
        // only when nothing more fits does the looser distance decide.
        while (!IsClosed(contour, kSamePoint) && Extend(contour)) {
        }
        if (IsClosed(contour, kTouching))
            contours.push_back(std::move(contour));
        else
            leftovers.insert(leftovers.end(), contour.begin(), contour.end());
    }
    if (!leftovers.empty())
        contours.push_back(std::move(leftovers));
    return contours;
}
