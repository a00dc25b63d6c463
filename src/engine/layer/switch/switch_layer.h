#pragma once

#include "engine/layer/bone/bone_layer.h"

/// A group that shows one child at a time.
class SwitchLayer : public BoneLayer {
public:
    int LayerType() const override { return LT_SWITCH; }

    AnimString* SwitchValues();
    bool InterpMode() const;
    VexoLayer* ActiveChild(int docFrame);
    VexoLayer* NextActiveChild(int docFrame);
};
