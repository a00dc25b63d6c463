#pragma once

#include <type_traits>

#include "base/math/math_fwd.h"

class AnimChannel;
class QK_IoStream;
class QK_Path;
class QK_String;
class VexoDocWriter;

/// A reference to a variable of any type that documents hold, which can read it and write it.
class FieldRef {
public:
    // The numbers that records hold most, whose references are made where they are asked for.
    FieldRef(bool& value) : FieldRef(&value, &kBoolCodec) {}
    FieldRef(unsigned char& value) : FieldRef(&value, &kByteCodec) {}
    FieldRef(int& value) : FieldRef(&value, &kIntCodec) {}
    FieldRef(float& value) : FieldRef(&value, &kFloatCodec) {}
    /// A quoted string.
    FieldRef(QK_String& text);
    /// A quoted path, relative to the document where that is possible.
    FieldRef(QK_Path& path);
    FieldRef(QK_Vector2& value);
    FieldRef(QK_Vector3& value);
    FieldRef(rgb_color& value);
    FieldRef(QK_ColorVector& value);
    FieldRef(QK_Point& value);
    FieldRef(QK_Rect& value);

    /// An enumerator, as its number. Any number may be read, so the type must have `int` under it.
    template <class Enum>
    requires std::is_enum_v<Enum> && std::is_same_v < std::underlying_type_t<Enum>,
    int > FieldRef(Enum& value) : FieldRef(EnumAt(&value)) {}

    /// A path that is kept in a plain string.
    static FieldRef Path(QK_String& path);

    /// False when the value is missing or malformed. No error is recorded on the stream.
    bool Read(QK_IoStream* stream) const { return fCodec->read(stream, fAddress); }
    void Write(QK_IoStream* stream) const { fCodec->write(stream, fAddress); }
    /// Writes the value alone: an array item, or the value of the key written last.
    void Write(VexoDocWriter& writer) const { fCodec->writeJson(writer, fAddress); }

private:
    struct Codec {
        bool (*read)(QK_IoStream*, void*);
        void (*write)(QK_IoStream*, const void*);
        void (*writeJson)(VexoDocWriter&, const void*);
    };

    FieldRef(void* address, const Codec* codec) : fAddress(address), fCodec(codec) {}
    static FieldRef EnumAt(void* address);
    template <class Form>
    static constexpr Codec CodecOf();
    template <class Form>
    static FieldRef Make(typename Form::Value& value);

    static const Codec kBoolCodec;
    static const Codec kByteCodec;
    static const Codec kIntCodec;
    static const Codec kFloatCodec;

    void* fAddress;
    const Codec* fCodec;
};
