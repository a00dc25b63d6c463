/*
 * Reads a bone's colour tag from the low byte of its tags; numbers above the layer's count mean
 * none.
 */
#pragma once

#include "engine/layer/bone/bone_layer.h"
#include "engine/skeleton/bone.h"

constexpr int kNoColorTag = 0;

/// From 1 to BoneLayer::kTagCount, or kNoColorTag.
inline int ColorTagOf(const M_Bone& bone) {
    const int tag = bone.Tags() & 0xFF;
    return tag <= BoneLayer::kTagCount ? tag : kNoColorTag;
}
