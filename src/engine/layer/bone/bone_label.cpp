/*
 * Writes a bone's name beside its base, choosing the point and alignment that keep the text off
 * the bone. A dial's label takes its side from the rest pose, so it does not jump about as the
 * dial turns; other labels go to the side facing away from the tip as seen on the screen. The
 * chosen point is then taken to pixels, where the text is drawn.
 */
#include "engine/layer/bone/bone_label.h"

#include "engine/engine_host.h"
#include "engine/layer/bone/bone_layer.h"
#include "engine/skeleton/bone_angles.h"
#include "engine/skeleton/skeleton.h"
#include "gfx/draw/qk_graphics.h"

namespace {

constexpr float kTenDegrees = 0.17453294f;

struct LabelPlace {
    QK_Vector2 fPoint;
    QK_textAlignment fHorizontal;
    QK_textAlignment fVertical;
};

QK_Vector2 RestDirection(const M_Bone& bone) {
    return bone.fRestMatrix.Transformed(QK_Vector2(bone.fLength, 0)) - bone.fRestMatrix.Transformed(QK_Vector2());
}

bool IsMostlyLevel(QK_Vector2 direction) {
    return std::abs(direction.x) > std::abs(direction.y);
}

/// A dial stands by itself along an axis and turns only so far, so its label can stay in one place behind it.
bool IsDial(const M_Skeleton& skeleton, int id) {
    const M_Bone& bone = *skeleton.GetBone(id);
    const int parentID = skeleton.ParentOf(id);
    const M_Bone* parent = skeleton.GetBone(parentID);
    // Steady means having no parent, or a root as parent that has turned at most ten degrees from
    // rest.
    const bool steady = !parent || (skeleton.ParentOf(parentID) == M_Bone::kNone &&
                                    std::abs(parent->fAngle - parent->RestAngle()) <= kTenDegrees);
    // Degrees past the nearest lower axis, so both ends of the range are close to one: -93 gives
    // 87 and passes, 100 gives 10 and does not.
    const int pastAxis = PositiveModulo(RoundToInt(DirectionAngle(RestDirection(bone)) * 180 / kPi), 90);
    return steady && (pastAxis < 10 || pastAxis > 80) && bone.fConstraints && bone.fMinConstraint > -10 * kTenDegrees &&
           bone.fMaxConstraint < 10 * kTenDegrees;
}

LabelPlace BehindDial(const M_Bone& bone, QK_Vector2 base) {
    const QK_Vector2 direction = RestDirection(bone);
    // The label backs off from the base, opposite to the tip, by the diamond's half width: 0.15
    // for a bone of length 2.
    const float gap = kBoneHalfWidth * bone.fLength;
    if (IsMostlyLevel(direction))
        return {
            {base.x - std::copysign(gap, direction.x), base.y}, direction.x > 0 ? kTextLeft : kTextRight, kTextCenter};
    return {{base.x, base.y - std::copysign(gap, direction.y)}, kTextCenter, direction.y > 0 ? kTextBottom : kTextTop};
}

LabelPlace PlaceLabel(const M_Skeleton& skeleton, int id, const QK_Matrix& toLayer, const QK_Matrix& toScreen) {
    const M_Bone& bone = *skeleton.GetBone(id);
    const QK_Vector2 base = toLayer.Transformed(QK_Vector2());
    if (IsDial(skeleton, id))
        return BehindDial(bone, base);

    const QK_Vector2 tip = toLayer.Transformed(QK_Vector2(bone.fLength, 0));
    // Compared on the screen, so that a turned or mirrored view still puts the text on the side
    // away from the bone.
    const QK_Vector2 away = toScreen.Transformed(base) - toScreen.Transformed(tip);
    LabelPlace place{base, away.x >= 0 ? kTextRight : kTextLeft, away.y >= 0 ? kTextBottom : kTextTop};
    // A root's label is centred across the bone's rest direction, leaving only the alignment along
    // it to follow the screen.
    if (skeleton.ParentOf(id) == M_Bone::kNone)
        (IsMostlyLevel(RestDirection(bone)) ? place.fVertical : place.fHorizontal) = kTextCenter;
    return place;
}

}  // namespace

void DrawBoneLabel(const BoneLayer& layer, int id, const QK_Matrix& toLayer, QK_Graphics& g) {
    const M_Bone* bone = layer.Skeleton()->GetBone(id);
    const QK_Matrix toScreen = g.CurrentTransform();
    const LabelPlace place = PlaceLabel(*layer.Skeleton(), id, toLayer, toScreen);
    // Must be worked out before the identity matrix replaces the transform; the text is then
    // neither turned nor scaled with the view.
    const QK_Vector2 pixel = toScreen.Transformed(place.fPoint);

    EngineHost& host = EngineHost::Current();
    g.SetFont(layer.IsSmartBone(bone) ? host.BoldLargeFont() : host.RegularSmallFont());
    g.Push();
    g.SetIdentityMatrix();
    g.MoveTo(pixel.x, pixel.y);
    g.DrawString(bone->Name(), place.fHorizontal, place.fVertical);
    g.Pop();
}
