// Telling a sound file that ends before its end: one that was cut short in copying or downloading.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "media/audio/sound_file.h"
#include "media/input_file.h"

namespace {

constexpr size_t kChunkHeaderBytes = 8;
constexpr uint32_t kUnknownSize = 0xffffffff;  ///< What a WAV that is written as it is recorded says until its end.
/// The largest Ogg page: its header, a table of 255 segments and 255 of 255 bytes.
constexpr size_t kOggHeaderBytes = 27;
constexpr size_t kLargestOggPage = kOggHeaderBytes + 255 + 255 * 255;
constexpr uint8_t kOggLastPage = 0x04;

/// The chunks of a WAV file and of an AIFF file: which holds the samples, and the order of the bytes of a size.
struct ChunkFile {
    const char* samplesChunk;
    bool bigEndian;
};
constexpr ChunkFile kWav = {"data", false};
constexpr ChunkFile kAiff = {"SSND", true};

uint32_t Size32(const uint8_t* bytes, bool bigEndian) {
    if (bigEndian)
        return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

/// A WAV or AIFF file whose chunk of samples says it holds more than the file has. Sizes of 0 and 0xFFFFFFFF are what
/// a file written as it is recorded holds until it ends, and promise nothing.
bool ChunkFileEndsEarly(std::FILE* file, uint64_t fileBytes, const ChunkFile& kind) {
    std::array<uint8_t, kChunkHeaderBytes> header{};
    for (uint64_t at = 12; at + kChunkHeaderBytes <= fileBytes;) {
        if (std::fseek(file, static_cast<long>(at), SEEK_SET) != 0 ||
            std::fread(header.data(), 1, header.size(), file) != header.size())
            return false;
        const uint32_t size = Size32(header.data() + 4, kind.bigEndian);
        if (std::memcmp(header.data(), kind.samplesChunk, 4) == 0)
            return size != 0 && size != kUnknownSize && at + kChunkHeaderBytes + size > fileBytes;
        // A chunk of an odd size is followed by a byte of padding.
        at += kChunkHeaderBytes + size + (size & 1);
    }
    return false;
}

/// An Ogg file whose last page is not whole, or holds sound and is not marked as the last of its stream. A file of
/// headers alone, as an encoder given no sound writes it, has no last page.
bool OggEndsEarly(std::FILE* file, uint64_t fileBytes) {
    const uint64_t tail = std::min<uint64_t>(fileBytes, kLargestOggPage * 2);
    std::vector<uint8_t> bytes(tail);
    if (std::fseek(file, static_cast<long>(fileBytes - tail), SEEK_SET) != 0 ||
        std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
        return false;
    constexpr std::array<uint8_t, 4> kCapture = {'O', 'g', 'g', 'S'};
    const auto last = std::find_end(bytes.begin(), bytes.end(), kCapture.begin(), kCapture.end());
    const auto page = static_cast<size_t>(last - bytes.begin());
    if (last == bytes.end() || page + kOggHeaderBytes > tail)
        return true;
    const size_t segments = bytes[page + kOggHeaderBytes - 1];
    if (page + kOggHeaderBytes + segments > tail)
        return true;
    size_t body = 0;
    for (size_t index = 0; index < segments; ++index)
        body += bytes[page + kOggHeaderBytes + index];
    const bool whole = page + kOggHeaderBytes + segments + body == tail;
    // The position after the page's samples; 0 on the pages of headers.
    const bool holdsSound = std::any_of(&bytes[page + 6], &bytes[page + 14], [](uint8_t byte) { return byte != 0; });
    return !whole || (holdsSound && !(bytes[page + 5] & kOggLastPage));
}

}  // namespace

bool SoundFileEndsEarly(const char* path) {
    std::error_code error;
    const uint64_t fileBytes = std::filesystem::file_size(path, error);
    const InputFile file = error ? nullptr : OpenInputFile(path);
    std::array<uint8_t, 12> head{};
    if (!file || std::fread(head.data(), 1, head.size(), file.get()) != head.size())
        return false;
    if (std::memcmp(head.data(), "RIFF", 4) == 0 && std::memcmp(head.data() + 8, "WAVE", 4) == 0)
        return ChunkFileEndsEarly(file.get(), fileBytes, kWav);
    if (std::memcmp(head.data(), "FORM", 4) == 0 &&
        (std::memcmp(head.data() + 8, "AIFF", 4) == 0 || std::memcmp(head.data() + 8, "AIFC", 4) == 0))
        return ChunkFileEndsEarly(file.get(), fileBytes, kAiff);
    if (std::memcmp(head.data(), "OggS", 4) == 0)
        return OggEndsEarly(file.get(), fileBytes);
    return false;
}
