#include "engine/io/field_ref.h"

#include <cstring>

#include "base/io/qk_io_stream.h"
#include "base/io/qk_path.h"
#include "base/math/qk_color_vector.h"
#include "base/math/qk_rect.h"
#include "base/math/qk_vector2.h"
#include "base/math/qk_vector3.h"
#include "engine/io/vexo_doc_writer.h"

namespace {

// A form says how one type of variable is spelt in a document.

template <class Type>
struct PlainForm {
    using Value = Type;
    static bool Read(QK_IoStream* stream, Value* value) { return stream->Read(value); }
    static void Write(QK_IoStream* stream, const Value& value) { stream->Write(value); }
};

struct QuotedForm {
    using Value = QK_String;
    static bool Read(QK_IoStream* stream, Value* text) { return stream->ReadQuoteString(text); }
    static void Write(QK_IoStream* stream, const Value& text) { stream->WriteQuoteString(text); }
};

struct PathForm {
    using Value = QK_String;
    static bool Read(QK_IoStream* stream, Value* path) { return stream->ReadPath(path, true); }
    static void Write(QK_IoStream* stream, const Value& path) { stream->WritePath(path); }
};

// An enumerator may not be reached through a pointer to int, so its bytes are copied.
int EnumValue(const void* address) {
    int number;
    std::memcpy(&number, address, sizeof number);
    return number;
}

bool ReadEnum(QK_IoStream* stream, void* address) {
    int number;
    if (!stream->Read(&number))
        return false;
    std::memcpy(address, &number, sizeof number);
    return true;
}

}  // namespace

template <class Form>
constexpr FieldRef::Codec FieldRef::CodecOf() {
    using Value = typename Form::Value;
    return {
        [](QK_IoStream* stream, void* address) { return Form::Read(stream, static_cast<Value*>(address)); },
        [](QK_IoStream* stream, const void* address) { Form::Write(stream, *static_cast<const Value*>(address)); },
        [](VexoDocWriter& writer, const void* address) { writer.Write(*static_cast<const Value*>(address)); },
    };
}

template <class Form>
FieldRef FieldRef::Make(typename Form::Value& value) {
    static constexpr Codec kCodec = CodecOf<Form>();
    return FieldRef(&value, &kCodec);
}

constinit const FieldRef::Codec FieldRef::kBoolCodec = CodecOf<PlainForm<bool>>();
constinit const FieldRef::Codec FieldRef::kByteCodec = CodecOf<PlainForm<unsigned char>>();
constinit const FieldRef::Codec FieldRef::kIntCodec = CodecOf<PlainForm<int>>();
constinit const FieldRef::Codec FieldRef::kFloatCodec = CodecOf<PlainForm<float>>();
FieldRef::FieldRef(QK_String& text) : FieldRef(Make<QuotedForm>(text)) {}
FieldRef::FieldRef(QK_Path& path) : FieldRef(Path(path)) {}
FieldRef::FieldRef(QK_Vector2& value) : FieldRef(Make<PlainForm<QK_Vector2>>(value)) {}
FieldRef::FieldRef(QK_Vector3& value) : FieldRef(Make<PlainForm<QK_Vector3>>(value)) {}
FieldRef::FieldRef(rgb_color& value) : FieldRef(Make<PlainForm<rgb_color>>(value)) {}
FieldRef::FieldRef(QK_ColorVector& value) : FieldRef(Make<PlainForm<QK_ColorVector>>(value)) {}
FieldRef::FieldRef(QK_Point& value) : FieldRef(Make<PlainForm<QK_Point>>(value)) {}
FieldRef::FieldRef(QK_Rect& value) : FieldRef(Make<PlainForm<QK_Rect>>(value)) {}

FieldRef FieldRef::Path(QK_String& path) {
    return Make<PathForm>(path);
}

FieldRef FieldRef::EnumAt(void* address) {
    static constexpr Codec kCodec = {
        ReadEnum,
        [](QK_IoStream* stream, const void* value) { stream->Write(EnumValue(value)); },
        [](VexoDocWriter& writer, const void* value) { writer.Write(EnumValue(value)); },
    };
    return FieldRef(address, &kCodec);
}
