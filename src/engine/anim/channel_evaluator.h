/*
 * Finds a channel's value at a frame from its keys alone, without changing them. ValueAt looks up
 * the key that governs the frame, follows cycles back to an earlier frame, and then splits by
 * type: switches and texts keep the key's value, while blendable values are interpolated, one
 * component at a time, towards the next key. A key that plays an action hands the frame to a
 * second evaluator over the action's own keys, so evaluation can recurse. Frames are counted from
 * 1 inside an action, and each hand-over converts them.
 */
#pragma once

#include <algorithm>

#include "base/math/qk_math.h"
#include "engine/anim/key_sequence.h"
#include "engine/anim/segment_curve.h"
#include "engine/anim/value_traits.h"

/// Works out the value of a sequence of keys at a frame.
template <class Value, class Cached>
class ChannelEvaluator {
public:
    using Keys = KeySequence<Value, Cached>;
    using Result = typename ValueChannel<Value, Cached>::Result;

    explicit ChannelEvaluator(const Keys& keys) : fKeys(keys), fLast(keys.Count() - 1) {}

    // Frames up to the first key get that key's own value, even if it has an action or a cycle.
    Result ValueAt(WideFrame frame) const {
        if (fLast < 0)
            return Traits::Zero();
        // A cycle always leads to an earlier frame, so the loop ends.
        while (frame > fKeys.When(0)) {
            const int id = fKeys.Closest(frame);
            if (frame == fKeys.When(id))
                return ValueOnKey(id);
            // Applies to the last key whatever its mode: at 40 with a hold of 5, frames 41 to 45
            // show its value, and its cycle, noise or action is seen from 46. For earlier keys,
            // BlendedValue deals with the hold.
            if (id == fLast && frame - fKeys.When(id) <= fKeys.Interp(id).hold)
                return fKeys.KeyValue(id);
            if (fKeys.Interp(id).interpMode != INTERP_CYCLE)
                return id == fLast ? ValueAfterLastKey(frame) : ValueAfterKey(frame, id);
            frame = FrameInCycle(frame, id);
        }
        return fKeys.KeyValue(0);
    }

private:
    using Traits = ValueTraits<Value>;

    static Result Evaluate(const Keys& keys, WideFrame frame) { return ChannelEvaluator(keys).ValueAt(frame); }

    WideFrame Stepped(WideFrame frame, WideFrame start, int id) const {
        const auto nextKey = id < fLast ? std::optional(fKeys.When(id + 1)) : std::nullopt;
        return SteppedFrame(frame, start, fKeys.Interp(id), nextKey);
    }

    WideFrame FrameInCycle(WideFrame frame, int id) const {
        const WideFrame keyFrame = fKeys.When(id);
        const InterpSetting& interp = fKeys.Interp(id);
        // Switches cycle in steps only after their last key, and texts never do.
        if (Blendable<Value> || (std::is_same_v<Value, bool> && id == fLast))
            frame = Stepped(frame, keyFrame, id);
        return CycledFrame(frame, keyFrame, CycleStart(keyFrame, interp), interp.hold);
    }

    /// The value of the key's action, whose frame 1 falls on the key; the key's own value when it plays none.
    Result PoseOrKeyValue(WideFrame frame, int id) const {
        // For a key at 20, frame 24 is frame 5 of the action.
        if (const auto pose = fKeys.PosePlayedBy(id))
            return Evaluate(*pose, frame + 1 - fKeys.When(id));
        return fKeys.KeyValue(id);
    }

    // The value that a neighbouring segment leads to or from. For a key that plays an action this
    // is the action's frame 1, not the value stored in the key, except on the first key.
    Result ValueOnKey(int id) const {
        if (id == 0)
            return fKeys.KeyValue(0);
        return PoseOrKeyValue(fKeys.When(id), id);
    }

    Result ValueAfterLastKey(WideFrame frame) const {
        if constexpr (Blendable<Value>) {
            const InterpSetting& interp = fKeys.Interp(fLast);
            if (interp.interpMode == INTERP_NOISY)
                return WithNoise(fKeys.KeyValue(fLast), Stepped(frame, fKeys.When(fLast), fLast), interp);
        }
        return PoseOrKeyValue(frame, fLast);
    }

    Result ValueAfterKey(WideFrame frame, int id) const {
        if constexpr (Blendable<Value>)
            return BlendedValue(frame, id);
        else
            return PoseOrKeyValue(frame, id);
    }

    // The rest serves values that can be blended.

    Value BlendedValue(WideFrame frame, int id) const {
        // The order matters: the hold comes first, then the stepping by interval, and only the
        // stepped frame is given to the action or the curve, so that all of them move in the same
        // steps.
        const InterpSetting& interp = fKeys.Interp(id);
        const WideFrame start = fKeys.When(id) + std::max(interp.hold, 0);
        if (frame <= start)
            return fKeys.KeyValue(id);
        const WideFrame shown = Stepped(frame, start, id);
        if (shown == fKeys.When(id))
            return fKeys.KeyValue(id);
        if (const auto pose = fKeys.PosePlayedBy(id))
            return ValueInPose(*pose, shown, id);

        // The frame is past `start` and short of the next key, so the divisor is above zero. With
        // keys at 10 and 20 and a hold of 4, a shown frame of 17 gives 3/6.
        const float fraction = static_cast<float>(shown - start) / static_cast<float>(fKeys.When(id + 1) - start);
        const Value value = ValueOnCurves(static_cast<float>(shown), fraction, id);
        return interp.interpMode == INTERP_NOISY ? WithNoise(value, shown, interp) : value;
    }

    /// Once an action has played, its last key leads on to the next key of the timeline.
    Value ValueInPose(Keys pose, WideFrame frame, int id) const {
        const WideFrame start = fKeys.When(id) + fKeys.Interp(id).hold;
        if (frame - start < pose.Duration())
            return Evaluate(pose, frame + 1 - fKeys.When(id));
        const Value destination = ValueOnKey(id + 1);
        pose.StartFrom(fKeys.KeyValue(0));
        pose.AppendKey(fKeys.When(id + 1) + 1 - start, destination);
        return Evaluate(pose, frame + 1 - start);
    }

    struct Point {
        WideFrame fFrame;
        Value fValue;

        QK_Vector2 Component(size_t index) const { return {static_cast<float>(fFrame), Traits::Split(fValue)[index]}; }
    };

    /// The hold of key `id` shifts its predecessor too. The first key stands in for the one that it lacks.
    Point PointBefore(int id) const {
        const int hold = fKeys.Interp(id).hold;
        return id > 0 ? Point{fKeys.When(id - 1) + hold, ValueOnKey(id - 1)} : Point{hold, fKeys.KeyValue(0)};
    }

    // Past the last key, a point is made up as far beyond it as the key before it lies behind:
    // keys at 10 and 30 give 50. Its value is what the last key shows there by its hold or its
    // action. `id` must be at least 1, which holds because the caller passes the end of a segment.
    Point PointAfter(int id) const {
        if (id < fLast)
            return {fKeys.When(id + 1), ValueOnKey(id + 1)};
        const WideFrame frame = 2 * fKeys.When(id) - fKeys.When(id - 1);
        const bool held = frame - fKeys.When(id) <= fKeys.Interp(id).hold;
        return {frame, held ? fKeys.KeyValue(id) : PoseOrKeyValue(frame, id)};
    }

    Value ValueOnCurves(float frame, float fraction, int id) const {
        const InterpSetting& interp = fKeys.Interp(id);
        const Point from = {fKeys.When(id) + interp.hold, fKeys.KeyValue(id)};
        const Point to = {fKeys.When(id + 1), ValueOnKey(id + 1)};
        // Neighbours are worked out just for the modes that use them, since each may mean
        // evaluating an action.
        const bool usesNeighbours = UsesNeighbourKeys(interp.interpMode);
        const Point before = usesNeighbours ? PointBefore(id) : from;
        const Point after = usesNeighbours ? PointAfter(id + 1) : to;

        auto components = Traits::Split(from.fValue);
        for (size_t c = 0; c < components.size(); ++c) {
            const SegmentCurve curve = {before.Component(c), from.Component(c), to.Component(c), after.Component(c)};
            // Components beyond the number of Bezier dimensions share the last set of handles;
            // with one dimension, all use set 0.
            const int dimension = std::min(static_cast<int>(c), Traits::kBezierDimensions - 1);
            components[c] = curve.ValueAt(frame, fraction, interp, dimension);
        }
        return Traits::Join(components);
    }

    /// A number has no fixed seed: it draws one from the keys, so that unlike channels shake differently.
    NoiseSeed SeedOf(size_t component, float value) const {
        if constexpr (std::is_same_v<Value, float>) {
            // With 3 keys and a last value of 2 the seed is 13, and a value of 4 makes it 3.25.
            // Adding a key or changing the last one therefore alters the noise of the whole
            // channel. A value near zero is not divided by.
            const float seed = 5 * fKeys.KeyValue(fLast) + static_cast<float>(fKeys.Count() % 65536);
            return std::fabs(value) > kEpsilon ? seed / value : seed;
        } else {
            return Traits::kNoiseSeeds[component];
        }
    }

    Value WithNoise(const Value& value, WideFrame frame, const InterpSetting& interp) const {
        auto components = Traits::Split(value);
        for (size_t c = 0; c < components.size(); ++c) {
            // A component without a seed is left as it is.
            if (const NoiseSeed seed = SeedOf(c, components[c]))
                components[c] +=
                    QK_Math::Noise({static_cast<float>(frame), components[c], *seed}, interp.val1, interp.val2);
        }
        return Traits::Join(components);
    }

    // Held by reference, so the keys must outlive the evaluator, and their number must not change
    // meanwhile, as fLast is taken once. It is -1 when there are no keys.
    const Keys& fKeys;
    int fLast;
};
