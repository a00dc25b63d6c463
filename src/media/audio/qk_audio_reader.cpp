/*
 * Decodes a file in one go and keeps floats and shorts apart, so reading one kind leaves the other
 * in place. Each successful read replaces the format numbers and chooses what Buffer returns; a
 * failed one changes nothing. Time and level are answered from fFloatView, which only the float
 * reads renew.
 */
#include "media/audio/qk_audio_reader.h"

#include "media/audio/sound_file.h"

QK_AudioReader::QK_AudioReader(const char* path) : fPath(path ? path : "") {}

template <typename Sample>
bool QK_AudioReader::Decode(std::shared_ptr<Sample[]>& samples) {
    DecodedSound<Sample> sound = DecodeSoundFile<Sample>(fPath.c_str());
    if (!sound.samples)
        return false;
    samples = std::move(sound.samples);
    // The mask drops the container, so a 16-bit WAV gives SF_FORMAT_PCM_16, as SetSampleSize
    // expects.
    SetFormat(sound.framesRead, sound.channels, sound.sampleRate, sound.format & SF_FORMAT_SUBMASK);
    return true;
}

bool QK_AudioReader::Read() {
    if (!Decode(fFloats))
        return false;
    ActivateFloats();
    return true;
}

bool QK_AudioReader::ReadShort() {
    if (!Decode(fShorts))
        return false;
    fShortsActive = true;
    return true;
}

bool QK_AudioReader::ReadSamples(int encoding, unsigned channels, unsigned frames, int rate) {
    std::shared_ptr<float[]> samples = ReadRawSamples(fPath.c_str(), encoding, channels, frames);
    if (!samples)
        return false;
    fFloats = std::move(samples);
    // libsndfile numbers signed PCM by its bytes, so 3 means three bytes to ReadRawSamples and
    // SF_FORMAT_PCM_24 here.
    SetFormat(static_cast<int>(frames), static_cast<int>(channels), rate, encoding);
    ActivateFloats();
    return true;
}

void QK_AudioReader::SetSampleSize(int encoding) {
    switch (encoding) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8: fSampleSize = 8; break;
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_PCM_32: fSampleSize = 16; break;
        case SF_FORMAT_PCM_24: fSampleSize = 24; break;
        case SF_FORMAT_FLOAT: fSampleSize = 32; break;
        case SF_FORMAT_DOUBLE: fSampleSize = 64; break;
        default: fSampleSize = 0; break;
    }
}

const void* QK_AudioReader::Buffer() const {
    if (fShortsActive)
        return fShorts.get();
    return fFloats.get();
}

void QK_AudioReader::SetFormat(int frames, int channels, int rate, int encoding) {
    fChannels = channels;
    fSampleCount = frames * channels;
    fSampleRate = rate;
    SetSampleSize(encoding);
}

void QK_AudioReader::ActivateFloats() {
    // Has to follow SetFormat and the new samples, since the view copies the pointer and the
    // numbers.
    fFloatView = {fFloats.get(), fSampleCount, fChannels, fSampleRate};
    fShortsActive = false;
}
