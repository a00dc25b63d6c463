// Vectors, colours, points and rectangles, as tokens and as JSON.

#include "base/io/json_members.h"
#include "base/io/qk_io_stream.h"

namespace {

/// Reads the given members of `*target`, all of them or none.
template <class Value, class... Members>
bool ReadMembers(QK_IoStream& stream, Value* target, Members... members) {
    // Reading into a copy keeps `*target` whole when a later member cannot be read, and carries
    // over the members that are not listed.
    Value value = *target;
    if (!stream.ReadAll(&(value.*members)...))
        return false;
    *target = value;
    return true;
}

// Keys and their order come from JsonMembers, as in the JSON writer's own WriteObject, so both
// kinds of JSON name the members alike.
template <class Value>
void WriteObject(QK_IoStream& stream, const Value& value) {
    // The brace goes out before the first member and a comma before each later one: two members
    // take '{', ',' and then the closing '}'. Without a member no '{' would be written, so
    // JsonMembers must give at least one.
    char lead = '{';
    for (const auto& [key, number] : JsonMembers(value)) {
        stream.WriteChar(std::exchange(lead, ','));
        stream.JSONWrite(key, number, false);
    }
    stream.WriteChar('}');
}

}  // namespace

// The order of the members must stay that of WriteVector2, or x and y would change places when
// read back.
bool QK_IoStream::ReadVector2(QK_Vector2* value) {
    return ReadMembers(*this, value, &QK_Vector2::x, &QK_Vector2::y);
}

bool QK_IoStream::ReadVector3(QK_Vector3* value) {
    return ReadMembers(*this, value, &QK_Vector3::x, &QK_Vector3::y, &QK_Vector3::z);
}

// Alpha is required too: when it cannot be read, r, g and b also keep their old values.
bool QK_IoStream::ReadColor(rgb_color* value) {
    return ReadMembers(*this, value, &rgb_color::r, &rgb_color::g, &rgb_color::b, &rgb_color::a);
}

bool QK_IoStream::ReadColor(QK_ColorVector* value) {
    return ReadMembers(*this, value, &QK_ColorVector::r, &QK_ColorVector::g, &QK_ColorVector::b, &QK_ColorVector::a);
}

bool QK_IoStream::ReadPoint(QK_Point* value) {
    return ReadMembers(*this, value, &QK_Point::x, &QK_Point::y);
}

bool QK_IoStream::ReadRect(QK_Rect* value) {
    return ReadMembers(*this, value, &QK_Rect::left, &QK_Rect::top, &QK_Rect::right, &QK_Rect::bottom);
}

void QK_IoStream::WriteVector2(const QK_Vector2& value) {
    WriteSpaced(value.x, value.y);
}

void QK_IoStream::WriteVector3(const QK_Vector3& value) {
    WriteSpaced(value.x, value.y, value.z);
}

void QK_IoStream::WriteColor(const rgb_color& value) {
    WriteSpaced(value.r, value.g, value.b, value.a);
}

void QK_IoStream::WriteColor(const QK_ColorVector& value) {
    WriteSpaced(value.r, value.g, value.b, value.a);
}

void QK_IoStream::WritePoint(const QK_Point& value) {
    WriteSpaced(value.x, value.y);
}

// These are four edges, not a corner and a size, in the order that ReadRect expects.
void QK_IoStream::WriteRect(const QK_Rect& value) {
    WriteSpaced(value.left, value.top, value.right, value.bottom);
}

void QK_IoStream::JSONWriteValue(const QK_Vector2& value) {
    WriteObject(*this, value);
}

void QK_IoStream::JSONWriteValue(const QK_Vector3& value) {
    WriteObject(*this, value);
}

// JsonMembers decides which members appear here, whereas WriteColor names its four itself.
void QK_IoStream::JSONWriteValue(const rgb_color& value) {
    WriteObject(*this, value);
}

void QK_IoStream::JSONWriteValue(const QK_ColorVector& value) {
    WriteObject(*this, value);
}

void QK_IoStream::JSONWriteValue(const QK_Point& value) {
    WriteObject(*this, value);
}

void QK_IoStream::JSONWriteValue(const QK_Rect& value) {
    WriteObject(*this, value);
}
