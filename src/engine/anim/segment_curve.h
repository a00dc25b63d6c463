#pragma once

#include "base/math/qk_vector2.h"

struct InterpSetting;

/// The path of one component of a value from a key to the next. Points are (frame, value).
struct SegmentCurve {
    QK_Vector2 fBefore;  ///< With fAfter, the neighbours that shape a smooth curve.
    QK_Vector2 fFrom;
    QK_Vector2 fTo;
    QK_Vector2 fAfter;

    /// The value at `frame`, which is `fraction` of the way along, before any noise. `dimension` picks the handles.
    float ValueAt(float frame, float fraction, const InterpSetting& interp, int dimension) const;
};

/// Whether a mode's curve depends on SegmentCurve::fBefore and fAfter.
bool UsesNeighbourKeys(int mode);
