// Telling a sound file that holds no samples from a damaged one.

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/io/file_replacement.h"
#include "media/audio/sound_file.h"
#include "media/ffmpeg/av_library.h"
#include "media/ffmpeg/media_input.h"
#include "media/input_file.h"

namespace {

constexpr size_t kId3HeaderBytes = 10;
constexpr size_t kId3v1TagBytes = 128;
constexpr size_t kMp3HeaderBytes = 4;
/// What leads the frame that counts an MP3's frames; only its first frames can hold it.
constexpr size_t kMp3HeadBytes = 4096;

uint32_t BigEndian32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

/// Where the first MPEG audio frame begins: after an ID3v2 tag, whose size is given in 7 bits a byte.
size_t FirstFrameOffset(const uint8_t* head, size_t length) {
    if (length < kId3HeaderBytes || head[0] != 'I' || head[1] != 'D' || head[2] != '3')
        return 0;
    const size_t tagBytes = size_t{head[6] & 0x7fu} << 21 | size_t{head[7] & 0x7fu} << 14 |
                            size_t{head[8] & 0x7fu} << 7 | (head[9] & 0x7fu);
    constexpr uint8_t kFooterFlag = 0x10;
    return kId3HeaderBytes + tagBytes + ((head[5] & kFooterFlag) ? kId3HeaderBytes : 0);
}

/// The bytes of a layer III frame whose header is given; 0 for a header that is not one.
size_t Mp3FrameBytes(const uint8_t* header) {
    constexpr std::array<int, 16> kMpeg1Kbps = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    constexpr std::array<int, 16> kMpeg2Kbps = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    constexpr std::array<int, 4> kMpeg1Rates = {44100, 48000, 32000, 0};
    constexpr int kLayer3 = 1;
    const int version = (header[1] >> 3) & 3;  // 3 is MPEG 1, 2 MPEG 2, 0 MPEG 2.5.
    if (header[0] != 0xff || (header[1] & 0xe0) != 0xe0 || version == 1 || ((header[1] >> 1) & 3) != kLayer3)
        return 0;
    const bool mpeg1 = version == 3;
    const int kbps = (mpeg1 ? kMpeg1Kbps : kMpeg2Kbps)[header[2] >> 4];
    const int rate = kMpeg1Rates[(header[2] >> 2) & 3] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    if (kbps == 0 || rate == 0)
        return 0;
    const int padding = (header[2] >> 1) & 1;
    return static_cast<size_t>((mpeg1 ? 144 : 72) * kbps * 1000 / rate + padding);
}

/// An MP3 of a header and no samples is one frame that says it counts the frames, and that there are none: FFmpeg
/// and libsndfile read it as damaged.
bool IsEmptyMp3(const char* path) {
    std::array<uint8_t, kMp3HeadBytes> head{};
    const InputFile file = OpenInputFile(path);
    const size_t length = file ? std::fread(head.data(), 1, head.size(), file.get()) : 0;
    std::error_code error;
    const auto fileBytes = static_cast<size_t>(std::filesystem::file_size(path, error));
    const size_t start = FirstFrameOffset(head.data(), length);
    if (error || start + kMp3HeaderBytes > length)
        return false;
    const uint8_t* frame = head.data() + start;
    const size_t frameBytes = Mp3FrameBytes(frame);
    const bool mpeg1 = ((frame[1] >> 3) & 3) == 3;
    const bool mono = (frame[3] >> 6) == 3;
    const bool checked = (frame[1] & 1) == 0;
    const size_t sideInfoBytes = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    const size_t tag = start + kMp3HeaderBytes + (checked ? 2 : 0) + sideInfoBytes;
    constexpr uint32_t kCountsFrames = 1;
    if (frameBytes == 0 || tag + 12 > length || start + frameBytes > fileBytes)
        return false;
    const bool counts = (std::equal(frame + tag - start, frame + tag - start + 4, "Xing") ||
                         std::equal(frame + tag - start, frame + tag - start + 4, "Info")) &&
                        (BigEndian32(head.data() + tag + 4) & kCountsFrames);
    // Only a tag of the older kind may follow the frame.
    const size_t after = fileBytes - start - frameBytes;
    return counts && BigEndian32(head.data() + tag + 8) == 0 && (after == 0 || after == kId3v1TagBytes);
}

/// A movie or sound file that FFmpeg opens, which has no tracks at all, or whose first sound track has no packets.
bool HoldsNoPackets(const char* path) {
    MediaInput input;
    if (!input.Open(path))
        return false;
    return input.Format()->nb_streams == 0 || (input.SelectTrack(TrackKind::Sound, 0) && !input.ReadPacket());
}

}  // namespace

bool IsEmptySoundFile(const char* path) {
    // One that has lost all its samples is damaged.
    if (SoundFileEndsEarly(path))
        return false;
    SF_INFO info{};
    if (const SoundFilePointer file(QK_sf_open(path, SFM_READ, &info)); file) {
        // A FLAC file that does not count its samples has a length that is not known until it is read.
        std::vector<float> frame(std::max(info.channels, 1));
        return info.frames == 0 || (info.frames == SF_COUNT_MAX && sf_readf_float(file.get(), frame.data(), 1) < 1);
    }
    return IsRegularFile(path) && (IsEmptyMp3(path) || HoldsNoPackets(path));
}
