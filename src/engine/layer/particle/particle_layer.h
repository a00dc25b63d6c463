#pragma once

#include "engine/layer/group/group_layer.h"

/// A group that shows many moving copies of its children.
class ParticleLayer : public GroupLayer {
public:
    int LayerType() const override { return LT_PARTICLE; }

    bool UseBaseLayerAsSource() const;
};
