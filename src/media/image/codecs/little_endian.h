#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/io/file_replacement.h"

/// Reads through a file held in memory. Past the end, numbers are 0 and the reader stays failed.
class LittleEndianReader {
public:
    bool Load(const char* path) { return ReadFileContents(path, &fBytes); }

    bool Failed() const { return fFailed; }
    size_t Position() const { return fPosition; }
    size_t Remaining() const { return fBytes.size() - fPosition; }

    /// The next `count` bytes; null when there are not that many.
    const uint8_t* Take(size_t count) {
        fFailed = fFailed || count > Remaining();
        if (fFailed)
            return nullptr;
        fPosition += count;
        return reinterpret_cast<const uint8_t*>(fBytes.data()) + fPosition - count;
    }

    void Skip(size_t count) { Take(count); }
    uint8_t U8() { return static_cast<uint8_t>(Number(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Number(2)); }
    uint32_t U32() { return Number(4); }

private:
    uint32_t Number(int size) {
        const uint8_t* bytes = Take(size);
        uint32_t value = 0;
        for (int i = 0; bytes && i < size; ++i)
            value |= uint32_t{bytes[i]} << (8 * i);
        return value;
    }

    std::string fBytes;
    size_t fPosition = 0;
    bool fFailed = false;
};

/// Writes the low `size` bytes of a number.
inline void WriteLittleEndian(std::FILE* file, uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        std::fputc(static_cast<int>(value >> (8 * i)) & 0xFF, file);
}
