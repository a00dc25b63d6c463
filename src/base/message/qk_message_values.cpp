// The typed values, and the texts that stand for them.

#include "base/math/numeric.h"
#include "base/math/qk_point.h"
#include "base/math/qk_rect.h"
#include "base/math/qk_vector2.h"
#include "base/math/qk_vector3.h"
#include "base/math/rgb_color.h"
#include "base/message/qk_message.h"
#include "base/text/ascii.h"
#include "base/text/number_text.h"

namespace {

std::string NumberText(int number) {
    return std::to_string(number);
}

std::string NumberText(float number) {
    return FixedText(number);
}

// Joins the numbers with single spaces and none at the ends: a colour of 255, 0, 0, 255 becomes
// "255 0 0 255". The getters read by position, so each must list its fields in the order of its
// setter.
template <class First, class... Rest>
std::string SpacedText(First first, Rest... rest) {
    return (NumberText(first) + ... + (' ' + NumberText(rest)));
}

// The result says only that the key exists: a text without any number still gives true. The text
// of a sub-message is scanned like any other.
template <class... Numbers>
bool GetNumbers(const QK_Message& message, const char* key, Numbers*... numbers) {
    const char* text = nullptr;
    if (!message.Get(key, &text))
        return false;
    NumberScanner(text).ReadAll(numbers...);
    return true;
}

}  // namespace

void QK_Message::Set(const char* key, bool value) {
    SetText(key, value ? "TRUE" : "FALSE");
}

void QK_Message::Set(const char* key, int value) {
    SetText(key, NumberText(value));
}

// Calls `std::to_string` directly, because a `long long` converts equally well to `int` and
// `float` and the call to `NumberText` would be ambiguous.
void QK_Message::Set(const char* key, long long value) {
    SetText(key, std::to_string(value));
}

void QK_Message::Set(const char* key, float value) {
    SetText(key, NumberText(value));
}

void QK_Message::Set(const char* key, const rgb_color& value) {
    SetText(key, SpacedText(value.r, value.g, value.b, value.a));
}

void QK_Message::Set(const char* key, const QK_Point& value) {
    SetText(key, SpacedText(value.x, value.y));
}

void QK_Message::Set(const char* key, const QK_Vector2& value) {
    SetText(key, SpacedText(value.x, value.y));
}

void QK_Message::Set(const char* key, const QK_Vector3& value) {
    SetText(key, SpacedText(value.x, value.y, value.z));
}

void QK_Message::Set(const char* key, const QK_Rect& value) {
    SetText(key, SpacedText(value.left, value.top, value.right, value.bottom));
}

// Stores the address as text and takes no ownership. It has meaning only in this process and while
// the object lives, so it is of no use in a saved message.
void QK_Message::SetPtr(const char* key, const void* pointer) {
    SetText(key, QK_String::PtrToString(pointer, false));
}

bool QK_Message::Get(const char* key, bool* value) const {
    const Pair* pair = FindPair(key);
    // Any text other than "1" or "true" in any case gives false, so an existing key always
    // overwrites `*value`, unlike with the numeric getters. An integer 1 reads back as true, but
    // an integer 2 as false.
    if (pair)
        *value = pair->fText == "1" || EqualsIgnoringCase(pair->fText.View(), "true");
    return pair != nullptr;
}

bool QK_Message::Get(const char* key, int* value) const {
    return GetNumbers(*this, key, value);
}

bool QK_Message::Get(const char* key, long long* value) const {
    return GetNumbers(*this, key, value);
}

bool QK_Message::Get(const char* key, float* value) const {
    return GetNumbers(*this, key, value);
}

bool QK_Message::Get(const char* key, rgb_color* value) const {
    // The channels go through `int` so that a number too large for a byte is clamped instead of
    // wrapping. They start from the current colour, which keeps the channels that the text leaves
    // out: "300 20" read over opaque black gives 255, 20, 0, 255. With a missing key the same
    // colour is written back.
    int red = value->r;
    int green = value->g;
    int blue = value->b;
    int alpha = value->a;
    const bool found = GetNumbers(*this, key, &red, &green, &blue, &alpha);
    *value = {ClampToByte(red), ClampToByte(green), ClampToByte(blue), ClampToByte(alpha)};
    return found;
}

bool QK_Message::Get(const char* key, QK_Point* value) const {
    return GetNumbers(*this, key, &value->x, &value->y);
}

bool QK_Message::Get(const char* key, QK_Vector2* value) const {
    return GetNumbers(*this, key, &value->x, &value->y);
}

bool QK_Message::Get(const char* key, QK_Vector3* value) const {
    return GetNumbers(*this, key, &value->x, &value->y, &value->z);
}

// Four plain numbers in the order left, top, right, bottom, as `Set` writes them. Nothing here
// orders the edges, so a rectangle stored inverted comes back inverted.
bool QK_Message::Get(const char* key, QK_Rect* value) const {
    return GetNumbers(*this, key, &value->left, &value->top, &value->right, &value->bottom);
}

bool QK_Message::GetPtr(const char* key, void** pointer) const {
    const Pair* pair = FindPair(key);
    if (pair)
        *pointer = pair->fText.AsPtr();
    return pair != nullptr;
}

// The alpha of 255 serves more than missing keys: a text with only three numbers also comes out
// opaque.
rgb_color QK_Message::GetColor(const char* key) const {
    return GetOr(key, rgb_color{0, 0, 0, 255});
}

QK_Point QK_Message::GetPoint(const char* key) const {
    return GetOr(key, QK_Point{0, 0});
}

QK_Vector2 QK_Message::GetVector2(const char* key) const {
    return GetOr(key, QK_Vector2{0, 0});
}

QK_Vector3 QK_Message::GetVector3(const char* key) const {
    return GetOr(key, QK_Vector3{0, 0, 0});
}

QK_Rect QK_Message::GetRect(const char* key) const {
    return GetOr(key, QK_Rect{0, 0, 0, 0});
}

void* QK_Message::GetPtr(const char* key) const {
    return QK_String(GetString(key)).AsPtr();
}
