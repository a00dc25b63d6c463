/*
 * Gives the channel templates what they must know of a value type at compile time. ChannelTraits
 * supplies the channel class, type code and number of handle dimensions; each specialisation adds
 * a class name, a zero and, for values that can be blended, Split and Join. The primary template
 * is only declared, so a channel of a type without a specialisation does not compile.
 */
#pragma once

#include <array>
#include <optional>

#include "engine/anim/anim_bool.h"
#include "engine/anim/anim_color.h"
#include "engine/anim/anim_string.h"
#include "engine/anim/anim_val.h"
#include "engine/anim/anim_vec2.h"
#include "engine/anim/anim_vec3.h"

/// All that differs between the six types of channel. A value that can be blended splits into float components.
template <class Value>
struct ValueTraits;

// The presence of Split alone decides this: bool and QK_String lack it, so templates take their
// non-blending branch for them.
template <class Value>
concept Blendable = requires(const Value& value) {
    ValueTraits<Value>::Split(value);
};

/// The slice of the noise that a component samples, so that components wander apart; none for a steady component.
using NoiseSeed = std::optional<float>;
inline constexpr float kSecondNoiseSeed = 6.3456f;
inline constexpr float kThirdNoiseSeed = -3.2345f;

template <class ChannelClass, int type, int bezierDimensions = 1>
struct ChannelTraits {
    using Channel = ChannelClass;
    static constexpr int kType = type;
    static constexpr int kBezierDimensions = bezierDimensions;
};

template <>
struct ValueTraits<bool> : ChannelTraits<AnimBool, CHANNEL_BOOL> {
    static constexpr const char* kClassName = "AnimBool";
    static bool Zero() { return false; }
};

template <>
struct ValueTraits<QK_String> : ChannelTraits<AnimString, CHANNEL_STRING> {
    static constexpr const char* kClassName = "AnimString";
    // Refers to a static, because GetValueByID returns strings by const reference and a temporary
    // would dangle.
    static const QK_String& Zero() {
        static const QK_String kEmpty;
        return kEmpty;
    }
};

template <>
struct ValueTraits<float> : ChannelTraits<AnimVal, CHANNEL_VAL> {
    static constexpr const char* kClassName = "AnimVal";
    static float Zero() { return 0; }
    static std::array<float, 1> Split(float v) { return {v}; }
    static float Join(const std::array<float, 1>& c) { return c[0]; }
};

template <>
struct ValueTraits<QK_Vector2> : ChannelTraits<AnimVec2, CHANNEL_VEC2, 2> {
    static constexpr const char* kClassName = "AnimVec2";
    static constexpr NoiseSeed kNoiseSeeds[] = {kSecondNoiseSeed, kThirdNoiseSeed};
    static QK_Vector2 Zero() { return {0, 0}; }
    // The order of components is shared with Join, kNoiseSeeds and the dimension index that Slope
    // uses, so they have to change together.
    static std::array<float, 2> Split(const QK_Vector2& v) { return {v.x, v.y}; }
    static QK_Vector2 Join(const std::array<float, 2>& c) { return {c[0], c[1]}; }
};

template <>
struct ValueTraits<QK_Vector3> : ChannelTraits<AnimVec3, CHANNEL_VEC3, 3> {
    static constexpr const char* kClassName = "AnimVec3";
    static constexpr NoiseSeed kNoiseSeeds[] = {0.0f, kSecondNoiseSeed, kThirdNoiseSeed};
    static QK_Vector3 Zero() { return {0, 0, 0}; }
    static std::array<float, 3> Split(const QK_Vector3& v) { return {v.x, v.y, v.z}; }
    static QK_Vector3 Join(const std::array<float, 3>& c) { return {c[0], c[1], c[2]}; }
};

// Four components but the default single handle dimension, since a colour's components share one
// pair of handles.
template <>
struct ValueTraits<QK_ColorVector> : ChannelTraits<AnimColor, CHANNEL_COLOR> {
    static constexpr const char* kClassName = "AnimColor";
    // Alpha has no seed, so noise leaves the opacity steady.
    static constexpr NoiseSeed kNoiseSeeds[] = {0.0f, kSecondNoiseSeed, kThirdNoiseSeed, std::nullopt};
    static QK_ColorVector Zero() { return {0, 0, 0, 1}; }
    static std::array<float, 4> Split(const QK_ColorVector& v) { return {v.r, v.g, v.b, v.a}; }
    static QK_ColorVector Join(const std::array<float, 4>& c) { return {c[0], c[1], c[2], c[3]}; }
};
