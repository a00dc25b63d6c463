#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "archive/nio/input.h"
#include "archive/nio/output.h"

namespace archive_test {

// Reads a string, at most `piece` bytes a call, so that codecs meet short reads.
class string_input : public nio::input {
public:
    explicit string_input(std::string_view data, size_t piece = 1 << 20) : fData(data), fPiece(piece) {}
    size_t consumed() const { return fNext; }
    std::string rest() { return std::string(fData.substr(fNext)); }

protected:
    size_t _read(char* buffer, size_t n) override {
        size_t const taken = std::min({n, fPiece, fData.size() - fNext});
        std::memcpy(buffer, fData.data() + fNext, taken);
        fNext += taken;
        return taken;
    }

private:
    std::string_view fData;
    size_t fPiece;
    size_t fNext = 0;
};

// Collects what is written.
class string_output : public nio::output {
public:
    void write(const char* bytes, size_t n) override { data.append(bytes, n); }
    std::string data;
};

// Sample data: text, runs and noise, the same for every call with the same arguments.
std::string mixed_data(size_t size, uint32_t seed = 1);
// Bytes that do not compress.
std::string noise(size_t size, uint32_t seed = 1);

// Deflate and inflate with zlib, raw streams.
std::string zlib_deflate(std::string_view data, int level);
// False when zlib rejects the stream.
bool zlib_inflate(std::string_view stream, std::string& out);
uint32_t zlib_crc32(uint32_t crc, char const* data, size_t length);

}  // namespace archive_test
