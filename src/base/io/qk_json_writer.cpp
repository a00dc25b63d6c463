/*
 * Builds one JSON text through a rapidjson writer that appends to a string buffer. Calls must
 * follow the order of the text: a key before each value in an object, and an end for each start.
 * Vectors, colours, points and rectangles become objects whose members go through the keyed Write.
 * WriteStream leaves the buffer as it is, so it can be called again, or before more is added.
 */
#include "base/io/qk_json_writer.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>

#include <cmath>

#include "base/io/json_members.h"
#include "base/io/qk_io_stream.h"
#include "base/text/number_text.h"

namespace {

template <class Value>
void WriteObject(QK_JSONWriter& writer, const Value& value) {
    writer.StartObject();
    for (const auto& [key, number] : JsonMembers(value))
        writer.Write(key, number);
    writer.EndObject();
}

}  // namespace

struct QK_JSONWriter::Output {
    // Declared before fWriter, which keeps a pointer to it and must be constructed after it.
    rapidjson::StringBuffer fText;
    rapidjson::Writer<rapidjson::StringBuffer> fWriter{fText};
};

QK_JSONWriter::QK_JSONWriter() : fOutput(std::make_unique<Output>()) {}

// Defined here because deleting fOutput needs the complete Output.
QK_JSONWriter::~QK_JSONWriter() = default;

void QK_JSONWriter::StartObject() {
    fOutput->fWriter.StartObject();
}

void QK_JSONWriter::EndObject() {
    fOutput->fWriter.EndObject();
}

void QK_JSONWriter::StartArray() {
    fOutput->fWriter.StartArray();
}

void QK_JSONWriter::EndArray() {
    fOutput->fWriter.EndArray();
}

void QK_JSONWriter::WriteKey(const char* key) {
    fOutput->fWriter.Key(key ? key : "");
}

void QK_JSONWriter::Write(char character) {
    const char text[] = {character, '\0'};
    Write(text);
}

void QK_JSONWriter::Write(long long value) {
    fOutput->fWriter.Int64(value);
}

void QK_JSONWriter::Write(float value) {
    // JSON has no not-a-number or infinity, so these go through their document text to become
    // ordinary numbers. A finite value is widened to double: 0.1f is written as
    // 0.10000000149011612.
    fOutput->fWriter.Double(std::isfinite(value) ? value : QK_String(CompactText(value)).AsFloat());
}

void QK_JSONWriter::Write(bool value) {
    fOutput->fWriter.Bool(value);
}

void QK_JSONWriter::Write(const char* text) {
    fOutput->fWriter.String(text ? text : "");
}

void QK_JSONWriter::Write(const QK_Vector2& value) {
    WriteObject(*this, value);
}

void QK_JSONWriter::Write(const QK_Vector3& value) {
    WriteObject(*this, value);
}

void QK_JSONWriter::Write(const rgb_color& value) {
    WriteObject(*this, value);
}

void QK_JSONWriter::Write(const QK_ColorVector& value) {
    WriteObject(*this, value);
}

void QK_JSONWriter::Write(const QK_Point& value) {
    WriteObject(*this, value);
}

void QK_JSONWriter::Write(const QK_Rect& value) {
    WriteObject(*this, value);
}

void QK_JSONWriter::WriteStream(QK_IoStream* stream, bool pretty) const {
    if (!stream)
        return;
    const char* text = fOutput->fText.GetString();
    // Outlives the block below, because `text` may point into it until WriteString is done.
    rapidjson::StringBuffer indented;
    if (pretty) {
        rapidjson::StringStream source(text);
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(indented);
        // Replays the text into the indenting writer; full precision keeps each double exact on
        // the way. An unfinished text, such as one with an open object, does not parse and goes
        // out unindented.
        if (rapidjson::Reader().Parse<rapidjson::kParseFullPrecisionFlag>(source, writer))
            text = indented.GetString();
    }
    stream->WriteString(text);
}
