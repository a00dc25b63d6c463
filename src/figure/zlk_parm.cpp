/*
 * Stores a parameter's keys and interpolates between them. SetKeys leaves the list sorted with one
 * key a frame, and GetFrameValue relies on that for its binary search and ValueBetween for its
 * divisions by frame distances.
 */
#include "figure/zlk_parm.h"

#include <algorithm>
#include <cmath>

int ZlkParm::SetKeys(std::span<const _Zlkkey> keys) {
    if (keys.size() > kMostKeys)
        return -1;
    if (std::ranges::any_of(keys, [](const _Zlkkey& key) { return !std::isfinite(key.value); }))
        return -1;
    // The copy is complete before fKeys is cleared, so the span may view this parameter's own
    // keys.
    std::vector<_Zlkkey> sorted(keys.begin(), keys.end());
    // A stable sort keeps the given order within a frame, which lets the later key replace the
    // earlier one below: (10, 1), (0, 5), (10, 3) becomes (0, 5), (10, 3).
    std::ranges::stable_sort(sorted, {}, &_Zlkkey::frame);
    fKeys.clear();
    for (const _Zlkkey& key : sorted) {
        if (!fKeys.empty() && fKeys.back().frame == key.frame)
            fKeys.back() = key;
        else
            fKeys.push_back(key);
    }
    return 0;
}

int ZlkParm::GetFrameValue(float frame, float* value) const {
    if (fKeys.empty())
        *value = fValue;
    else if (!(frame > float(fKeys.front().frame)))
        *value = fKeys.front().value;
    else if (frame >= float(fKeys.back().frame))
        *value = fKeys.back().value;
    else {
        // The frame lies strictly between the first and last keys here, so the search finds a key
        // that is neither the first nor the end, and ValueBetween has a key on both sides.
        const auto after =
            std::ranges::upper_bound(fKeys, frame, {}, [](const _Zlkkey& key) { return float(key.frame); });
        *value = ValueBetween(size_t(after - fKeys.begin()) - 1, frame);
    }
    return 0;
}

/// Between key `before` and the next: a cubic through the neighbouring keys for a smooth key, which flattens at a
/// key that is higher or lower than both its neighbours, and so never overshoots.
float ZlkParm::ValueBetween(size_t before, float frame) const {
    const _Zlkkey& a = fKeys[before];
    const _Zlkkey& b = fKeys[before + 1];
    const float t = (frame - float(a.frame)) / float(b.frame - a.frame);
    if (a.kind == kZlkKeyStep)
        return a.value;
    if (a.kind == kZlkKeyLinear)
        return a.value + (b.value - a.value) * t;

    const float span = float(b.frame - a.frame);
    const float rise = b.value - a.value;
    // The first and last keys lack a neighbour on one side and take the slope of the segment
    // itself.
    const auto slopeAt = [&](size_t index) {
        if (index == 0 || index + 1 >= fKeys.size())
            return rise / span;
        const _Zlkkey& previous = fKeys[index - 1];
        const _Zlkkey& here = fKeys[index];
        const _Zlkkey& next = fKeys[index + 1];
        if ((here.value - previous.value) * (next.value - here.value) <= 0)
            return 0.0f;
        return (next.value - previous.value) / float(next.frame - previous.frame);
    };
    // A tangent steeper than three times the segment's slope would overshoot.
    const auto limited = [&](float slope) {
        const float most = 3 * std::abs(rise);
        return std::clamp(slope * span, -most, most);
    };
    const float m0 = limited(slopeAt(before));
    const float m1 = limited(slopeAt(before + 1));
    const float t2 = t * t;
    const float t3 = t2 * t;
    // The cubic Hermite form, with tangents already multiplied by the span. For smooth keys (0,
    // 0), (10, 10), (20, 0) at frame 5, t is 0.5, m0 is 10 and m1 is 0 at the peak, which gives
    // 0.125 * 10 + 0.5 * 10 = 6.25.
    return (2 * t3 - 3 * t2 + 1) * a.value + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * b.value + (t3 - t2) * m1;
}
