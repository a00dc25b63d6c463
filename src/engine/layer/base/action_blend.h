#pragma once

#include <vector>

#include "base/text/qk_string.h"

class VexoLayer;

/// One action's share in a blend. The empty name stands for the main timeline.
struct WeightedAction {
    QK_String fName;
    float fWeight = 0;
    int fFrame = 1;  ///< At which the action is read.
};

/// Mixes actions into the layer's channels at a document frame, by a PoseBlendMode.
void BlendActions(VexoLayer& layer, int frame, int mode, const std::vector<WeightedAction>& actions);

/// The name of a bone's second smart action.
inline QK_String SecondActionName(const char* boneName) {
    return QK_String(boneName) + " 2";
}
