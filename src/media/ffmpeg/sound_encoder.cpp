#include "media/ffmpeg/sound_encoder.h"

#include <cstdlib>
#include <cstring>

#include "media/ffmpeg/av_library.h"
#include "media/ffmpeg/media_output.h"

namespace {

constexpr int kStereo = 2;
constexpr int kUncompressedBlockLength = 1024;

/// Windows Media sound decodes to one block fewer than was encoded, the first one lost, and says nothing of it: without
/// a block of silence before it, the sound would be heard a block (46 ms at 44100 Hz) before its pictures, without its
/// start, and a sound shorter than a block not at all. Its last block is finished only by the one after it, so a block
/// of silence follows too, or a noise would end the sound.
bool NeedsSilentBlocks(const AVCodecContext& codec) {
    return codec.codec_id == AV_CODEC_ID_WMAV1 || codec.codec_id == AV_CODEC_ID_WMAV2;
}

int NearestSampleRate(const AVCodec& encoder, int wanted) {
    if (!encoder.supported_samplerates)
        return wanted;
    int nearest = encoder.supported_samplerates[0];
    for (const int* rate = encoder.supported_samplerates; *rate != 0; ++rate) {
        if (std::abs(*rate - wanted) < std::abs(nearest - wanted))
            nearest = *rate;
    }
    return nearest;
}

}  // namespace

bool SoundEncoder::Open(MediaOutput* output, const SoundEncoding& encoding, const SoundFormat& format) {
    fOutput = output;
    fChannels = format.channels;
    if (format.channels < 1 || format.sampleRate < 1)
        return false;
    if (!AddTrack(encoding, format) && !(format.channels > kStereo && AddTrack(encoding, {format.sampleRate, kStereo})))
        return false;

    fBlockLength = fCodec->frame_size > 0 ? fCodec->frame_size : kUncompressedBlockLength;
    fResampler = MakeResampler(DefaultChannelLayout(format.channels), AV_SAMPLE_FMT_FLT, format.sampleRate,
                               fCodec->ch_layout, fCodec->sample_fmt, fCodec->sample_rate);
    if (fResampler)
        fQueue.reset(av_audio_fifo_alloc(fCodec->sample_fmt, fCodec->ch_layout.nb_channels, fBlockLength));
    if (!fQueue || !NeedsSilentBlocks(*fCodec))
        return fQueue != nullptr;
    // The block of silence comes before the sound's start, which keeps its time: a player that keeps to the times
    // of the file hears the sound with its pictures, as the decoder takes the block off.
    fFramesEncoded = -fBlockLength;
    return QueueSilentBlock();
}

bool SoundEncoder::AddTrack(const SoundEncoding& encoding, const SoundFormat& format) {
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoding.encoder.c_str());
    fCodec.reset(encoder && encoder->sample_fmts ? avcodec_alloc_context3(encoder) : nullptr);
    if (!fCodec)
        return false;
    fCodec->sample_fmt = encoder->sample_fmts[0];
    fCodec->sample_rate =
        NearestSampleRate(*encoder, encoding.sampleRate > 0 ? encoding.sampleRate : format.sampleRate);
    fCodec->ch_layout = DefaultChannelLayout(format.channels);
    fCodec->time_base = {1, fCodec->sample_rate};
    if (encoding.bitRate > 0)
        fCodec->bit_rate = encoding.bitRate;
    fTrack = fOutput->AddTrack(fCodec.get());
    return fTrack != nullptr;
}

AvPointer<AVFrame> SoundEncoder::AllocateFrame(int length) const {
    AvPointer<AVFrame> frame(av_frame_alloc());
    if (!frame)
        return nullptr;
    frame->format = fCodec->sample_fmt;
    frame->ch_layout = fCodec->ch_layout;
    frame->sample_rate = fCodec->sample_rate;
    frame->nb_samples = length;
    return av_frame_get_buffer(frame.get(), 0) == 0 ? std::move(frame) : nullptr;
}

/// Without samples, queues what the resampler still holds.
bool SoundEncoder::Queue(const float* samples, int length) {
    const int room = swr_get_out_samples(fResampler.get(), length);
    if (room <= 0)
        return room == 0;
    const AvPointer<AVFrame> converted = AllocateFrame(room);
    if (!converted)
        return false;
    const auto* from = reinterpret_cast<const uint8_t*>(samples);
    const int made = swr_convert(fResampler.get(), converted->extended_data, room, samples ? &from : nullptr, length);
    return made >= 0 &&
           av_audio_fifo_write(fQueue.get(), reinterpret_cast<void**>(converted->extended_data), made) >= 0;
}

bool SoundEncoder::QueueSilentBlock() {
    const AvPointer<AVFrame> silence = AllocateFrame(fBlockLength);
    if (!silence)
        return false;
    // Zero bytes are silence in every sample format of floats and signed integers, which are all these encoders take.
    for (const AVBufferRef* buffer : silence->buf) {
        if (buffer)
            std::memset(buffer->data, 0, buffer->size);
    }
    return av_audio_fifo_write(fQueue.get(), reinterpret_cast<void**>(silence->extended_data), fBlockLength) >= 0;
}

bool SoundEncoder::EncodeQueued(int length) {
    while (length > 0 && av_audio_fifo_size(fQueue.get()) >= length) {
        const AvPointer<AVFrame> block = AllocateFrame(length);
        if (!block || av_audio_fifo_read(fQueue.get(), reinterpret_cast<void**>(block->extended_data), length) < 0)
            return false;
        block->pts = fFramesEncoded;
        fFramesEncoded += length;
        if (!fOutput->Encode(fCodec.get(), block.get(), fTrack))
            return false;
    }
    return true;
}

bool SoundEncoder::AddSamples(std::span<const float> samples) {
    if (!fQueue || samples.empty())
        return fQueue != nullptr;
    return Queue(samples.data(), static_cast<int>(samples.size() / fChannels)) && EncodeQueued(fBlockLength);
}

bool SoundEncoder::Finish() {
    return fQueue && Queue(nullptr, 0) && (!NeedsSilentBlocks(*fCodec) || QueueSilentBlock()) &&
           EncodeQueued(fBlockLength) && EncodeQueued(av_audio_fifo_size(fQueue.get())) &&
           fOutput->Encode(fCodec.get(), nullptr, fTrack);
}
