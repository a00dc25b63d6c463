#pragma once

#include <cstdint>
#include <span>
#include <string>

struct gzFile_s;

/// Big-endian reading from a file that may be gzip-compressed. After a short read, numbers are 0 and Failed is true,
/// until the next Seek.
class PsdInput {
public:
    explicit PsdInput(const char* path);
    ~PsdInput();
    PsdInput(const PsdInput&) = delete;
    PsdInput& operator=(const PsdInput&) = delete;

    bool Failed() const { return fFailed; }
    int64_t Position() const { return fPosition; }

    /// Goes anywhere, and forgets earlier failures.
    void Seek(int64_t position);
    /// Goes on to a position; fails when that lies behind.
    bool SkipTo(int64_t position);
    bool Skip(int64_t count) { return SkipTo(fPosition + count); }

    bool Read(std::span<uint8_t> bytes);
    std::string Text(size_t length);
    uint8_t U8() { return static_cast<uint8_t>(Number(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Number(2)); }
    uint32_t U32() { return Number(4); }
    int16_t S16() { return static_cast<int16_t>(Number(2)); }
    int32_t S32() { return static_cast<int32_t>(Number(4)); }

    /// Reads the length of a block, and returns the position where the block ends.
    int64_t BlockEnd();

private:
    uint32_t Number(size_t size);

    gzFile_s* fFile;
    int64_t fPosition = 0;
    bool fFailed;
};
