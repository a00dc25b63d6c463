#include "app/timeline/bar_stretches.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/math/numeric.h"
#include "engine/anim/anim_bool.h"
#include "engine/anim/anim_string.h"
#include "engine/layer/audio/audio_layer.h"
#include "media/audio/qk_audio_extractor.h"

namespace {

/// A sound counts as heard from this much before its start.
constexpr float kSoundTolerance = 0.000001f;
/// How far an open sound stretch reaches out of the view, in frames, so that its rounded ends stay out of sight.
constexpr int kOpenEnd = 4;

/// Frame arithmetic held to the range of int: an offset read from a file may lie near either end of it.
int Sum(int64_t a, int64_t b) {
    return SaturateToInt(a + b);
}

struct Boundary {
    int fFrame;  ///< In layer frames.
    bool fOn;
};

/// The keys of the channel that bound the visible frames: the last one at or before the first visible frame, those
/// in view, and the first one after it. The virtual key at `end` goes in its place.
std::vector<Boundary> VisibleBoundaries(const AnimBool& visibility, int end, int offset, int first, int last,
                                        bool* fromStart, bool* toEnd) {
    std::vector<Boundary> keys;
    const int count = visibility.CountKeys();
    // 0 also before the first key.
    int id = count > 0 ? std::max(visibility.GetClosestKeyID(Sum(first, offset)), 0) : 0;
    *fromStart = id == 0;
    *toEnd = true;
    for (; id < count; ++id) {
        const int frame = visibility.GetKeyWhen(id);
        keys.push_back({frame, visibility.GetValueByID(id)});
        if (int64_t{frame} - offset > last) {
            *toEnd = id + 1 >= count;
            break;
        }
    }
    if (!visibility.HasKey(end)) {
        const auto at = std::ranges::find_if(keys, [end](const Boundary& key) { return key.fFrame > end; });
        keys.insert(at, {end, visibility.GetValue(end)});
    }
    return keys;
}

}  // namespace

std::vector<BarStretch> VisibilityStretches(const AnimBool& visibility, int end, int offset, bool lengthless,
                                            int barEnd, int first, int last) {
    bool fromStart = false;
    bool toEnd = false;
    const std::vector<Boundary> keys = VisibleBoundaries(visibility, end, offset, first, last, &fromStart, &toEnd);
    std::vector<BarStretch> stretches;
    if (fromStart && lengthless && !keys.empty() && keys.front().fFrame != offset && visibility.GetValue(offset))
        stretches.push_back({0, Sum(keys.front().fFrame, -int64_t{offset}), false});
    for (size_t i = 0; i < keys.size(); ++i) {
        const int from = Sum(keys[i].fFrame, -int64_t{offset});
        const bool hasNext = i + 1 < keys.size();
        if (!hasNext && !toEnd)
            break;
        const int to = hasNext ? Sum(keys[i + 1].fFrame, -int64_t{offset}) : barEnd;
        if (keys[i].fOn && to >= first - 1 && from <= last + 1)
            stretches.push_back({from, to, keys[i].fFrame >= 0 && keys[i].fFrame < end});
    }
    return stretches;
}

std::vector<BarStretch> SoundStretches(AudioLayer& layer, const AnimBool& visibility, float fps, int pageOffset,
                                       int offset, int first, int last) {
    std::vector<BarStretch> stretches;
    const QK_AudioExtractor* sound = layer.AudioData();
    if (!sound || fps <= 0)
        return stretches;
    const float length = sound->Duration();
    const float secondsPerFrame = 1 / fps;
    const auto heard = [&](float time) { return time >= -kSoundTolerance && time < length; };
    bool inside = heard(layer.FrameToAudioTime(Sum(first, -int64_t{pageOffset}), secondsPerFrame));
    int start = first - kOpenEnd;
    for (int i = first; i <= last; ++i) {
        const float time = layer.FrameToAudioTime(Sum(i + 1, -int64_t{pageOffset}), secondsPerFrame);
        const bool visible = visibility.GetValue(Sum(offset, i));
        if (!inside && heard(time) && visible) {
            inside = true;
            start = i;
        } else if (inside && (time > length || !visible)) {
            inside = false;
            stretches.push_back({start, i, true});
        }
    }
    if (inside)
        stretches.push_back({start, last + kOpenEnd, true});
    return stretches;
}

std::vector<BarStretch> SwitchStretches(const AnimString& values, const char* name, int switchOffset, int barEnd) {
    std::vector<BarStretch> stretches;
    const int count = values.CountKeys();
    for (int id = 0; id < count; ++id) {
        int frame = values.GetKeyWhen(id);
        const bool hasNext = id + 1 < count;
        const int next = hasNext ? values.GetKeyWhen(id + 1) : 0;
        if (frame <= 0) {
            if (hasNext && next <= 1)
                continue;
            frame = 1;
        }
        const char* value = values.GetValueByID(id);
        if (value && name && std::strcmp(value, name) == 0)
            stretches.push_back(
                {Sum(frame, -int64_t{switchOffset}), hasNext ? Sum(next, -int64_t{switchOffset}) : barEnd, true});
    }
    return stretches;
}
