/*
 * Follows a square patch of pixels from frame to frame by comparing it with the windows around the
 * point's last position, and writes each match it accepts into the animation channel.
 * BeginTracking sets the state from the channel; TrackPoint must then be called frame by frame,
 * since each step builds on the position, velocity and patch that the one before left. A step that
 * is implausible or ends outside the picture marks the point as lost, which stops tracking until
 * BeginTracking is called again.
 */
#include "engine/layer/image/tracking_point.h"

#include <algorithm>

#include "gfx/image/pixel_loops.h"

namespace {

/// The difference of windows that have no pixels in common: poor, so that the outside draws no point to it.
constexpr float kNoOverlapError = 20;
constexpr int kLargestRadius = 511;
/// Keeps sums of positions and radii far from overflowing.
constexpr int kFarthestPixel = 1 << 24;

/// A candidate straight behind the point's last step has its error raised by this share.
constexpr float kTurningPenalty = 0.5f;
constexpr float kMostAcceleration = 5;
constexpr float kLongestStepBack = 10;  // Pixels.

// A point that leaves the picture goes on for this long, at its mean speed over its last few frames.
constexpr int kDriftFrames = 1000;
constexpr int kSpeedFrames = 4;

QK_Vector2 ToVector(QK_Point point) {
    return {float(point.x), float(point.y)};
}

QK_Point Limited(QK_Point point) {
    return {std::clamp(point.x, -kFarthestPixel, kFarthestPixel), std::clamp(point.y, -kFarthestPixel, kFarthestPixel)};
}

QK_Rect SquareAround(QK_Point center, int radius) {
    return {center.x - radius, center.y - radius, center.x + radius, center.y + radius};
}

int FrameAfter(int frame, int later) {
    return SaturateToInt(int64_t{frame} + later);
}

}  // namespace

TrackingPoint::TrackingPoint(int startFrame)
    : fLastFrame(FrameAfter(startFrame, kEndlessFrames)), fStartFrame(startFrame) {
    fAnimPos.StartAt(startFrame, {});
    fAnimPos.SetCurFrame(startFrame);
}

void TrackingPoint::SetName(const char* name) {
    fName = QK_String(name);
    fName.Trim('"');
}

void TrackingPoint::BeginTracking(int frame, const QK_image*) {
    fTracking = true;
    fLost = false;
    fLastTrackedFrame = frame;
    fLastUpdateFrame = frame;
    fVelocity = {};
    fMatchError = -1;

    fAnimPos.AddKey(frame);
    fAnimPos.SetKeyInterp(frame, INTERP_LINEAR, -1, -1);
    fStartPoint.Set(RoundToInt(fAnimPos.value.x), RoundToInt(fAnimPos.value.y));
    fCurrentPoint = fStartPoint;
    fLastPoint = fStartPoint;

    // The index stays the same while keys are deleted, as later ones move down to it. With linear
    // keys at 10 and 30 and others at 11 and 12, beginning at 10 deletes 11 and 12.
    const int next = fAnimPos.GetClosestKeyID(frame) + 1;
    while (next < fAnimPos.CountKeys() && fAnimPos.GetKeyInterpModeByID(next) != INTERP_LINEAR)
        fAnimPos.DeleteKeyByID(next);
}

bool TrackingPoint::WillTrackFrame(int frame) const {
    return fTracking && !fLost && frame == int64_t{fLastTrackedFrame} + 1 && frame <= fLastFrame;
}

void TrackingPoint::TrackPoint(int frame, const QK_image* current, const QK_image* previous) {
    if (!WillTrackFrame(frame) || !HasPixels32(current) || !HasPixels32(previous))
        return;
    fCurrentPoint = Limited(fCurrentPoint);
    fLastPoint = Limited(fLastPoint);

    Match match;
    // A key already set here wins over the search, and so does a frame between two keyed ones:
    // with keys at 6 and 8, frame 7 takes the channel's value.
    if (fAnimPos.HasKey(frame) || (fAnimPos.HasKey(frame - 1) && fAnimPos.HasKey(FrameAfter(frame, 1)))) {
        const QK_Vector2 keyed = fAnimPos.GetValue(frame);
        match = {Limited({TruncateToInt(keyed.x), TruncateToInt(keyed.y)}), 0};
    } else {
        match = Search(current, previous);
        fLost = !IsPlausible(match.fPosition);
        if (fLost)
            return;
        fAnimPos.SetValue(frame, ToVector(match.fPosition));
    }

    // Taken before fCurrentPoint moves on, as it is the difference from the old position.
    fVelocity = ToVector(match.fPosition - fCurrentPoint);
    fLastTrackedFrame = frame;
    fCurrentPoint = match.fPosition;
    if (fLastUpdateFrame < frame) {
        fLastUpdateFrame = frame;
        fLastPoint = fCurrentPoint;
    }

    fLost = !current->Bounds().Contains(fCurrentPoint);
    if (fLost)
        DriftAway(frame);
    else
        fMatchError = match.fError;
}

TrackingPoint::Match TrackingPoint::Search(const QK_image* current, const QK_image* previous) const {
    // A radius of -1 gives a window without pixels, so all comparisons come out as kNoOverlapError
    // and the point stays where it is.
    const int radius = std::clamp(fCompareRadius, -1, kLargestRadius);
    const int reach = std::clamp(fSearchRadius, 0, kLargestRadius);
    const QK_Rect patch = SquareAround(fLastPoint, radius);
    const QK_Vector2 heading = fVelocity.Norm();

    // Standing still is the first match and bears no turning penalty. Others must be strictly
    // better, so on an even surface the point does not wander.
    Match best = {fCurrentPoint, DiffImages(current, patch, previous, patch, nullptr)};
    for (int y = fCurrentPoint.y - reach; y < fCurrentPoint.y + reach; ++y) {
        for (int x = fCurrentPoint.x - reach; x < fCurrentPoint.x + reach; ++x) {
            const QK_Point candidate(x, y);
            // Runs from 0 straight ahead to 1 straight behind: an error of 10 stays 10 ahead, and
            // becomes 12.5 sideways and 15 behind.
            const float turn = (1 - ToVector(candidate - fLastPoint).Norm().Dot(heading)) / 2;
            const float error = DiffImages(current, SquareAround(candidate, radius), previous, patch, nullptr) *
                                (1 + turn * kTurningPenalty);
            if (error < best.fError)
                best = {candidate, error};
        }
    }
    return best;
}

bool TrackingPoint::IsPlausible(QK_Point position) const {
    const QK_Vector2 step = ToVector(position - fCurrentPoint);
    const float speed = fVelocity.Mag();
    // At a speed of 4 pixels a step may be up to 20 long, but one that points backwards at most
    // 10. A point at rest may go anywhere.
    const bool leapsBack = step.Dot(fVelocity) < 0 && step.Mag() > std::max(speed, kLongestStepBack);
    return speed <= kEpsilon || (step.Mag() <= kMostAcceleration * speed && !leapsBack);
}

void TrackingPoint::DriftAway(int frame) {
    // Read back from the channel, so this frame's position must be set there first. A move from x
    // = 100 to 108 in 4 frames puts the far key at 108 + 8 * 250 = 2108.
    const QK_Vector2 now = fAnimPos.GetValue(frame);
    const QK_Vector2 before = fAnimPos.GetValue(FrameAfter(frame, -kSpeedFrames));
    fAnimPos.SetValue(FrameAfter(frame, kDriftFrames), now + (now - before) * (kDriftFrames / kSpeedFrames));
}

float TrackingPoint::DiffImages(const QK_image* a, const QK_Rect& windowA, const QK_image* b, const QK_Rect& windowB,
                                const float* weights) {
    // Brings the bounds of `b` into the coordinates of `a`, so that one rectangle holds the pixels
    // that both pictures have.
    const QK_Point shift = windowB.LeftTop() - windowA.LeftTop();
    QK_Rect insideB = b->Bounds();
    insideB.OffsetBy(-shift.x, -shift.y);
    const QK_Rect shared = windowA.Intersection(a->Bounds()).Intersection(insideB);
    if (!shared.IsNormal())
        return kNoOverlapError;

    float sum = 0;
    for (int y = shared.top; y <= shared.bottom; ++y) {
        for (int x = shared.left; x <= shared.right; ++x) {
            const Pixel32 p = a->Row32(y)[x];
            const Pixel32 q = b->Row32(y + shift.y)[x + shift.x];
            const float weight = weights ? weights[y - windowA.top] * weights[x - windowA.left] : 1;
            sum += weight * float(std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b));
        }
    }
    return sum / (3 * float(shared.Width()) * float(shared.Height()));
}
