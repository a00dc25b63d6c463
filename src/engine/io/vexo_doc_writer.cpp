/*
 * Writes type-tagged JSON objects, and turns a message into one by recursing through its nested
 * messages.
 */
#include "engine/io/vexo_doc_writer.h"

#include "base/message/qk_message.h"

namespace {

// Takes its text by value, so trimming leaves the caller's string as it was.
QK_String WithoutQuotes(QK_String text) {
    text.Trim('"');
    return text;
}

}  // namespace

void VexoDocWriter::StartTypedObject(const char* type) {
    StartObject();
    Write(kTypeTagKey, type);
}

void VexoDocWriter::WriteTypeTagObject(const char* type) {
    StartTypedObject(type);
    EndObject();
}

void VexoDocWriter::WriteMessage(const QK_Message& message) {
    StartTypedObject("QK_Message");
    for (int index = 0; index < message.CountKeys(); ++index) {
        const char* key = message.GetKeyName(index);
        // Only the written name is trimmed; the lookups below need the key as the message gave it.
        WriteKey(WithoutQuotes(key));
        if (const QK_Message* nested = message.GetMessage(key))
            WriteMessage(*nested);
        else
            Write(WithoutQuotes(message.GetString(key)));
    }
    EndObject();
}
