#pragma once

#include "base/io/qk_json_writer.h"
#include "engine/io/type_tag.h"

class QK_Message;

/// Builds the JSON form of a document, in which every object of the engine names its class.
class VexoDocWriter : public QK_JSONWriter {
public:
    /// Opens an object whose first member is its type tag. Close it with EndObject.
    void StartTypedObject(const char* type);
    /// An object that holds only its type tag.
    void WriteTypeTagObject(const char* type);
    /// An object of the message's keys, with their values as strings and sub-messages as objects.
    void WriteMessage(const QK_Message& message);

    /// A member that is an array, with whatever `writeItem` writes for each of `items`.
    template <class Items, class WriteItem>
    void WriteArray(const char* key, Items&& items, WriteItem writeItem) {
        WriteKey(key);
        StartArray();
        for (auto&& item : items)
            writeItem(item);
        EndArray();
    }
};
