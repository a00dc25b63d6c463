#pragma once

#include <gtest/gtest.h>

#include "engine/skeleton/skeleton.h"

/// Adds a bone of length 1 in its rest pose.
inline M_Bone& AddUnitBone(M_Skeleton& skeleton, int parent, QK_Vector2 pos, float angle = 0) {
    M_Bone& bone = *skeleton.AddBone(0);
    bone.fParent = parent;
    bone.fLength = 1;
    bone.fPos = pos;
    bone.fAngle = angle;
    bone.fAnimPos.SetValue(0, pos);
    bone.fAnimAngle.SetValue(0, angle);
    skeleton.UpdateBoneMatrix();
    return bone;
}

/// Adds unit bones end to end from the origin along x, each later one turned by `bend`.
inline void AddChain(M_Skeleton& skeleton, int count, float bend = 0) {
    AddUnitBone(skeleton, M_Bone::kNone, {0, 0});
    while (--count > 0)
        AddUnitBone(skeleton, skeleton.GetNumBones() - 1, {1, 0}, bend);
}

inline testing::AssertionResult IsAt(QK_Vector2 actual, QK_Vector2 expected, float tolerance = 1e-4f) {
    if ((actual - expected).Mag() <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not at (" << expected.x << ", "
                                       << expected.y << ")";
}
