#pragma once

#include <optional>

#include "engine/anim/key_time.h"
#include "engine/anim/value_channel.h"

/// The keys of one timeline as the evaluator sees them. An action that a key plays starts from that key's value, and
/// may run on to the value of the key after it. The sequence shows both without changing the action.
template <class Value, class Cached>
class KeySequence {
public:
    using Channel = ValueChannel<Value, Cached>;

    explicit KeySequence(const Channel& channel) : fChannel(channel), fOwnCount(channel.KeyCount()) {}

    int Count() const { return fOwnCount + (fTailValue != nullptr); }
    WideFrame When(int id) const { return id < fOwnCount ? fChannel.Key(id).fWhen : fTailFrame; }

    const InterpSetting& Interp(int id) const {
        static const InterpSetting kTailInterp;
        return id < fOwnCount ? fChannel.Key(id).fInterp : kTailInterp;
    }

    const Value& KeyValue(int id) const {
        if (id >= fOwnCount)
            return *fTailValue;
        return id == 0 && fFirstValue ? *fFirstValue : fChannel.KeyValue(id);
    }

    /// The last key at or before `frame`; 0 when there is none.
    int Closest(WideFrame frame) const {
        return fTailValue && frame >= fTailFrame ? fOwnCount : fChannel.KeyAtOrBefore(frame);
    }

    int Duration() const { return fChannel.OwnDuration(); }

    /// The action that a key plays, if it plays one, starting from the key's value.
    std::optional<KeySequence> PosePlayedBy(int id) const {
        const InterpSetting& interp = Interp(id);
        const AnimChannel* pose = interp.interpMode == INTERP_POSE ? fChannel.Pose(interp.PoseIndex()) : nullptr;
        if (!pose)
            return std::nullopt;
        KeySequence played(Channel::Typed(*pose));
        played.StartFrom(KeyValue(id));
        return played;
    }

    // Both values must outlive the sequence.
    void StartFrom(const Value& value) { fFirstValue = &value; }
    void AppendKey(WideFrame frame, const Value& value) {
        if (fOwnCount > 0 && frame <= When(fOwnCount - 1))
            return;
        fTailFrame = frame;
        fTailValue = &value;
    }

private:
    const Channel& fChannel;
    int fOwnCount;
    const Value* fFirstValue = nullptr;
    const Value* fTailValue = nullptr;
    WideFrame fTailFrame = 0;
};
