#pragma once

#include <utility>

#include "engine/anim/interp_setting.h"

/// A key's frame and what it says about the segment that starts at it.
/// The frame comes last, where it takes the room that the record leaves at its end.
struct KeyTiming {
    KeyTiming(int when, InterpSetting interp) : fInterp(std::move(interp)), fWhen(when) {}

    bool operator==(const KeyTiming&) const = default;

    [[no_unique_address]] InterpSetting fInterp;
    int fWhen;
};
static_assert(sizeof(KeyTiming) == sizeof(InterpSetting), "the frame fits in the room at the end of the record");
