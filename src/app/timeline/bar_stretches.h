#pragma once

#include <vector>

class AnimBool;
class AnimString;
class AudioLayer;

/// A stretch of a sequence row's bar, in the frames that the ruler shows.
struct BarStretch {
    int fFrom;
    int fTo;
    /// Begins at a key inside the layer's own length: drawn in the layer's colour, else in a tint of it.
    bool fLit;
};

/// The stretches in which a layer is visible, for the frames `first` to `last` and a little around them. A layer
/// frame f is shown at f - `offset`. A stretch ends at the layer's length `end` even when its visibility channel has
/// no key there; the channel is not changed. `barEnd` is where the bar ends; `lengthless` is a layer without a
/// length of its own, which is visible from frame 0 to its first key when its visibility there says so.
std::vector<BarStretch> VisibilityStretches(const AnimBool& visibility, int end, int offset, bool lengthless,
                                            int barEnd, int first, int last);

/// The stretches in which a sound is heard, and visible, from `first` to `last`. `pageOffset` is the page's own
/// timing offset; `offset` maps layer frames as above.
std::vector<BarStretch> SoundStretches(AudioLayer& layer, const AnimBool& visibility, float fps, int pageOffset,
                                       int offset, int first, int last);

/// Where a child of a switch layer is the one shown: stretches of the switch's channel whose text is `name`.
/// `switchOffset` is the switch's total timing offset; the last stretch ends at `barEnd`.
std::vector<BarStretch> SwitchStretches(const AnimString& values, const char* name, int switchOffset, int barEnd);
