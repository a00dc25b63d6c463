#pragma once

#include "gfx/image/qk_image.h"

/// The interpolation modes of a switch key that lead into the next child. The key's `hold` is the length in frames.
/// With any higher number, the outgoing child stays until the next key.
enum TransitionID : int {
    kTransitionCrossfade = 100,
    kTransitionFadeToBlack = 101,
    kTransitionFadeToWhite = 102,
    kTransitionHorizontalWipe = 103,
    kTransitionVerticalWipe = 104,
    kTransitionIrisWipe = 105,
    kTransitionCrumble = 106,
};

constexpr bool IsTransition(int interpMode) {
    return interpMode >= kTransitionCrossfade;
}

/// Whether a see-through transition leaves a pixel clear where both pictures are clear: all but the fades, which
/// darken or lighten such pixels as they do the background, and the iris, which closes over them.
constexpr bool KeepsClearPixelsClear(int id) {
    return id != kTransitionFadeToBlack && id != kTransitionFadeToWhite && id != kTransitionIrisWipe;
}

/// Whether each pixel of the transition follows from the same pixel of both pictures alone, and not from where it
/// lies, so that it may be composed in any part of them.
constexpr bool ComposesPixelByPixel(int id) {
    return id == kTransitionCrossfade || id == kTransitionCrumble;
}

/// Turns `target`, which holds the outgoing picture, into the transition's at `progress`, from 0 to 1. Both pictures
/// are of one size, with premultiplied colours, and both `opaque` or both over nothing; `incoming` is used up. Over
/// nothing, `background` is the colour that the frames are shown over elsewhere, by which a crumble picks its pixels
/// and a fade darkens or lightens the clear ones. A target larger than the frame, such as a panel's picture with the
/// margin its effects draw into, holds the frame in its middle with `marginX` pixels on its left and right and
/// `marginY` above and below: the wipes and the iris run across the frame, as they do where the target is the frame.
void ComposeTransition(int id, float progress, const QK_image* incoming, const QK_image* target, bool opaque,
                       rgb_color background = {}, int marginX = 0, int marginY = 0);
