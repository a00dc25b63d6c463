/*
 * Gives the text shown at a frame, and the cross-fade from it to the next text. The texts
 * themselves come from ValueChannel; what is added here is GetInterp, which picks two frames and a
 * fraction according to the mode of the key before the frame, then looks up the text at each. When
 * an action is active, the whole question is passed on to that action's channel.
 */
#include "engine/anim/anim_string.h"

#include <algorithm>

#include "base/math/numeric.h"
#include "engine/anim/key_time.h"

namespace {

/// How many frames ahead to look for the next text in an action that no key follows.
constexpr int kPoseLookAhead = 200;

float Fraction(WideFrame frame, WideFrame from, WideFrame to) {
    return static_cast<float>(frame - from) / static_cast<float>(to - from);
}

}  // namespace

const char* AnimString::GetValue(int frame) const {
    return ValueChannel::GetValue(frame);
}

void AnimString::SetValue(int frame, const char* text) {
    ValueChannel::SetValue(frame, text);
}

const char* AnimString::GetValueByID(int id) const {
    const char* text = ValueChannel::GetValueByID(id);
    return id >= 0 && id < CountKeys() ? text : nullptr;
}

void AnimString::SetValueByID(int id, const char* text) {
    ValueChannel::SetValueByID(id, text);
}

// Inside an action, a fade spans the run of frames that show one text.
AnimString::Fade AnimString::FadeInPose(int frame, int id) const {
    // Compared by content, so neighbouring frames with equal texts count as one run. If an action
    // shows one text on frames 10 to 14 and another from 15, frame 12 gives from 10, to 15 and a
    // fraction of 2/5.
    const QK_String& shown = ValueChannel::GetValue(frame);
    int from = frame;
    while (from > Key(id).fWhen && shown == GetValue(from - 1))
        --from;

    const int lastKeyFrame = Key(KeyCount() - 1).fWhen;
    const int limit = lastKeyFrame > frame ? lastKeyFrame : SaturateToInt(WideFrame{frame} + kPoseLookAhead + 1);
    int to = frame;
    while (to < limit && !HasKey(to) && shown == GetValue(to))
        ++to;
    return {from, to, to > from ? Fraction(frame, from, to) : 0};
}

// The frame is first stepped by the key's interval, then taken back into the cycled range; the
// fade is the one between the keys around that earlier frame. If it lands on the last key, both
// ends are the same frame, and the fixed fraction of 1 avoids a division by zero.
AnimString::Fade AnimString::FadeInCycle(int frame, int id) const {
    const auto& [interp, keyFrame] = Key(id);
    const WideFrame stepped = IntervalTime(frame, keyFrame, interp);
    const WideFrame shown = CycledFrame(stepped, keyFrame, CycleStart(keyFrame, interp), interp.hold);
    const int shownID = KeyAtOrBefore(shown);
    const int from = Key(shownID).fWhen;
    const int to = Key(std::min(shownID + 1, KeyCount() - 1)).fWhen;
    return {from, to, from == to ? 1 : Fraction(shown, from, to)};
}

// Needs a key after `id`. The hold delays the fade: with keys at 10 and 20 and a hold of 4 it
// starts at 14, so a stepped frame of 17 gives 3/6, and one of 12 would be negative and is clamped
// to 0.
float AnimString::FractionBetweenKeys(int frame, int id) const {
    const auto& [interp, keyFrame] = Key(id);
    const int end = Key(id + 1).fWhen;
    const bool everyFrame = interp.hold <= 0 && interp.interval < 2;
    const int start = everyFrame ? keyFrame : SaturateToInt(WideFrame{keyFrame} + interp.hold);
    if (interp.interpMode == INTERP_STEP || start >= end)
        return 0;
    if (everyFrame)
        return Fraction(frame, start, end);
    return std::clamp(Fraction(IntervalTime(frame, start, interp), start, end), 0.0f, 1.0f);
}

void AnimString::GetInterp(int frame, QK_String& current, QK_String& next, float& fraction) const {
    if (fActivePose != kNoPose)
        return static_cast<const AnimString&>(Active()).GetInterp(frame, current, next, fraction);

    // Stays as it is on a key, without keys, and after a last key that neither cycles nor plays an
    // action: both texts are then the same.
    Fade fade = {frame, frame, 0};
    if (KeyCount() > 0 && !HasKey(frame)) {
        const int id = KeyAtOrBefore(frame);
        const int mode = Key(id).fInterp.interpMode;
        if (mode == INTERP_POSE)
            fade = FadeInPose(frame, id);
        else if (mode == INTERP_CYCLE)
            fade = FadeInCycle(frame, id);
        else if (id + 1 < KeyCount())
            fade = {frame, Key(id + 1).fWhen, FractionBetweenKeys(frame, id)};
    }
    current = GetValue(fade.fFrom);
    next = GetValue(fade.fTo);
    fraction = fade.fFraction;
}
