/*
 * Moves points with the pose by weighing each bone's pull at the point's rest position. BlendBones
 * stores the weights in the bones, normalises them and sums the positions that the bone matrices
 * give; an elbow set goes to BendAtElbow instead. EnableFlexiBoneSet decides which bones take part
 * and whether the elbow applies, so it has to run before the transforms that depend on it.
 */
#include "base/math/qk_math.h"
#include "engine/skeleton/bone_angles.h"
#include "engine/skeleton/elbow_bend.h"
#include "engine/skeleton/skeleton.h"
#include "engine/vexo_globals.h"

namespace {

constexpr float kOutOfReach = 1'000'000;
constexpr float kNoWeight = 1e-24f;
constexpr float kFlexiFalloff = 1000;
/// How far beside a point a second one is taken, to see how binding turns it.
constexpr float kTurnProbe = 0.001f;

/// The distance from the bone at rest.
float DistanceToBone(const M_Bone& bone, const QK_Vector2& point) {
    const QK_Vector2 axis = bone.fRestTip - bone.fRestBase;
    const QK_Vector2 fromBase = point - bone.fRestBase;
    const QK_Vector2 fromTip = point - bone.fRestTip;
    // A bone without length also ends here, as its dot product is 0, so the division by the axis
    // length below is never reached with zero.
    if (axis.Dot(fromBase) <= 0)
        return fromBase.Mag();
    if (axis.Dot(fromTip) >= 0)
        return fromTip.Mag();
    return std::fabs(axis.Cross(fromTip)) / axis.Mag();
}

bool Binds(const M_Bone& bone) {
    return bone.fFlexiEnabled && std::fabs(bone.fLength) >= kEpsilon && std::fabs(bone.fStrength) >= kEpsilon;
}

float RegionRadius(const M_Bone& bone) {
    return bone.fLength * bone.fStrength * 0.5f;
}

float WeightAt(const M_Bone& bone, const QK_Vector2& point, int bindingMode) {
    if (!Binds(bone))
        return 0;
    const float distance = DistanceToBone(bone, point);
    if (bindingMode == FLEXI_BINDING) {
        const float reach = distance / bone.fStrength;
        // The fourth power makes the pull drop steeply: a bone of length 2 and strength 1 weighs
        // about 1.82 at a distance of 0.1 and 0.002 at 1.
        return bone.fLength / (kFlexiFalloff * (reach * reach) * (reach * reach) + 1);
    }
    const float radius = RegionRadius(bone);
    // A radius of zero or less fails this test, which keeps it out of the division below.
    const bool inRegion = bindingMode == REGION_BINDING && distance <= radius - kEpsilon;
    return inRegion ? QK_Math::Slerp(distance / radius, 1, 0) : 0;
}

/// The first bone for which `distanceOf` is least, among those within reach.
template <class DistanceOf>
int Nearest(BoneRange bones, DistanceOf distanceOf) {
    int nearest = M_Bone::kNone;
    float least = kOutOfReach;
    for (auto [id, bone] : bones) {
        if (const float distance = distanceOf(bone); distance < least) {
            nearest = id;
            least = distance;
        }
    }
    return nearest;
}

}  // namespace

void M_Skeleton::EnableFlexiBoneSet(const int* ids, bool elbow) {
    fElbowChild = fElbowParent = nullptr;
    for (auto [id, bone] : Bones())
        bone.fFlexiEnabled = ids == nullptr;

    int enabled = 0;
    // Reading stops after twice as many entries as there are bones, even if no negative ID has
    // come. An empty list leaves every bone disabled.
    for (int index = 0; ids && index < 2 * GetNumBones() && ids[index] >= 0; ++index) {
        if (M_Bone* bone = GetBone(ids[index])) {
            bone->fFlexiEnabled = true;
            ++enabled;
        }
    }
    if (!elbow || enabled != 2)
        return;
    for (auto [id, bone] : Bones()) {
        const M_Bone* parent = bone.fFlexiEnabled ? GetBone(ParentOf(id)) : nullptr;
        if (parent && parent->fFlexiEnabled) {
            fElbowChild = &bone;
            fElbowParent = parent;
            return;
        }
    }
}

QK_Vector2 M_Skeleton::BlendBones(QK_Vector2 point) {
    float total = 0;
    for (auto [id, bone] : Bones()) {
        bone.fFlexiWeight = WeightAt(bone, point, fBindingMode);
        total += bone.fFlexiWeight;
    }

    if (std::fabs(total) < kNoWeight) {
        if (fBindingMode != REGION_BINDING)
            return point;
        // Outside all regions the point follows the bone whose region's edge is nearest: a
        // distance of 3 with a radius of 2 beats a distance of 2 with a radius of 0.5. Bones that
        // do not bind return the limit itself, which Nearest never accepts.
        const M_Bone* nearest = GetBone(Nearest(Bones(), [&](const M_Bone& bone) {
            return Binds(bone) ? DistanceToBone(bone, point) - RegionRadius(bone) : kOutOfReach;
        }));
        return nearest ? nearest->fPtMatrix.Transformed(point) : point;
    }

    QK_Vector2 moved;
    for (auto [id, bone] : Bones()) {
        if (bone.fFlexiWeight == 0)
            continue;
        bone.fFlexiWeight /= total;
        moved += bone.fPtMatrix.Transformed(point) * bone.fFlexiWeight;
    }
    return moved;
}

void M_Skeleton::FlexiTransform(QK_Vector2 point, QK_Vector2& moved) {
    const bool elbow = IsElbowBindInEffect() && !VexoGlobals::FBXPreviewMode;
    moved = elbow ? BendAtElbow(*fElbowParent, *fElbowChild, point) : BlendBones(point);
}

void M_Skeleton::FlexiMatrix(QK_Vector2 point, QK_Matrix* matrix) {
    QK_Vector2 moved;
    QK_Vector2 probe;
    FlexiTransform(point, moved);
    FlexiTransform(point + QK_Vector2(kTurnProbe, 0), probe);
    matrix->Identity();
    matrix->Translate(moved.x, moved.y, 0);
    // The probe started out along +x from the point, so its direction after the move is the turn.
    matrix->Rotate(Z_AXIS, DirectionAngle(probe - moved));
    matrix->Translate(-point.x, -point.y, 0);
}

float M_Skeleton::BoneInfluence(int id, QK_Vector2 point) const {
    const M_Bone* bone = GetBone(id);
    return bone ? WeightAt(*bone, point, fBindingMode) : 0;
}

int M_Skeleton::NearestBone(QK_Vector2 point) const {
    // Bones that are disabled for binding count here too, unlike in the fallback of BlendBones.
    return Nearest(Bones(), [&](const M_Bone& bone) { return DistanceToBone(bone, point); });
}
