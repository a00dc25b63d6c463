/*
 * Exposes animation channels and their key interpolation to scripts. The record `InterpSetting`
 * and the base `AnimChannel` are registered first, then one template registers the six channels
 * that hold values. What does not depend on the value type, such as key timing, selection and
 * interpolation, sits on the base, and the template adds the typed setters, getters and the
 * `value` field.
 */
#include "engine/anim/anim_bool.h"
#include "engine/anim/anim_color.h"
#include "engine/anim/anim_string.h"
#include "engine/anim/anim_val.h"
#include "engine/anim/anim_vec2.h"
#include "engine/anim/anim_vec3.h"
#include "script/vexo/vexo_families.h"

// Gives the wrapped byte type a name on the Lua side. `InterpSetting::flags` is bound through
// `AsOpaque`, so scripts meet it as this named type and not as a plain number like the fields
// beside it.
LUA_TYPE_NAME(LuaOpaque<std::uint8_t>, "uint8")

namespace {

void BindInterpSetting(LuaModule& vexo) {
    // `Constructible` matters here: a script needs a record of its own to hand to the
    // `GetKeyInterp` form that fills an `InterpSetting&`.
    LuaClass<InterpSetting>(vexo, "InterpSetting")
        .Constructible()
        .Method("Reset", &InterpSetting::Reset)
        .Method("BezierOutAngle", &InterpSetting::BezierOutAngle)
        .Method("SetBezierOutAngle", &InterpSetting::SetBezierOutAngle)
        .Method("BezierInAngle", &InterpSetting::BezierInAngle)
        .Method("SetBezierInAngle", &InterpSetting::SetBezierInAngle)
        .Method("BezierOutPercentage", &InterpSetting::BezierOutPercentage)
        .Method("SetBezierOutPercentage", &InterpSetting::SetBezierOutPercentage)
        .Method("BezierInPercentage", &InterpSetting::BezierInPercentage)
        .Method("SetBezierInPercentage", &InterpSetting::SetBezierInPercentage)
        .Field("interpMode", &InterpSetting::interpMode)
        .Field("val1", &InterpSetting::val1)
        .Field("val2", &InterpSetting::val2)
        .Field("interval", &InterpSetting::interval)
        .Field("hold", &InterpSetting::hold)
        .Field("stagger", &InterpSetting::stagger)
        .Field("tags", &InterpSetting::tags)
        .Field("flags", AsOpaque(&InterpSetting::flags));
}

void BindChannel(LuaModule& vexo) {
    using SetRecord = void(int, const InterpSetting&);
    using SetNumbers = void(int, int, float, float);
    using GetRecord = void(int, InterpSetting&) const;
    using GetNumbers = void(int, int*, float*, float*) const;
    // The interpolation setters and getters are overloaded, so a bare member pointer would be
    // ambiguous and `Pick` names the wanted signature. The getter signatures end in const because
    // that is part of a member function's type. Both forms share one script name: one carries a
    // whole record, the other a mode and two floats.
    LuaClass<AnimChannel>(vexo, "AnimChannel")
        .Method("ChannelType", &AnimChannel::ChannelType)
        .Method("CountKeys", &AnimChannel::CountKeys)
        .Method("Duration", &AnimChannel::Duration)
        .Method("Clear", &AnimChannel::Clear)
        .Method("ClearAfter", &AnimChannel::ClearAfter)
        .Method("ClearBefore", &AnimChannel::ClearBefore)
        .Method("StoreValue", &AnimChannel::StoreValue)
        .Method("AddKey", &AnimChannel::AddKey)
        .Method("Reset", &AnimChannel::Reset)
        .Method("HasKey", &AnimChannel::HasKey)
        .Method("GetClosestKeyID", &AnimChannel::GetClosestKeyID)
        .Method("DeleteKey", &AnimChannel::DeleteKey)
        .Method("DeleteKeyByID", &AnimChannel::DeleteKeyByID)
        .Method("SwapKeys", &AnimChannel::SwapKeys)
        .Method("GetKeyWhen", &AnimChannel::GetKeyWhen)
        .Method("SetKeyWhen", &AnimChannel::SetKeyWhen)
        .Method("SetKeyWhenNoRestriction", &AnimChannel::SetKeyWhenNoRestriction)
        .Method("MakeKeyframesConsistent", &AnimChannel::MakeKeyframesConsistent)
        .Method("SetKeyInterp", Pick<SetRecord>(&AnimChannel::SetKeyInterp))
        .Method("SetKeyInterp", Pick<SetNumbers>(&AnimChannel::SetKeyInterp))
        .Method("GetKeyInterp", Pick<GetNumbers>(&AnimChannel::GetKeyInterp))
        .Method("GetKeyInterp", Pick<GetRecord>(&AnimChannel::GetKeyInterp))
        .Method("SetKeyInterpByID", Pick<SetRecord>(&AnimChannel::SetKeyInterpByID))
        .Method("SetKeyInterpByID", Pick<SetNumbers>(&AnimChannel::SetKeyInterpByID))
        .Method("GetKeyInterpByID", Pick<GetNumbers>(&AnimChannel::GetKeyInterpByID))
        .Method("GetKeyInterpByID", Pick<GetRecord>(&AnimChannel::GetKeyInterpByID))
        .Method("GetKeyInterpMode", &AnimChannel::GetKeyInterpMode)
        .Method("GetKeyInterpModeByID", &AnimChannel::GetKeyInterpModeByID)
        .Method("SetKeySelected", &AnimChannel::SetKeySelected)
        .Method("IsKeySelected", &AnimChannel::IsKeySelected)
        .Method("SetKeySelectedByID", &AnimChannel::SetKeySelectedByID)
        .Method("IsKeySelectedByID", &AnimChannel::IsKeySelectedByID);
}

/// `Values` are the types that a key can be set from, in the order in which they are tried.
template <class Channel, class... Values>
void BindValueChannel(LuaModule& vexo) {
    // The folds register one overload for each type in `Values`, first all of `SetValue`, then all
    // of `SetValueByID`. For AnimColor that gives SetValue(int, rgb_color), SetValue(int,
    // QK_ColorVector), then the same pair by ID. `Pick` wants the exact parameter type, so a
    // channel whose setter takes a reference would not compile with a plain value type here.
    LuaClass<Channel, AnimChannel> channel(vexo, LuaTypeName<Channel>());
    (channel.Method("SetValue", Pick<void(int, Values)>(&Channel::SetValue)), ...);
    (channel.Method("SetValueByID", Pick<void(int, Values)>(&Channel::SetValueByID)), ...);
    channel.Method("GetValue", &Channel::GetValue)
        .Method("GetValueByID", &Channel::GetValueByID)
        .Field("value", &Channel::value);
}

}  // namespace

void BindChannels(LuaModule& vexo) {
    BindInterpSetting(vexo);
    BindChannel(vexo);
    // The list after the channel type is what its setters accept. A new channel needs a Lua type
    // name as well, since the template takes the class name from `LuaTypeName`.
    BindValueChannel<AnimVal, float>(vexo);
    BindValueChannel<AnimVec2, QK_Vector2>(vexo);
    // The only channel with two setter types; putting QK_ColorVector first would change which one
    // is tried first.
    BindValueChannel<AnimColor, rgb_color, QK_ColorVector>(vexo);
    BindValueChannel<AnimBool, bool>(vexo);
    BindValueChannel<AnimString, const char*>(vexo);
    BindValueChannel<AnimVec3, QK_Vector3>(vexo);
}
