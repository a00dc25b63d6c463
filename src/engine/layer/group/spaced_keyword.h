/*
 * Registers a channel under a keyword with callbacks that load it, save it as text with the blank,
 * and write it to JSON under the bare keyword.
 */
#pragma once

#include "base/io/qk_io_stream.h"
#include "engine/anim/anim_channel.h"
#include "engine/io/keyword_table.h"
#include "engine/io/vexo_doc_writer.h"

/// A channel whose keyword the format has always followed by a blank.
inline Keyword& AddSpacedKeyword(KeywordTable& table, const char* keyword, AnimChannel& channel) {
    // The callbacks keep a reference to the channel and the bare keyword pointer, so both must
    // live as long as the table uses them.
    const auto read = [&channel](QK_IoStream* stream) { return channel.Load(stream); };
    const auto write = [keyword, &channel](QK_IoStream* stream) {
        stream->WriteIndentedLine((QK_String(keyword) + ' ').Buffer());
        channel.Save(stream);
    };
    return table.AddCustom(keyword, read, write).Json([keyword, &channel](VexoDocWriter& writer) {
        writer.WriteKey(keyword);
        channel.Save(writer);
    });
}
