#include "engine/anim/value_channel.h"

#include "base/io/qk_io_stream.h"
#include "engine/anim/channel_evaluator.h"
#include "engine/io/field_ref.h"

namespace {

/// `base` with an action's value laid on it: added by weight, or put in its place when it cannot be blended.
template <class Value>
Value Overlay(const Value& base, const Value& added, float weight) {
    if constexpr (Blendable<Value>) {
        auto sum = ValueTraits<Value>::Split(base);
        const auto addends = ValueTraits<Value>::Split(added);
        for (size_t c = 0; c < sum.size(); ++c)
            sum[c] += addends[c] * weight;
        return ValueTraits<Value>::Join(sum);
    } else {
        return added;
    }
}

/// Where a frame of an action lands when its frame 1 is put at `start`.
int FrameInTimeline(int poseFrame, int start) {
    return SaturateToInt(WideFrame{poseFrame} + start - 1);
}

}  // namespace

template <class Value, class Cached>
ValueChannel<Value, Cached>::ValueChannel() : ValueChannel(ValueTraits<Value>::Zero()) {}

template <class Value, class Cached>
ValueChannel<Value, Cached>::ValueChannel(Value initial) : value(initial), fValues(Slot{std::move(initial)}) {}

template <class Value, class Cached>
ValueChannel<Value, Cached>::ValueChannel(const ValueChannel&) = default;

template <class Value, class Cached>
ValueChannel<Value, Cached>::ValueChannel(ValueChannel&&) noexcept = default;

template <class Value, class Cached>
auto ValueChannel<Value, Cached>::operator=(const ValueChannel& other) -> ValueChannel& {
    return *this = ValueChannel(other);
}

template <class Value, class Cached>
auto ValueChannel<Value, Cached>::operator=(ValueChannel&&) noexcept -> ValueChannel& = default;

template <class Value, class Cached>
ValueChannel<Value, Cached>::~ValueChannel() = default;

template <class Value, class Cached>
auto ValueChannel<Value, Cached>::GetValue(int frame) const -> Result {
    const KeySequence<Value, Cached> keys(Typed(Active()));
    return ChannelEvaluator<Value, Cached>(keys).ValueAt(frame);
}

template <class Value, class Cached>
void ValueChannel<Value, Cached>::SetValue(int frame, Value newValue) {
    if (frame == fCurFrame)
        value = newValue;
    if (fActivePose != kNoPose) {
        Typed(*Pose(fActivePose)).SetValue(frame, newValue);
        if (frame != 0)
            return;
    }
    SetOwnValue(frame, std::move(newValue));
}

template <class Value, class Cached>
void ValueChannel<Value, Cached>::SetOwnValue(int frame, Value newValue) {
    int id = KeyAtOrBefore(frame);
    const bool hasKeys = fKeys.Count() > 0;
    if (hasKeys && fKeys[id].fWhen == frame) {
        fValues[id].fValue = std::move(newValue);
    } else {
        if (hasKeys && fKeys[id].fWhen < frame)
            ++id;
        fKeys.Insert(id, {frame, InterpSetting::ForNewKey()});
        fValues.Insert(id, {std::move(newValue)});
    }
    if (id == 0)
        MirrorFirstValue();
}

template <class Value, class Cached>
void ValueChannel<Value, Cached>::StartAt(int frame, Value initial) {
    *this = ValueChannel(std::move(initial));
    fKeys[0].fWhen = frame;
    fCurFrame = frame;
}

template <class Value, class Cached>
auto ValueChannel<Value, Cached>::GetValueByID(int id) const -> Result {
    const ValueChannel& timeline = Typed(Active());
    if (!timeline.CheckKeyID(id, Kind().fClassName, "GetValueByID"))
        return ValueTraits<Value>::Zero();
    return timeline.fValues[id].fValue;
}

template <class Value, class Cached>
void ValueChannel<Value, Cached>::SetValueByID(int id, Value newValue) {
    ValueChannel& timeline = Typed(Active());
    if (timeline.CheckKeyID(id, Kind().fClassName, "SetValueByID"))
        timeline.fValues[id].fValue = std::move(newValue);
}

template <class Value, class Cached>
void ValueChannel<Value, Cached>::SetValueForSelectedKeys(Value newValue) {
    ValueChannel& timeline = Typed(Active());
    for (int id = 0; id < timeline.fKeys.Count(); ++id) {
        if (timeline.fKeys[id].fInterp.IsSelected())
            timeline.fValues[id].fValue = newValue;
    }
}

template <class Value, class Cached>
void ValueChannel<Value, Cached>::SetCurFrame(int frame) {
    fCurFrame = frame;
    if (fActivePose == kNoPose) {
        // Most channels never get a second key; theirs is worked out without the evaluator.
        value = ShowsFirstKeyOnly() ? Result(fValues[0].fValue) : GetValue(frame);
        return;
    }
    ValueChannel& pose = Typed(*Pose(fActivePose));
    pose.SetCurFrame(frame);
    value = pose.value;
}

template <class Value, class Cached>
void ValueChannel<Value, Cached>::StoreValue() {
    SetValue(fCurFrame, Value(value));
}

template <class Value, class Cached>
void ValueChannel<Value, Cached>::AddKey(int frame) {
    ValueChannel& timeline = Typed(Active());
    if (frame == timeline.fCurFrame && frame != 0)
        timeline.StoreValue();
    else
        timeline.SetValue(frame, timeline.GetValue(frame));
}

template <class Value, class Cached>
void ValueChannel<Value, Cached>::Reset(int frame) {
    Typed(Active()).SetValue(frame, GetValue(0));
}

template <class Value, class Cached>
void ValueChannel<Value, Cached>::InsertPose(const char* name, int frame) {
    const PoseInsertion insertion(*this);
    const AnimChannel* found = insertion.Source(name);
    if (!found)
        return;
    // A copy, because a timeline may be inserted into itself.
    const ValueChannel source = Typed(*found);
    ValueChannel& target = Typed(insertion.Target());

    const int duration = source.Duration();
    const int firstInside = target.GetPrevKeyID(FrameInTimeline(2, frame)) + 1;
    const int endInside = target.GetPrevKeyID(FrameInTimeline(duration, frame)) + 1;
    const bool wouldBeEmpty = endInside - firstInside == target.CountKeys();
    target.EraseKeys(firstInside, wouldBeEmpty ? endInside - 1 : endInside);
    if (frame > 1 && duration > 1)
        target.AddKey(frame - 1);

    for (int id = 1; id < source.fKeys.Count(); ++id) {
        const KeyTiming& key = source.fKeys[id];
        const int targetFrame = FrameInTimeline(key.fWhen, frame);
        target.SetValue(targetFrame, source.GetValue(key.fWhen));
        target.SetKeyInterp(targetFrame, key.fInterp);
    }
}

template <class Value, class Cached>
float ValueChannel<Value, Cached>::AddPose(const char* name, int frame, float weight) {
    const PoseInsertion insertion(*this);
    const AnimChannel* source = insertion.Source(name);
    if (!source || (!Blendable<Value> && weight < kEpsilon))
        return 0;
    ValueChannel& target = Typed(insertion.Target());

    // All values are worked out before any is keyed, or each would build on the one before it.
    std::vector<std::pair<int, Value>> newKeys;
    const auto add = [&](int sourceFrame, int targetFrame) {
        const Value sum = Overlay<Value>(target.GetValue(targetFrame), Typed(*source).GetValue(sourceFrame), weight);
        newKeys.emplace_back(targetFrame, sum);
    };
    if (source == this) {
        add(0, frame);
    } else {
        for (int id = 1; id < source->CountKeys(); ++id)
            add(source->GetKeyWhen(id), FrameInTimeline(source->GetKeyWhen(id), frame));
    }

    for (auto& [targetFrame, sum] : newKeys)
        target.SetValue(targetFrame, std::move(sum));
    return newKeys.empty() ? 0 : weight;
}

template <class Value, class Cached>
auto ValueChannel<Value, Cached>::Kind() const -> const ChannelKind& {
    using Traits = ValueTraits<Value>;
    static constexpr ChannelKind kKind = {Traits::kType, Traits::kClassName, Traits::kBezierDimensions};
    return kKind;
}

template <class Value, class Cached>
std::unique_ptr<AnimChannel> ValueChannel<Value, Cached>::NewOfSameType() const {
    return std::make_unique<typename ValueTraits<Value>::Channel>();
}

template <class Value, class Cached>
std::unique_ptr<AnimChannel> ValueChannel<Value, Cached>::Clone() const {
    std::unique_ptr<AnimChannel> copy = NewOfSameType();
    Typed(*copy) = *this;
    return copy;
}

template <class Value, class Cached>
void ValueChannel<Value, Cached>::AppendValue() {
    fValues.Insert(fValues.Count(), {ValueTraits<Value>::Zero()});
}

template <class Value, class Cached>
void ValueChannel<Value, Cached>::EraseValues(int first, int last) {
    fValues.Erase(first, last);
}

template <class Value, class Cached>
void ValueChannel<Value, Cached>::SwapValues(int a, int b) {
    std::swap(fValues[a], fValues[b]);
}

template <class Value, class Cached>
void ValueChannel<Value, Cached>::MirrorFirstValue() {
    if (fValues.Count() == 0)
        return;
    for (int index = 0; index < PoseCount(); ++index) {
        KeyArray<Slot>& poseValues = Typed(*Pose(index)).fValues;
        if (poseValues.Count() > 0)
            poseValues[0] = fValues[0];
    }
}

template <class Value, class Cached>
FieldRef ValueChannel<Value, Cached>::ValueField(int id) {
    return fValues[id].fValue;
}

template <class Value, class Cached>
void ValueChannel<Value, Cached>::ExportValue(QK_IoStream* stream, int id) const {
    stream->JSONWriteValue(fValues[id].fValue);
}

template <class Value, class Cached>
float ValueChannel<Value, Cached>::Slope(int frame, int dimension) const {
    // The components of a colour share one pair of handles, which therefore start flat.
    if constexpr (Blendable<Value> && !std::is_same_v<Value, QK_ColorVector>) {
        const auto at = [&](WideFrame when) {
            return ValueTraits<Value>::Split(GetValue(SaturateToInt(when)))[dimension];
        };
        return at(WideFrame{frame} + 1) - at(frame);
    } else {
        return 0;
    }
}

template class ValueChannel<float>;
template class ValueChannel<bool>;
template class ValueChannel<QK_String>;
template class ValueChannel<QK_Vector2>;
template class ValueChannel<QK_Vector3>;
template class ValueChannel<QK_ColorVector, rgb_color>;
