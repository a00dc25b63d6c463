#pragma once

#include "engine/anim/value_channel.h"

extern template class ValueChannel<QK_String>;

/// A keyframed text, which keeps a key's value until the next key. Texts it returns are valid until it changes.
class AnimString final : public ValueChannel<QK_String> {
public:
    using ValueChannel::ValueChannel;

    const char* GetValue(int frame) const;
    void SetValue(int frame, const char* text);
    /// Null when `id` is out of range.
    const char* GetValueByID(int id) const;
    void SetValueByID(int id, const char* text);

    /// The texts on either side of `frame`, and how far it lies from the one to the other: a cross-fade.
    void GetInterp(int frame, QK_String& current, QK_String& next, float& fraction) const;

private:
    /// A cross-fade between the texts at two frames.
    struct Fade {
        int fFrom;
        int fTo;
        float fFraction;
    };

    Fade FadeInPose(int frame, int id) const;
    Fade FadeInCycle(int frame, int id) const;
    float FractionBetweenKeys(int frame, int id) const;
};
