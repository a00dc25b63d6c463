#pragma once

#include "engine/anim/anim_color.h"
#include "engine/anim/anim_val.h"

/// One colour stop of a gradient.
struct GradientEntry {
    bool fSelected = false;  ///< In the editor. Never stored.
    AnimVal fLocation;       ///< From 0 at the first handle to 1 at the second.
    AnimColor fColor;
};
