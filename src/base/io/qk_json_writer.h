#pragma once

#include <memory>

#include "base/math/math_fwd.h"

class QK_IoStream;

/// Builds one JSON text in memory, member by member, and hands it to a stream.
class QK_JSONWriter {
public:
    QK_JSONWriter();
    ~QK_JSONWriter();

    void StartObject();
    void EndObject();
    void StartArray();
    void EndArray();
    void WriteKey(const char* key);

    void Write(char character);  ///< As a string.
    void Write(unsigned char value) { Write(static_cast<long long>(value)); }
    void Write(int value) { Write(static_cast<long long>(value)); }
    void Write(long long value);
    void Write(float value);  ///< As in documents, not-a-number is 0 and both infinities are 1000000.
    void Write(bool value);
    void Write(const char* text);
    void Write(const QK_Vector2& value);
    void Write(const QK_Vector3& value);
    void Write(const rgb_color& value);  ///< Without alpha.
    void Write(const QK_ColorVector& value);
    void Write(const QK_Point& value);
    void Write(const QK_Rect& value);

    template <class Value>
    void Write(const char* key, const Value& value) {
        WriteKey(key);
        Write(value);
    }

    /// Writes the text so far; with `pretty`, a finished text is indented by four spaces a level.
    void WriteStream(QK_IoStream* stream, bool pretty) const;

private:
    struct Output;
    std::unique_ptr<Output> fOutput;
};
