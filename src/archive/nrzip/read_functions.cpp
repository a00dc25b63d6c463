/*
 * Puts plain functions over the archive decoder: each call that takes a handle turns it back into
 * a decoder and runs one of its methods. Most go through Guarded, which refuses a null handle or
 * one of another kind and turns an exception into false plus a text kept in the handle. Opening
 * makes the decoder and closing deletes it. In between, a caller walks the items and either
 * extracts one whole or opens it, reads it in portions and closes it.
 */
#include "archive/nrzip/decoder.h"
#include "archive/nrzip/functions.h"
#include "archive/nrzip/nrzip.h"

using nrzip::Guarded;
using Decoder = CNRZipArchiveDecoder;

namespace {

constexpr uint32_t kReading = CNRZipError::kReading;

}  // namespace

bool NRZipArchiveOpen(const char* path, const char* password, NRZipHandle* handle) {
    // The handle is set before Init runs, so after a failed open it still carries the error text
    // and must still be released with NRZipArchiveClose. It is stored as a CNRZipError pointer
    // because the other functions cast the void pointer back to that type first.
    auto* decoder = new Decoder;
    *handle = static_cast<CNRZipError*>(decoder);
    return Guarded<Decoder>(*handle, kReading, "unidentified problem while opening an archive",
                            [&](Decoder& d) { d.Init(path, password); });
}

bool NRZipSetEncryptionKey(NRZipHandle handle, const char* key) {
    return Guarded<Decoder>(handle, kReading, "unidentified problem while setting encryption key", [&](Decoder& d) {
        // Thrown inside the lambda so that Guarded catches it; thrown outside, it would escape to
        // the caller.
        if (!key)
            throw basic::exception("encryption key is not specified (function NRZipArchiveSetEncryptionKey)");
        d.SetPassword(key);
    });
}

bool NRZipArchiveGotoBeginning(NRZipHandle handle) {
    return Guarded<Decoder>(handle, kReading, "unidentified problem while returning to the beginning of archive",
                            [&](Decoder& d) { d.GotoBeginning(); });
}

bool NRZipGetNextItemHandle(NRZipHandle handle, NRZipItemHandle* item) {
    bool more = false;
    bool ok = Guarded<Decoder>(handle, kReading, "unidentified problem while obtaining the next item handle",
                               [&](Decoder& d) {
                                   Decoder::zip_item_info* info = d.GetNextItemInfo(item != nullptr, more);
                                   if (item)
                                       *item = info;
                               });
    // False stands for both the end of the items and a failure; on a failure `*item` is left as it
    // was.
    return ok && more;
}

// Neither pointer is checked, so both must be valid.
bool NRZipGetItemInfo(NRZipItemHandle item, _NRZipItemInfo* info) {
    const auto& from = *static_cast<Decoder::zip_item_info*>(item);
    info->kind = from.kind;
    // Borrowed from the item, not copied: it must not be freed or used after the handle is closed.
    info->name = from.name.c_str();
    info->packed_size = from.packed_size;
    info->size = from.size;
    info->creation_time = from.creation_time;
    info->modification_time = from.modification_time;
    info->attributes = from.attributes;
    info->crc = from.crc;
    return true;
}

bool NRZipExtractItem(NRZipHandle handle, NRZipItemHandle item, const char* path, bool restore) {
    return Guarded<Decoder>(handle, kReading, "unidentified problem while extracting an item", [&](Decoder& d) {
        d.ExtractItem(static_cast<Decoder::zip_item_info*>(item), path, restore);
    });
}

bool NRZipExtractItemTo(NRZipHandle handle, NRZipItemHandle item, const char* folder, bool keep_paths, bool restore) {
    return Guarded<Decoder>(
        handle, kReading, "unidentified problem while extracting an item to directory",
        [&](Decoder& d) { d.ExtractItemTo(static_cast<Decoder::zip_item_info*>(item), folder, keep_paths, restore); });
}

bool NRZipFileOpen(NRZipHandle handle, NRZipItemHandle item) {
    return Guarded<Decoder>(handle, kReading, "unidentified problem while opening file in archive",
                            [&](Decoder& d) { d.StartFileDecoding(static_cast<Decoder::zip_item_info*>(item)); });
}

int64_t NRZipFileRead(NRZipHandle handle, void* buffer, size_t length) {
    size_t got = 0;
    bool ok = Guarded<Decoder>(handle, kReading, "unidentified problem while reading file in archive",
                               [&](Decoder& d) { got = d.DecodeNextPortion(buffer, length); });
    // An empty read gives 0, so a failure needs the separate value -1.
    return ok ? int64_t(got) : -1;
}

bool NRZipFileClose(NRZipHandle handle) {
    return Guarded<Decoder>(handle, kReading, "unidentified problem while closing file in archive",
                            [&](Decoder& d) { d.FinishFileDecoding(); });
}

bool NRZipSetExtractionLimits(NRZipHandle handle, uint64_t max_bytes, uint32_t max_ratio, uint64_t free_bytes) {
    return Guarded<Decoder>(handle, kReading, "", [&](Decoder& d) { d.SetLimits(max_bytes, max_ratio, free_bytes); });
}

bool NRZipArchiveClose(NRZipHandle handle) {
    auto* error = static_cast<CNRZipError*>(handle);
    if (!error || !error->ValidateClassID(kReading))
        return false;
    auto* decoder = static_cast<Decoder*>(error);
    bool ok = true;
    // Guarded would store the text in the decoder, which is deleted below, so failures are caught
    // here and kept outside it.
    try {
        decoder->Close();
    } catch (const basic::exception& failure) {
        nrzip::KeepReleasedError(failure.what());
        ok = false;
    } catch (...) {
        nrzip::KeepReleasedError("unidentified problem while closing an archive");
        ok = false;
    }
    delete decoder;
    return ok;
}
