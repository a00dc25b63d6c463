// Telling a sound file that ends before its end, one that was cut short in copying or downloading, and a WAV file whose
// count of channels was damaged.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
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

struct Chunk {
    uint64_t at = 0;  ///< Where its header begins.
    uint32_t size = 0;
};

/// The first chunk of the name; the file's position is then at its data.
std::optional<Chunk> FindChunk(std::FILE* file, uint64_t fileBytes, const char* name, bool bigEndian) {
    std::array<uint8_t, kChunkHeaderBytes> header{};
    for (uint64_t at = 12; at + kChunkHeaderBytes <= fileBytes;) {
        if (std::fseek(file, static_cast<long>(at), SEEK_SET) != 0 ||
            std::fread(header.data(), 1, header.size(), file) != header.size())
            return std::nullopt;
        const uint32_t size = Size32(header.data() + 4, bigEndian);
        if (std::memcmp(header.data(), name, 4) == 0)
            return Chunk{at, size};
        // A chunk of an odd size is followed by a byte of padding.
        at += kChunkHeaderBytes + size + (size & 1);
    }
    return std::nullopt;
}

/// A WAV or AIFF file whose chunk of samples says it holds more than the file has. Sizes of 0 and 0xFFFFFFFF are what
/// a file written as it is recorded holds until it ends, and promise nothing.
bool ChunkFileEndsEarly(std::FILE* file, uint64_t fileBytes, const ChunkFile& kind) {
    const std::optional<Chunk> samples = FindChunk(file, fileBytes, kind.samplesChunk, kind.bigEndian);
    return samples && samples->size != 0 && samples->size != kUnknownSize &&
           samples->at + kChunkHeaderBytes + samples->size > fileBytes;
}

uint16_t Size16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

/// The fields of a WAV file's format chunk that tell how many bytes a frame takes, at their places in it.
namespace wav_format {
constexpr size_t kCode = 0;
constexpr size_t kChannels = 2;
constexpr size_t kBlockAlign = 12;
constexpr size_t kBitsPerSample = 14;
constexpr size_t kPlainBytes = 16;
constexpr size_t kExtensibleCode = 24;  ///< The first two bytes of the sub-format's GUID.
constexpr size_t kExtensibleBytes = 40;
constexpr uint16_t kPCM = 1;
constexpr uint16_t kFloat = 3;
constexpr uint16_t kExtensible = 0xFFFE;
}  // namespace wav_format

/// Whether the samples of a format chunk are plain integers or floats, one after the other: then a frame, the block,
/// holds exactly one sample of each channel.
bool HasPlainSamples(const std::array<uint8_t, wav_format::kExtensibleBytes>& format, uint32_t size) {
    using namespace wav_format;
    uint16_t code = Size16(&format[kCode]);
    if (code == kExtensible && size >= kExtensibleBytes)
        code = Size16(&format[kExtensibleCode]);
    return code == kPCM || code == kFloat;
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

/// A file read up to the bytes that tell its kind.
struct Opened {
    InputFile file;  ///< Null where it cannot be read that far.
    uint64_t bytes = 0;
    std::array<uint8_t, 12> head{};
};

Opened Open(const char* path) {
    Opened opened;
    std::error_code error;
    opened.bytes = std::filesystem::file_size(path, error);
    opened.file = error ? nullptr : OpenInputFile(path);
    if (opened.file && std::fread(opened.head.data(), 1, opened.head.size(), opened.file.get()) != opened.head.size())
        opened.file = nullptr;
    return opened;
}

bool IsWav(const std::array<uint8_t, 12>& head) {
    return std::memcmp(head.data(), "RIFF", 4) == 0 && std::memcmp(head.data() + 8, "WAVE", 4) == 0;
}

}  // namespace

bool SoundFileEndsEarly(const char* path) {
    const Opened opened = Open(path);
    if (!opened.file)
        return false;
    if (IsWav(opened.head))
        return ChunkFileEndsEarly(opened.file.get(), opened.bytes, kWav);
    if (std::memcmp(opened.head.data(), "FORM", 4) == 0 &&
        (std::memcmp(opened.head.data() + 8, "AIFF", 4) == 0 || std::memcmp(opened.head.data() + 8, "AIFC", 4) == 0))
        return ChunkFileEndsEarly(opened.file.get(), opened.bytes, kAiff);
    if (std::memcmp(opened.head.data(), "OggS", 4) == 0)
        return OggEndsEarly(opened.file.get(), opened.bytes);
    return false;
}

bool HasDamagedChannelCount(const char* path) {
    using namespace wav_format;
    const Opened opened = Open(path);
    if (!opened.file || !IsWav(opened.head))
        return false;
    const std::optional<Chunk> chunk = FindChunk(opened.file.get(), opened.bytes, "fmt ", false);
    std::array<uint8_t, kExtensibleBytes> format{};
    if (!chunk || chunk->size < kPlainBytes)
        return false;
    const size_t read = std::min<size_t>(chunk->size, format.size());
    if (std::fread(format.data(), 1, read, opened.file.get()) != read || !HasPlainSamples(format, chunk->size))
        return false;
    const int channels = Size16(&format[kChannels]);
    const int sampleBytes = (Size16(&format[kBitsPerSample]) + 7) / 8;
    return channels > kMostSoundChannels && Size16(&format[kBlockAlign]) != channels * sampleBytes;
}
