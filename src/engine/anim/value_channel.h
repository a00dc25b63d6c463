#pragma once

#include <type_traits>

#include "engine/anim/anim_channel.h"

template <class Value, class Cached>
class KeySequence;

/// A channel whose keys hold a `Value`, and which caches its value at the current frame as a `Cached`.
/// It is compiled once, for the six named channel classes; use those.
template <class Value, class Cached = Value>
class ValueChannel : public AnimChannel {
public:
    /// Strings are never blended, so theirs is a reference to a key's value, valid until the channel changes.
    using Result = std::conditional_t<std::is_same_v<Value, QK_String>, const Value&, Value>;

    /// One key at frame 0, holding zero (for a colour, opaque black).
    ValueChannel();
    /// One key at frame 0, holding `initial`.
    explicit ValueChannel(Value initial);
    ValueChannel(const ValueChannel& other);
    ValueChannel(ValueChannel&& other) noexcept;
    ValueChannel& operator=(const ValueChannel& other);
    ValueChannel& operator=(ValueChannel&& other) noexcept;
    ~ValueChannel() override;

    Result GetValue(int frame) const;
    /// Makes a key or changes the one at `frame`. Frame 0 of an active action is also the main timeline's.
    void SetValue(int frame, Value newValue);
    /// Starts afresh at `frame`, with one key there: the channel of something that was made at that frame.
    void StartAt(int frame, Value initial);

    // These leave `value` as it is.
    Result GetValueByID(int id) const;
    void SetValueByID(int id, Value newValue);
    void SetValueForSelectedKeys(Value newValue);
    /// Replaces the value of every key, in the main timeline and in all actions, by `transform(value)`.
    template <class Transform>
    void TransformValues(const Transform& transform) {
        for (int pose = 0; pose < PoseCount(); ++pose)
            Typed(*Pose(pose)).TransformValues(transform);
        for (int id = 0; id < KeyCount(); ++id)
            KeyValue(id) = transform(KeyValue(id));
    }

    void SetCurFrame(int frame) final;
    void StoreValue() final;
    void AddKey(int frame) final;
    void Reset(int frame) final;
    void InsertPose(const char* name, int frame) final;
    float AddPose(const char* name, int frame, float weight) final;

    /// The value at the current frame. Changing it makes no key until StoreValue.
    Cached value;

protected:
    static ValueChannel& Typed(AnimChannel& channel) { return static_cast<ValueChannel&>(channel); }
    static const ValueChannel& Typed(const AnimChannel& channel) { return static_cast<const ValueChannel&>(channel); }

    /// The value of a key of this channel itself.
    Value& KeyValue(int id) { return id == 0 ? fFirstValue : LaterValues()[id - 1].fValue; }
    const Value& KeyValue(int id) const {
        return id == 0 ? fFirstValue : static_cast<const ValueStore&>(*StoreIfAny()).fLaterValues[id - 1].fValue;
    }

private:
    friend class KeySequence<Value, Cached>;

    /// A wrapper, because a vector of plain bools has no addressable items.
    struct Slot {
        Value fValue;
    };

    struct ValueStore final : ChannelStore {
        static std::unique_ptr<ChannelStore> Make() { return std::make_unique<ValueStore>(); }
        std::unique_ptr<ChannelStore> Clone() const override { return std::make_unique<ValueStore>(*this); }

        /// The values of the keys after the first.
        std::vector<Slot> fLaterValues;
    };

    static const ChannelKind kKind;

    const ChannelKind& Kind() const final;
    std::unique_ptr<AnimChannel> NewOfSameType() const final;
    std::unique_ptr<AnimChannel> Clone() const final;
    void AppendValue() final;
    void EraseValues(int first, int last) final;
    void SwapValues(int a, int b) final;
    void MirrorFirstValue() final;
    FieldRef ValueField(int id) final;
    bool ReadValue(int id, QK_IoStream* stream) final;
    void ExportValue(QK_IoStream* stream, int id) const final;
    float Slope(int frame, int dimension) const final;
    std::unique_ptr<AnimChannel> KeyedForPlayer() const final;

    void SetOwnValue(int frame, Value newValue);
    std::vector<Slot>& LaterValues() { return static_cast<ValueStore&>(Store()).fLaterValues; }
    /// Follows the insertion of the key's record.
    void InsertValue(int id, Value newValue);

    Value fFirstValue;  ///< Not used while there are no keys.
};
