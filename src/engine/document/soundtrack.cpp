#include "engine/document/soundtrack.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <new>
#include <span>
#include <vector>

#include "base/io/app_paths.h"
#include "base/io/file_replacement.h"
#include "engine/document/soundtrack_mixer.h"
#include "engine/document/vexo_doc.h"
#include "media/audio/ogg_vorbis_writer.h"
#include "media/audio/sound_file.h"

namespace {

constexpr int kDefaultFormat = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
/// The soundtrack is mixed and written this much at a time.
constexpr size_t kBlockSamples = 65536;

thread_local int gWriteErrorNumber = 0;

/// The `errno` of the system call that failed last in `file`, read at once after it, or 0 where libsndfile failed for
/// a reason of its own.
int SystemErrorOf(SNDFILE* file) {
    const int errorNumber = errno;
    return sf_error(file) == SF_ERR_SYSTEM ? errorNumber : 0;
}

/// Gives `write` the `samples` interleaved samples a block at a time, as `fill` makes them; false as soon as it is.
/// The blocks are the same whatever the source, so that an encoder sees the same input.
template <typename Fill, typename Write>
bool WriteInBlocks(int64_t samples, Fill& fill, Write write) {
    std::vector<float> block;
    bool written = true;
    for (int64_t left = samples; left > 0 && written; left -= int64_t(block.size())) {
        block.resize(std::min<size_t>(left, kBlockSamples));
        fill(std::span<float>(block));
        written = write(std::span<const float>(block));
    }
    return written;
}

bool IsOggVorbis(int format) {
    return (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG && (format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS;
}

/// Ogg Vorbis is encoded here rather than by libsndfile, which numbered each file's stream at random and could put all
/// of a short sound on one page, which browsers decode short.
template <typename Fill>
bool WriteOggVorbisFile(FileReplacement& replacement, int64_t samples, int sampleRate, Fill& fill) {
    gWriteErrorNumber = replacement.ErrorNumber();
    OggVorbisWriter writer;
    errno = 0;
    const bool written =
        replacement.IsOpen() && writer.Open(replacement.File(), kMixChannels, sampleRate) &&
        WriteInBlocks(samples, fill, [&](std::span<const float> block) { return writer.Write(block); }) &&
        writer.Finish();
    if (!written && replacement.IsOpen())
        gWriteErrorNumber = errno;
    return written;
}

/// Writes `samples` interleaved samples, which `fill` gives a block at a time, into the replacement, which the
/// caller puts in place (or keeps unnamed, as a movie's soundtrack).
template <typename Fill>
bool WriteSoundFile(FileReplacement& replacement, int64_t samples, int format, int sampleRate, Fill fill) {
    if (IsOggVorbis(format))
        return WriteOggVorbisFile(replacement, samples, sampleRate, fill);
    SF_INFO info = {};
    info.samplerate = sampleRate;
    info.channels = kMixChannels;
    info.format = format != 0 ? format : kDefaultFormat;
    gWriteErrorNumber = replacement.ErrorNumber();
    SNDFILE* file = replacement.IsOpen() ? QK_sf_open(replacement.OpenablePath().c_str(), SFM_WRITE, &info) : nullptr;
    if (!file)
        return false;
    bool written = WriteInBlocks(
        samples, fill, [&](std::span<const float> block) { return WriteSoundSamples(file, info.format, block); });
    written = written && sf_error(file) == SF_ERR_NO_ERROR;
    if (!written)
        gWriteErrorNumber = SystemErrorOf(file);
    // Closing writes the header, which may fail too.
    const bool closed = sf_close(file) == 0;
    if (!closed && written)
        gWriteErrorNumber = errno;
    return closed && written;
}

/// Puts the replacement in place, and remembers why that failed.
bool Commit(FileReplacement& replacement) {
    if (replacement.Commit())
        return true;
    gWriteErrorNumber = replacement.ErrorNumber();
    return false;
}

}  // namespace

bool VexoDoc::ExportSoundtrack(const char* path, int firstFrame, int lastFrame, int format, int sampleRate) {
    FileReplacement replacement(path);
    return ExportSoundtrack(replacement, firstFrame, lastFrame, format, sampleRate) && Commit(replacement);
}

int64_t SoundtrackLength(const VexoDoc& doc, int firstFrame, int lastFrame, int sampleRate) {
    constexpr double kFarthest = 1e18;
    const double frames = sampleRate * (double(lastFrame) - firstFrame + 1) / doc.Fps();
    return std::isfinite(frames) && std::fabs(frames) < kFarthest ? std::llround(frames) : 0;
}

bool VexoDoc::ExportSoundtrack(FileReplacement& replacement, int firstFrame, int lastFrame, int format,
                               int sampleRate) {
    std::vector<VexoLayer*> layers;
    GatherAudioLayers(layers);
    const int frames = SaturateToInt(SoundtrackLength(*this, firstFrame, lastFrame, sampleRate));
    if (layers.empty() || sampleRate < 1 || frames < 1)
        return false;

    SoundtrackMixer mixer(layers, Fps(), firstFrame, sampleRate);
    return WriteSoundFile(replacement, int64_t{frames} * kMixChannels, format, sampleRate,
                          [&](std::span<float> block) { mixer.Mix(block); });
}

std::optional<std::vector<float>> MixSoundtrack(VexoDoc& doc, int firstFrame, int lastFrame, int sampleRate) {
    std::vector<VexoLayer*> layers;
    doc.GatherAudioLayers(layers);
    const int frames = SaturateToInt(SoundtrackLength(doc, firstFrame, lastFrame, sampleRate));
    if (layers.empty() || sampleRate < 1 || frames < 1)
        return std::vector<float>();

    std::vector<float> samples;
    try {
        samples.resize(size_t(frames) * kMixChannels);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    SoundtrackMixer mixer(layers, doc.Fps(), firstFrame, sampleRate);
    // In the blocks of a file, as the mixer's state runs on from one block to the next either way.
    for (size_t start = 0; start < samples.size(); start += kBlockSamples)
        mixer.Mix(std::span(samples).subspan(start, std::min(kBlockSamples, samples.size() - start)));
    return samples;
}

bool WriteSoundtrack(const char* path, std::span<const float> samples, int format, int sampleRate) {
    if (samples.empty() || sampleRate < 1)
        return false;
    size_t next = 0;
    FileReplacement replacement(path);
    return WriteSoundFile(replacement, int64_t(samples.size()), format, sampleRate,
                          [&](std::span<float> block) {
                              std::copy_n(samples.begin() + std::ptrdiff_t(next), block.size(), block.begin());
                              next += block.size();
                          }) &&
           Commit(replacement);
}

int SoundtrackWriteErrorNumber() {
    return gWriteErrorNumber;
}

const char* QK_MixSoundtrack(VexoDoc* doc, int firstFrame, int lastFrame) {
    constexpr int kSampleRate = 44100;
    thread_local QK_Path path;
    path = (QK_TempFilename().Std() + ".wav").c_str();
    return doc->ExportSoundtrack(path, firstFrame, lastFrame, kDefaultFormat, kSampleRate) ? path.Buffer() : "";
}
