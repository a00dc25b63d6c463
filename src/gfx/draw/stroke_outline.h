#pragma once

#include <vector>

#include "base/math/qk_vector2.h"

/// How the ends of thick strokes are drawn.
struct QK_bezierOptions {
    bool startTangent = false;  ///< square the start to the curve itself, not to its first handle
    bool endTangent = false;    ///< square the end to the curve itself, not to its last handle
    bool startCap = false;      ///< a round cap at the start
    bool endCap = false;        ///< a round cap at the end
};

/// The parameter range that strokes a whole curve, end cap included.
constexpr float kWholeCurveStart = -1.0f;
constexpr float kWholeCurveEnd = 2.0f;

/// A cut across a stroke.
struct StrokeRib {
    QK_Vector2 left;
    QK_Vector2 right;
    float t = 0.0f;  ///< the curve parameter of the cut

    QK_Vector2 Center() const { return (left + right) * 0.5f; }
    float Radius() const { return (left - right).Mag() * 0.5f; }
};

/// What to stroke, in pixels.
struct StrokeShape {
    const QK_Vector2* points = nullptr;  ///< four control points
    float startWidth = 0.0f;             ///< a negative width counts as 0
    float endWidth = 0.0f;
    float t0 = kWholeCurveStart;
    float t1 = kWholeCurveEnd;
    QK_bezierOptions options;
    float tolerance = 1.0f;
    int maxSubdivision = 2;
    float backtrack = 0.0f;  ///< how far the rib at t = 0 moves back, to overlap the stroke before it
};

/// The outline of a tapered stroke as a run of ribs, which renderers fill as a polygon or send as a strip. The storage
/// is kept from one stroke to the next.
class StrokeOutline {
public:
    /// False, with no ribs, when no part of the curve lies in the parameter range.
    bool Build(const StrokeShape& shape);

    const std::vector<StrokeRib>& Ribs() const { return fRibs; }

    /// Whether a disc belongs on the first rib, and on the last.
    bool HasStartCap() const { return fStartCap; }
    bool HasEndCap() const { return fEndCap; }
    /// False for a curve without length: its ribs lie on one point, and only its caps show.
    bool HasBody() const { return fBody; }

private:
    std::vector<StrokeRib> fRibs;
    bool fStartCap = false;
    bool fEndCap = false;
    bool fBody = false;
};
