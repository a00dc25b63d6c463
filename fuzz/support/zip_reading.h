#pragma once

// Reading a zip archive as the fuzz targets of the archive reader do: every item by random access through the
// plain reading functions, and the whole archive again from the front.

#include <cstdint>
#include <string>

#include "archive/fs/file.h"
#include "archive/nrzip/nrzip.h"
#include "archive/zip/reader.h"
#include "fuzz/support/fuzz_input.h"

namespace zip_fuzz {

constexpr size_t kPiece = 65536;
constexpr int64_t kItemLimit = int64_t(1) << 28;  // bytes read of one item before it counts as endless

/// Reads every item; returns the bytes they gave.
inline int64_t ReadEveryItem(const std::string& path, const char* passphrase) {
    NRZipHandle archive = nullptr;
    if (!NRZipArchiveOpen(path.c_str(), passphrase, &archive)) {
        FUZZ_CHECK(*NRZipGetLastErrorMessage(archive) != '\0');
        NRZipArchiveClose(archive);
        return 0;
    }
    static char buffer[kPiece];
    int64_t unpacked = 0;
    NRZipItemHandle item = nullptr;
    while (NRZipGetNextItemHandle(archive, &item)) {
        if (!NRZipFileOpen(archive, item))
            continue;
        int64_t total = 0;
        for (int64_t got; total < kItemLimit && (got = NRZipFileRead(archive, buffer, sizeof buffer)) > 0;)
            total += got;
        unpacked += total;
        NRZipFileClose(archive);
    }
    NRZipArchiveClose(archive);
    return unpacked;
}

/// Walks the archive from the front, reading each item's data.
inline void WalkFromTheFront(const std::string& path, const std::string& passphrase) {
    fs::file in(path, fs::file::kRead);
    zip::reader reader(in, true, false);
    reader.set_passphrase(passphrase);
    static char buffer[kPiece];
    try {
        reader.begin();
        while (generic::element* e = reader.next()) {
            if (generic::fork* fork = e->as_fork()) {
                int64_t total = 0;
                while (total < kItemLimit)
                    if (size_t got = fork->input->read(buffer, sizeof buffer))
                        total += int64_t(got);
                    else
                        break;
            }
            reader.done();
        }
        reader.end();
    } catch (const basic::exception&) {
    }
}

}  // namespace zip_fuzz
