#pragma once

#include <vector>

#include "base/math/qk_vector2.h"

/// Gathers the edges of a shape, in pixels and in any order or direction, into the closed contours that OpenGL needs.
class OutlineContours {
public:
    using Contour = std::vector<QK_Vector2>;

    /// An edge that is not finite is dropped.
    void AddEdge(QK_Vector2 from, QK_Vector2 to);
    void Clear() { fRuns.clear(); }
    /// Hands over what was gathered. Runs that do not close, as where the viewer plane cut the shape, are strung
    /// together into one contour.
    std::vector<Contour> Take();

private:
    /// Moves a run that touches the end of `contour` onto it. False when there is none.
    bool Extend(Contour& contour);

    std::vector<Contour> fRuns;  ///< Each holds edges that came end to start.
};
