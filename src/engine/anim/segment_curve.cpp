/*
 * Turns a frame, its fraction of the segment and the interpolation setting into the value of one
 * component. ValueAt works out the doubly eased value up front, but runs the spline through the
 * neighbours only in the modes that need it, so UsesNeighbourKeys has to name those same modes.
 */
#include "engine/anim/segment_curve.h"

#include "base/math/qk_math.h"
#include "engine/anim/anim_channel.h"

namespace {

QK_Vector2 Handle(float length, float angle) {
    QK_Vector2 handle(length, 0);
    handle.Rotate(angle);
    return handle;
}

float BezierValue(const SegmentCurve& curve, float frame, const InterpSetting& interp, int dimension) {
    const float span = curve.fTo.x - curve.fFrom.x;
    const QK_Vector2 leaving = Handle(interp.BezierOutPercentage(dimension) * span, interp.BezierOutAngle(dimension));
    // The negative length makes this handle point back from the end key. Both lengths are shares
    // of the frame span: 0.25 of 20 frames gives 5, before the turn by the angle.
    const QK_Vector2 arriving = Handle(-interp.BezierInPercentage(dimension) * span, interp.BezierInAngle(dimension));
    return QK_Math::SplineInterp(frame, curve.fFrom, curve.fFrom + leaving, curve.fTo + arriving, curve.fTo);
}

}  // namespace

bool UsesNeighbourKeys(int mode) {
    return mode == INTERP_SMOOTH || mode == INTERP_NOISY || mode == INTERP_EASE_IN || mode == INTERP_EASE_OUT;
}

float SegmentCurve::ValueAt(float frame, float fraction, const InterpSetting& interp, int dimension) const {
    const auto along = [&](float percent) { return QK_Math::Lerp(percent, fFrom.y, fTo.y); };
    const auto smooth = [&] { return QK_Math::SplineInterp4(frame, fBefore, fFrom, fTo, fAfter); };
    const float easedFraction = QK_Math::Slerp(fraction, 0, 1);
    const float eased = QK_Math::Slerp(easedFraction, fFrom.y, fTo.y);

    switch (interp.interpMode) {
        case INTERP_SMOOTH:
        case INTERP_NOISY: return smooth();
        case INTERP_EASE: return eased;
        case INTERP_STEP: return fFrom.y;
        // The weight moves from the first curve to the second: an ease-in leaves its key eased and
        // arrives smooth, an ease-out the reverse.
        case INTERP_EASE_IN: return QK_Math::Lerp(easedFraction, eased, smooth());
        case INTERP_EASE_OUT: return QK_Math::Lerp(easedFraction, smooth(), eased);
        case INTERP_BEZIER: return BezierValue(*this, frame, interp, dimension);
        case INTERP_BOUNCE: return along(AnimChannel::BouncePercent(fraction, RoundToInt(interp.val1), interp.val2));
        case INTERP_ELASTIC: return along(AnimChannel::ElasticPercent(fraction, RoundToInt(interp.val1), interp.val2));
        default: return along(fraction);
    }
}
