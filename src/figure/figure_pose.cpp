/*
 * Turns an actor's parameter values into one pose that takes points from the actor's space to its
 * parent's. OfActor and AtRest differ only in the function that supplies each value; both hand it
 * to Moving, which composes elementary poses with After. Matrices act on column vectors, so the
 * pose on which After is called acts last.
 */
#include "figure/figure_pose.h"

#include <cmath>
#include <numbers>

#include "figure/zlk_actor.h"

namespace {

constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180;

FigurePose Turning(int axis, float degrees) {
    FigurePose pose;
    const float c = std::cos(degrees * kRadiansPerDegree);
    const float s = std::sin(degrees * kRadiansPerDegree);
    // Taking the other two axes in cyclic order gives each axis the same sense of turning. For z,
    // axis 2, a is 0 and b is 1, so 90 degrees takes x to y.
    const int a = (axis + 1) % 3;
    const int b = (axis + 2) % 3;
    pose.m[a][a] = c;
    pose.m[a][b] = -s;
    pose.m[b][a] = s;
    pose.m[b][b] = c;
    return pose;
}

FigurePose Shifting(float x, float y, float z) {
    FigurePose pose;
    pose.shift = {x, y, z};
    return pose;
}

/// How the parameters, each at the value that `valueOf` gives it, move the actor within its parent's space.
template <class ValueOf>
FigurePose Moving(const ZlkActor& actor, ValueOf valueOf) {
    float turns[3] = {0, 0, 0};
    float shift[3] = {0, 0, 0};
    float scale = 1;
    // Several parameters with one code combine: turns and shifts add up, scales multiply. Other
    // codes, kZlkParmNone among them, change nothing.
    for (const auto& parm : actor.fParms) {
        const float value = valueOf(*parm);
        const int code = parm->GetCode();
        if (code >= kZlkParmXRotate && code <= kZlkParmZRotate)
            turns[code - kZlkParmXRotate] += value;
        else if (code >= kZlkParmXTranslate && code <= kZlkParmZTranslate)
            shift[code - kZlkParmXTranslate] += value;
        else if (code == kZlkParmScale)
            scale *= value;
    }
    // The pivot is moved to the origin so that scaling and turning leave it in place. With pivot
    // (1, 0, 0), scale 2 and 90 degrees about z, the point (2, 0, 0) becomes (1, 0, 0), then (2,
    // 0, 0), then (0, 2, 0) and, moved back, (1, 2, 0).
    const ZlkVertex& pivot = actor.fPivot;
    FigurePose local = Shifting(-pivot.x, -pivot.y, -pivot.z);
    FigurePose scaling;
    for (int i = 0; i < 3; ++i)
        scaling.m[i][i] = scale;
    local = scaling.After(local);
    // Turned about x first, then y, then z.
    for (int axis = 0; axis < 3; ++axis)
        local = Turning(axis, turns[axis]).After(local);
    return Shifting(pivot.x + shift[0], pivot.y + shift[1], pivot.z + shift[2]).After(local);
}

}  // namespace

ZlkVertex FigurePose::Turn(const ZlkVertex& v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

ZlkVertex FigurePose::Apply(const ZlkVertex& p) const {
    const ZlkVertex turned = Turn(p);
    return {turned.x + shift.x, turned.y + shift.y, turned.z + shift.z};
}

FigurePose FigurePose::After(const FigurePose& first) const {
    FigurePose both;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            float sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += m[row][k] * first.m[k][column];
            both.m[row][column] = sum;
        }
    }
    // The first pose's shift is itself turned and scaled by this pose before this pose's own shift
    // is added.
    both.shift = Apply(first.shift);
    return both;
}

FigurePose FigurePose::OfActor(const ZlkActor& actor, float frame) {
    return Moving(actor, [frame](const ZlkParm& parm) {
        float value = 0;
        parm.GetFrameValue(frame, &value);
        return value;
    });
}

FigurePose FigurePose::AtRest(const ZlkActor& actor) {
    return Moving(actor, [](const ZlkParm& parm) { return parm.RestValue(); });
}
