#pragma once

#include "engine/layer/group/group_layer.h"

/// A group with a skeleton that moves and bends its children.
class BoneLayer : public GroupLayer {
public:
    int LayerType() const override { return LT_BONE; }
    M_Skeleton* Skeleton() const override;
};
