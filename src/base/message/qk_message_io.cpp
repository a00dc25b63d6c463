// The text form: lines of two quoted fields.

#include "base/io/qk_file_stream.h"
#include "base/io/stream_guards.h"
#include "base/message/qk_message.h"

namespace {

constexpr const char* kCodeKey = "what";
constexpr const char* kEndKey = "QK_Message_end";
constexpr const char* kSubMessageKey = "QK_Message_submessage";

void WriteField(QK_IoStream& stream, QK_String text) {
    if (!stream.UseEscapeChars())
        text.Trim('"');  // Unescaped, it would end the field.
    stream.WriteQuoteString(text);
}

void WritePair(QK_IoStream& stream, const char* key, const char* text) {
    stream.Indent();
    WriteField(stream, key);
    stream.Tab();
    WriteField(stream, text);
    stream.Newline();
}

/// Where reading the pairs of a message stopped.
enum class PairsEnd {
    kEndLine,    ///< at the message's end line
    kEndOfText,  ///< where a key would begin
    kDamage,
};

PairsEnd ReadPairs(QK_Message& message, QK_IoStream& stream) {
    const StreamNesting nesting(stream);
    QK_String key;
    QK_String text;
    while (nesting) {
        if (stream.PeekToken() < 0)
            return PairsEnd::kEndOfText;
        if (!stream.ReadQuoteString(&key) || !stream.ReadQuoteString(&text))
            return PairsEnd::kDamage;
        if (key == kEndKey)
            return PairsEnd::kEndLine;
        if (key == kCodeKey) {
            message.fWhat = text.AsInt();
        } else if (key == kSubMessageKey) {
            message.Set(text, new QK_Message);
            if (!message.GetMessage(text)->Load(&stream))
                return PairsEnd::kDamage;
        } else {
            message.Set(key, text);
        }
    }
    return PairsEnd::kDamage;
}

}  // namespace

bool QK_Message::Load(QK_IoStream* stream) {
    ClearKeys();
    return stream && ReadPairs(*this, *stream) == PairsEnd::kEndLine;
}

void QK_Message::Save(QK_IoStream* stream, bool withCode) const {
    if (!stream)
        return;
    if (withCode) {
        stream->WriteQuoteString(kCodeKey);
        stream->Indent();
        stream->WriteQuoteString(std::to_string(fWhat).c_str());
        stream->Newline();
    }
    for (const Pair& pair : fPairs) {
        if (pair.fMessage) {
            WritePair(*stream, kSubMessageKey, pair.fKey);
            pair.fMessage->Save(stream, withCode);
        } else if (pair.fKey != kEndKey && pair.fKey != kSubMessageKey) {  // These would derail the reader.
            WritePair(*stream, pair.fKey, pair.fText);
        }
    }
    WritePair(*stream, kEndKey, "TRUE");
}

QK_Message::FileLoad QK_Message::Load(const char* path) {
    QK_FileStream stream;
    if (stream.Open(path, true) != kResultOk)
        return FileLoad::kNotOpened;
    ClearKeys();
    PairsEnd end = ReadPairs(*this, stream);
    if (end != PairsEnd::kEndLine)
        // An empty message saves an empty file, which has no end line.
        return end == PairsEnd::kEndOfText && stream.FileSize() == 0 ? FileLoad::kRead : FileLoad::kDamaged;
    // A file holds one message, but someone who edits it by hand appends lines after its end line: they count too.
    do
        end = ReadPairs(*this, stream);
    while (end == PairsEnd::kEndLine);
    return end == PairsEnd::kEndOfText ? FileLoad::kRead : FileLoad::kDamaged;
}

bool QK_Message::Save(const char* path) const {
    QK_FileStream stream;
    if (stream.OpenReplacement(path) != kResultOk)
        return false;
    if (!fPairs.empty())
        Save(&stream);
    return stream.Commit();
}

void QK_Message::DumpToFile(FILE* file, int depth) const {
    const std::string tabs(std::max(depth, 0), '\t');
    std::fprintf(file, "%s\"what\"\t\"%d\"\n", tabs.c_str(), fWhat);
    for (const Pair& pair : fPairs) {
        std::fprintf(file, "%s\"%s\"\t\"%s\"\n", tabs.c_str(), pair.fKey.Buffer(), pair.fText.Buffer());
        if (pair.fMessage)
            pair.fMessage->DumpToFile(file, depth + 1);
    }
}
