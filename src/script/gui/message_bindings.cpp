/*
 * Binds QK_Message to Lua, so that scripts can build and read keyed messages. A nested message may
 * have a Lua value of its own, so the functions here that replace or remove a value first detach
 * the one stored under the key, and only then change the message. The plain forms of `Set` share
 * one template for that order. Nested messages go through SetSubMessage, which settles who owns
 * the message before it calls the same template.
 */
#include "base/math/qk_rect.h"
#include "base/math/qk_vector2.h"
#include "base/math/qk_vector3.h"
#include "base/math/rgb_color.h"
#include "base/message/qk_message.h"
#include "script/gui/gui_families.h"

namespace {

/// Whether `inner` is `outer` or lies in it, at any depth.
bool Holds(const QK_Message& outer, const QK_Message& inner) {
    for (int i = 0; i < outer.CountKeys(); ++i) {
        const QK_Message* sub = outer.GetMessage(outer.GetKeyName(i));
        if (sub && Holds(*sub, inner))
            return true;
    }
    // Messages are compared by address, so an equal copy does not count as held.
    return &outer == &inner;
}

/// A sub-message dies when its key is removed or overwritten.
void DetachValue(lua_State* state, const QK_Message& self, const char* key) {
    // Has to run while the key still holds its old value, since the sub-message is found through
    // the key.
    if (const QK_Message* sub = self.GetMessage(key))
        LuaDetach(state, sub);
}

template <class Value>
void Set(QK_Message& self, const char* key, Value value, lua_State* state) {
    DetachValue(state, self, key);
    self.Set(key, value);
}

/// Takes the message over. One that has an owner already, or would come to own itself, is copied.
void SetSubMessage(QK_Message& self, const char* key, LuaNullable<QK_Message> given, lua_State* state) {
    // Places on the Lua stack: the message itself is 1, the key is 2 and the given message is 3.
    constexpr int kSelf = 1;
    constexpr int kGiven = 3;
    QK_Message* sub = given;
    // Holds is also true when both are the same message, so setting a message into itself stores a
    // copy. Setting a part again under the key it already has copies it too, before the old one
    // dies.
    if (sub && (LuaIsPart(state, kGiven) || Holds(*sub, self))) {
        sub = new QK_Message(*sub);
    } else if (sub) {
        LuaDisown(state, kGiven);
        LuaMarkAsPart(state, kGiven, kSelf);
    }
    // For null neither branch runs: the old value is still detached, and the null pointer is what
    // gets set.
    Set(self, key, sub, state);
}

void SetPtr(QK_Message& self, const char* key, void* address, lua_State* state) {
    DetachValue(state, self, key);
    self.SetPtr(key, address);
}

void Remove(QK_Message& self, const char* key, lua_State* state) {
    DetachValue(state, self, key);
    self.Remove(key);
}

void ClearKeys(QK_Message& self, lua_State* state) {
    // All values are detached before the first key goes, so the indices stay valid throughout the
    // loop.
    for (int i = 0; i < self.CountKeys(); ++i)
        DetachValue(state, self, self.GetKeyName(i));
    self.ClearKeys();
}

}  // namespace

void BindMessage(LuaModule& gui) {
    LuaClass<QK_Message>(gui, "QK_Message")
        .Constructible()
        .Method("CountKeys", &QK_Message::CountKeys)
        .Method("GetKeyName", &QK_Message::GetKeyName)
        .Method("HasKey", &QK_Message::HasKey)
        .Method("ClearKeys", ClearKeys)
        .Method("Remove", Remove)
        .Method("Set", SetSubMessage)
        .Method("Set", Set<const QK_Rect&>)
        .Method("Set", Set<const QK_Vector3&>)
        .Method("Set", Set<const QK_Vector2&>)
        .Method("Set", Set<const QK_Point&>)
        .Method("Set", Set<const rgb_color&>)
        .Method("Set", Set<float>)
        .Method("Set", Set<bool>)
        .Method("Set", Set<const char*>)
        .Method("GetString", &QK_Message::GetString)
        .Method("GetBool", &QK_Message::GetBool)
        .Method("GetInt", &QK_Message::GetInt)
        .Method("GetFloat", &QK_Message::GetFloat)
        .Method("GetColor", &QK_Message::GetColor)
        .Method("GetPoint", &QK_Message::GetPoint)
        .Method("GetVector2", &QK_Message::GetVector2)
        .Method("GetVector3", &QK_Message::GetVector3)
        .Method("GetRect", &QK_Message::GetRect)
        .Method("GetMessage", kGivingPart<&QK_Message::GetMessage>)
        .Method("SetPtr", SetPtr)
        .Method("GetPtr", Pick<void*(const char*) const>(&QK_Message::GetPtr))
        .Field("fWhat", &QK_Message::fWhat);
}
