/*
 * Bends a path by laying repeated copies of a profile along it: the profile's offset from its
 * level base line is scaled, turned to the path's tangent and added to the path point. The
 * constructor settles the scale, and a null fProfile makes the other methods treat the path as
 * plain.
 */
#include "engine/draw/profile_path.h"

#include <algorithm>

#include "engine/mesh/m_curve.h"

ProfilePath::ProfilePath(M_Curve* path, M_Curve* profile, int repetitions) : fPath(path) {
    if (!profile || repetitions <= 0)
        return;
    fProfileStart = profile->GetPercentLocation(0);
    fProfileSpan = profile->GetPercentLocation(1).x - fProfileStart.x;
    // Written as a negation so that NaN is turned away too; the scale below divides by the span.
    if (!(std::fabs(fProfileSpan) >= kEpsilon))
        return;
    fProfile = profile;
    fRepetitions = static_cast<float>(repetitions);
    // A path of length 400 with 4 repetitions of a profile 50 wide gives 400 / 4 / 50 = 2.
    fScale = path->CurveLength() / fRepetitions / std::fabs(fProfileSpan);
}

QK_Vector2 ProfilePath::PathPoint(float position) const {
    return fPath->GetPercentLocation(position);
}

QK_Vector2 ProfilePath::DisplacementAt(float position) const {
    if (!fProfile)
        return {};
    const float turns = fRepetitions * position;
    // With 4 repetitions, position 0.3 is 1.2 turns, so phase 0.2 of the second copy.
    const float phase = turns - std::floor(turns);
    const QK_Vector2 onChord = {fProfileStart.x + fProfileSpan * phase, fProfileStart.y};
    QK_Vector2 displacement = (fProfile->GetPercentLocation(phase) - onChord) * fScale;
    const QK_Vector2 tangent = fPath->GetPercentTangent(position);
    displacement.Rotate(std::atan2(tangent.y, tangent.x));
    return displacement;
}

float ProfilePath::Reach() const {
    // The displacement turns with the path but keeps its length, so one repetition of the profile tells it.
    constexpr int kSteps = 256;
    float reach = 0;
    for (int step = 0; fProfile && step <= kSteps; ++step) {
        const float phase = float(step) / kSteps;
        const QK_Vector2 onChord = {fProfileStart.x + fProfileSpan * phase, fProfileStart.y};
        reach = std::max(reach, (fProfile->GetPercentLocation(phase) - onChord).Mag() * fScale);
    }
    return reach;
}

float ProfilePath::Length() const {
    return fProfile ? fProfile->CurveLength() * fRepetitions * fScale : fPath->CurveLength();
}
