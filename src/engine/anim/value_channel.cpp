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

template <class Value>
bool SameValue(const Value& a, const Value& b) {
    if constexpr (Blendable<Value>)
        return ValueTraits<Value>::Split(a) == ValueTraits<Value>::Split(b);
    else
        return a == b;
}

/// Over an hour and a half at 24 frames a second.
constexpr WideFrame kMostFramesKeyedForPlayer = 1 << 17;

/// Where a frame of an action lands when its frame 1 is put at `start`.
int FrameInTimeline(int poseFrame, int start) {
    return SaturateToInt(WideFrame{poseFrame} + start - 1);
}

}  // namespace

// Setting a frame reads every channel of a layer, and a layer holds dozens, so each must stay within as few cache lines
// as it can: the table, the first key's value inline, the cached value, and nothing more.
static_assert(sizeof(AnimVal) == 32 && sizeof(AnimBool) == 32, "a number or a switch takes half a cache line");
static_assert(sizeof(AnimVec2) == 40, "a 2D vector takes 24 bytes more than its two values");
static_assert(sizeof(AnimColor) == 48 && sizeof(AnimVec3) == 48, "a colour or 3D vector takes 24 bytes more");

template <class Value, class Cached>
constinit const AnimChannel::ChannelKind ValueChannel<Value, Cached>::kKind = {
    ValueTraits<Value>::kType, ValueTraits<Value>::kClassName, ValueTraits<Value>::kBezierDimensions,
    &ValueStore::Make};

template <class Value, class Cached>
ValueChannel<Value, Cached>::ValueChannel() : ValueChannel(ValueTraits<Value>::Zero()) {}

template <class Value, class Cached>
ValueChannel<Value, Cached>::ValueChannel(Value initial)
    : AnimChannel(kKind), value(initial), fFirstValue(std::move(initial)) {}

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
    const bool hasKeys = KeyCount() > 0;
    if (hasKeys && Key(id).fWhen == frame) {
        KeyValue(id) = std::move(newValue);
    } else {
        if (hasKeys && Key(id).fWhen < frame)
            ++id;
        InsertKey(id, {frame, InterpSetting::ForNewKey()});
        InsertValue(id, std::move(newValue));
    }
    if (id == 0)
        MirrorFirstValue();
}

template <class Value, class Cached>
void ValueChannel<Value, Cached>::StartAt(int frame, Value initial) {
    *this = ValueChannel(std::move(initial));
    SetKeyFrame(0, frame);
    fCurFrame = frame;
}

template <class Value, class Cached>
auto ValueChannel<Value, Cached>::GetValueByID(int id) const -> Result {
    const ValueChannel& timeline = Typed(Active());
    if (!timeline.CheckKeyID(id, Kind().fClassName, "GetValueByID"))
        return ValueTraits<Value>::Zero();
    return timeline.KeyValue(id);
}

template <class Value, class Cached>
void ValueChannel<Value, Cached>::SetValueByID(int id, Value newValue) {
    ValueChannel& timeline = Typed(Active());
    if (timeline.CheckKeyID(id, Kind().fClassName, "SetValueByID"))
        timeline.KeyValue(id) = std::move(newValue);
}

template <class Value, class Cached>
void ValueChannel<Value, Cached>::SetValueForSelectedKeys(Value newValue) {
    ValueChannel& timeline = Typed(Active());
    for (int id = 0; id < timeline.KeyCount(); ++id) {
        if (timeline.Key(id).fInterp.IsSelected())
            timeline.KeyValue(id) = newValue;
    }
}

template <class Value, class Cached>
void ValueChannel<Value, Cached>::SetCurFrame(int frame) {
    fCurFrame = frame;
    if (fActivePose == kNoPose) {
        // Most channels never get a second key; theirs is worked out without the evaluator.
        value = ShowsFirstKeyOnly() ? Result(fFirstValue) : GetValue(frame);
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

    for (int id = 1; id < source.KeyCount(); ++id) {
        const KeyTiming& key = source.Key(id);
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
    InsertValue(KeyCount() - 1, ValueTraits<Value>::Zero());
}

// The key's record is in already, so the channel had KeyCount() - 1 values before.
template <class Value, class Cached>
void ValueChannel<Value, Cached>::InsertValue(int id, Value newValue) {
    std::vector<Slot>& later = LaterValues();
    if (id > 0) {
        later.insert(later.begin() + (id - 1), {std::move(newValue)});
        return;
    }
    if (KeyCount() > 1)
        later.insert(later.begin(), {std::move(fFirstValue)});
    fFirstValue = std::move(newValue);
}

// The keys' records are out already; `last` is at most the number of values.
template <class Value, class Cached>
void ValueChannel<Value, Cached>::EraseValues(int first, int last) {
    if (first >= last)
        return;
    std::vector<Slot>& later = LaterValues();
    if (first > 0) {
        later.erase(later.begin() + (first - 1), later.begin() + (last - 1));
        return;
    }
    // The value after the erased ones, if there is one, becomes the first.
    if (last <= static_cast<int>(later.size()))
        fFirstValue = std::move(later[last - 1].fValue);
    later.erase(later.begin(), later.begin() + std::min<int>(last, static_cast<int>(later.size())));
}

template <class Value, class Cached>
void ValueChannel<Value, Cached>::SwapValues(int a, int b) {
    std::swap(KeyValue(a), KeyValue(b));
}

template <class Value, class Cached>
void ValueChannel<Value, Cached>::MirrorFirstValue() {
    if (KeyCount() == 0)
        return;
    for (int index = 0; index < PoseCount(); ++index) {
        ValueChannel& pose = Typed(*Pose(index));
        if (pose.KeyCount() > 0)
            pose.fFirstValue = fFirstValue;
    }
}

template <class Value, class Cached>
FieldRef ValueChannel<Value, Cached>::ValueField(int id) {
    return KeyValue(id);
}

template <class Value, class Cached>
bool ValueChannel<Value, Cached>::ReadValue(int id, QK_IoStream* stream) {
    // A string's field reads it quoted; every other value is read by the stream's own form for its type.
    if constexpr (std::is_same_v<Value, QK_String>)
        return ValueField(id).Read(stream);
    else
        return stream->Read(&KeyValue(id));
}

template <class Value, class Cached>
void ValueChannel<Value, Cached>::ExportValue(QK_IoStream* stream, int id) const {
    stream->JSONWriteValue(KeyValue(id));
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

// The value at every frame is worked out from all the keys, since a smooth segment bends by its neighbours.
template <class Value, class Cached>
std::unique_ptr<AnimChannel> ValueChannel<Value, Cached>::KeyedForPlayer() const {
    if (KeyCount() == 0)
        return nullptr;
    const int first = Key(0).fWhen;
    const KeyTiming& lastKey = Key(KeyCount() - 1);
    const InterpSetting& lastInterp = lastKey.fInterp;
    const AnimChannel* lastPose = lastInterp.interpMode == INTERP_POSE ? Pose(lastInterp.PoseIndex()) : nullptr;
    const int end = lastPose ? SaturateToInt(WideFrame{lastKey.fWhen} + std::max(lastInterp.hold, 0) +
                                             std::max(lastPose->Duration(), 0) + 1)
                             : lastKey.fWhen;
    if (WideFrame{end} - first > kMostFramesKeyedForPlayer)
        return nullptr;

    InterpSetting held;
    held.interpMode = INTERP_STEP;
    held.interval = 1;  // A new record has the user's interval.
    // A switch or a text holds its value from each of its own keys, whose record may also say how it changes there.
    const auto recordAt = [&](int frame) -> const InterpSetting& {
        const int own = KeyAt(frame);
        if (Blendable<Value> || own < 0)
            return held;
        const int mode = Key(own).fInterp.interpMode;
        return mode == INTERP_POSE || mode == INTERP_CYCLE ? held : Key(own).fInterp;
    };
    std::unique_ptr<AnimChannel> copy = NewOfSameType();
    ValueChannel& keyed = Typed(*copy);
    // The main timeline's, whatever action is being edited.
    const KeySequence<Value, Cached> timeline(*this);
    const ChannelEvaluator<Value, Cached> evaluator(timeline);
    const auto valueAt = [&](int frame) { return Value(evaluator.ValueAt(frame)); };
    const auto keyAt = [&](int frame, const InterpSetting& interp) {
        keyed.SetValue(frame, valueAt(frame));
        keyed.SetKeyInterp(frame, interp);
    };

    keyed.StartAt(first, valueAt(first));
    keyed.SetKeyInterpByID(0, recordAt(first));
    for (WideFrame frame = WideFrame{first} + 1; frame <= end; ++frame) {
        const int at = static_cast<int>(frame);
        const bool ownKey = !Blendable<Value> && KeyAt(at) >= 0;
        if (ownKey || !SameValue<Value>(valueAt(at), keyed.KeyValue(keyed.KeyCount() - 1)))
            keyAt(at, recordAt(at));
    }
    // After its last key the player goes on as this channel does: it holds, adds noise or cycles.
    if (!lastPose)
        keyAt(end, lastInterp);
    return copy;
}

template class ValueChannel<float>;
template class ValueChannel<bool>;
template class ValueChannel<QK_String>;
template class ValueChannel<QK_Vector2>;
template class ValueChannel<QK_Vector3>;
template class ValueChannel<QK_ColorVector, rgb_color>;
