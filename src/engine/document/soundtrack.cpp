#include "engine/document/soundtrack.h"

#include "base/io/app_paths.h"
#include "base/io/file_replacement.h"
#include "engine/document/soundtrack_mixer.h"
#include "engine/document/vexo_doc.h"
#include "media/audio/sound_file.h"

namespace {

constexpr int kDefaultFormat = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
/// The Vorbis encoder takes its input on the stack, and so only this much at a time.
constexpr size_t kBlockSamples = 65536;

bool WriteMix(SoundtrackMixer& mixer, int64_t frames, SNDFILE* file) {
    std::vector<float> block;
    for (int64_t left = frames * kMixChannels; left > 0; left -= int64_t(block.size())) {
        block.resize(std::min<size_t>(left, kBlockSamples));
        mixer.Mix(block);
        if (sf_write_float(file, block.data(), sf_count_t(block.size())) != sf_count_t(block.size()))
            return false;
    }
    return sf_error(file) == SF_ERR_NO_ERROR;
}

}  // namespace

bool VexoDoc::ExportSoundtrack(const char* path, int firstFrame, int lastFrame, int format, int sampleRate) {
    FileReplacement replacement(path);
    return ExportSoundtrack(replacement, firstFrame, lastFrame, format, sampleRate) && replacement.Commit();
}

bool VexoDoc::ExportSoundtrack(FileReplacement& replacement, int firstFrame, int lastFrame, int format,
                               int sampleRate) {
    std::vector<VexoLayer*> layers;
    GatherAudioLayers(layers);
    const int frames = RoundToInt(sampleRate * (double(lastFrame) - firstFrame + 1) / Fps());
    if (layers.empty() || sampleRate < 1 || frames < 1)
        return false;

    SF_INFO info = {};
    info.samplerate = sampleRate;
    info.channels = kMixChannels;
    info.format = format != 0 ? format : kDefaultFormat;
    SNDFILE* file = replacement.IsOpen() ? QK_sf_open(replacement.OpenablePath().c_str(), SFM_WRITE, &info) : nullptr;
    if (!file)
        return false;

    SoundtrackMixer mixer(layers, Fps(), firstFrame, sampleRate);
    const bool written = WriteMix(mixer, frames, file);
    return sf_close(file) == 0 && written;
}

const char* QK_MixSoundtrack(VexoDoc* doc, int firstFrame, int lastFrame) {
    constexpr int kSampleRate = 44100;
    thread_local QK_Path path;
    path = (QK_TempFilename().Std() + ".wav").c_str();
    return doc->ExportSoundtrack(path, firstFrame, lastFrame, kDefaultFormat, kSampleRate) ? path.Buffer() : "";
}
