#pragma once

#include <cstdlib>
#include <memory>
#include <string_view>

#include "base/io/qk_io_stream.h"

/// A token stream over a caller's bytes, or over a growing buffer of its own. What was written can be rewound and read
/// back; writing after a rewind overwrites and never shortens.
class QK_MemStream : public QK_IoStream {
public:
    /// The bytes are not copied and must outlive the reading. No bytes at all give `kResultBadArgument`.
    int OpenRead(const char* data, int size);
    int OpenRead(std::string_view data) { return OpenRead(data.data(), static_cast<int>(data.size())); }
    int OpenWrite(int expectedSize = 0);

    /// All of the data, valid until the next write. What the stream wrote itself is followed by a NUL.
    const char* RawData() const { return fData; }
    std::string_view Text() const { return {fData, fWindowEnd}; }

    bool IsOpen() const override { return fData != nullptr; }
    void Close() override;
    int FileSize() override { return static_cast<int>(fWindowEnd - fData); }
    int FilePos() override { return static_cast<int>(fCursor - fData); }
    void SetFilePos(int position) override;  ///< Goes no further than the last byte.
    bool AtEOF() override { return fCursor == fWindowEnd; }
    int WriteBytes(const void* bytes, int count) override;

private:
    void Seek(int position) override;
    void ShowInWindow(std::string_view data, size_t position);
    /// Shows the first `length` bytes of the buffer, and lends the rest of it for writing.
    void ShowWritten(size_t length, size_t position);

    struct FreeBytes {
        void operator()(char* bytes) const { std::free(bytes); }
    };
    /// To `room` bytes and the one beyond them, keeping what was written. Nothing beyond the data is set: a large
    /// buffer's pages are given to it only as they are written.
    void GrowRoom(size_t room);

    const char* fData = nullptr;  ///< The window always reaches to the end of the data.
    /// The buffer of a stream opened for writing: fRoom bytes of room, which it lends, and one beyond them, so that a
    /// NUL always follows the data.
    std::unique_ptr<char, FreeBytes> fWritten;
    size_t fRoom = 0;
};
