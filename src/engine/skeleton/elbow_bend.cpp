#include "engine/skeleton/elbow_bend.h"

#include "engine/skeleton/bone.h"
#include "engine/skeleton/bone_angles.h"

namespace {

// In these two, the joint is the origin, x runs along the child at rest, and the child turns by `bend` towards +y.

/// Within twice its distance from the axis, a point is drawn away from the crease.
QK_Vector2 BendInnerSide(QK_Vector2 point, float bend) {
    const bool onChild = point.x >= 0;
    const float reach = 2 * point.y;
    if (std::fabs(point.x) <= reach) {
        const float anchor = onChild ? reach : -reach;
        point.x = anchor + (point.x - anchor) * (1 - bend / kPiF);
    }
    return onChild ? Rotated(point, bend) : point;
}

/// Within its distance from the axis, a point is spread over a straight piece, an arc and another straight piece.
QK_Vector2 BendOuterSide(const QK_Vector2& point, float bend) {
    const float radius = -point.y;
    if (point.x > radius)
        return Rotated(point, bend);
    const float arc = bend * radius;
    if (point.x < -radius || arc == 0)
        return point;

    const float along = (point.x + radius) * (2 * radius + arc) / (2 * radius);
    if (along < radius)
        return {along - radius, point.y};
    if (along > radius + arc)
        return Rotated({along - arc - radius, point.y}, bend);
    return Rotated({0, point.y}, bend * (along - radius) / arc);
}

}  // namespace

QK_Vector2 BendAtElbow(const M_Bone& parent, const M_Bone& child, QK_Vector2 point) {
    child.fRestMatrixInv.Transform(point);
    const bool onChild = point.x >= 0;
    const M_Bone& side = onChild ? child : parent;
    point.x *= side.fScale;
    point.y *= side.CrossScale();

    const float bend = WrapAngleSigned(child.fAngle - child.RestAngle());
    const float mirror = bend < 0 ? -1 : 1;
    point.y *= mirror;
    point = point.y > 0 ? BendInnerSide(point, bend * mirror) : BendOuterSide(point, bend * mirror);
    point.y *= mirror;

    if (onChild) {
        const QK_Vector2 move = child.fPos - child.RestPos();
        point += QK_Vector2(move.x * parent.fScale, move.y);
    }
    point.x += parent.fLength * parent.fScale - parent.fLength;
    return parent.fElbowPtMatrix.Transformed(child.fRestMatrix.Transformed(point));
}
