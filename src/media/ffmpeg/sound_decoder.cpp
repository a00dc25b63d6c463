/*
 * Decodes one sound track into interleaved floats at a fixed rate and channel count. `Open`
 * settles that format and the lead-in; `Read` then gives silence in chunks while any is left, and
 * after that decodes frames and passes them through the resampler into `fSamples`, which the
 * returned span points into. At the end the resampler is drained once.
 */
#include "media/ffmpeg/sound_decoder.h"

#include <algorithm>

#include "media/ffmpeg/av_library.h"

namespace {

constexpr int kMinSampleRate = 100;
constexpr int kMaxSampleRate = 768'000;
constexpr int kMaxChannels = 64;
constexpr int64_t kSilenceChunkFrames = 4096;
/// An earlier start is an encoder's own delay, and a later one is damage.
constexpr double kShortestLeadInSeconds = 0.03;
constexpr double kLongestLeadInSeconds = 1200;

bool IsPlausible(const SoundFormat& format) {
    return format.sampleRate >= kMinSampleRate && format.sampleRate <= kMaxSampleRate && format.channels >= 1 &&
           format.channels <= kMaxChannels;
}

// The track's start less the movie's: 4500 in units of 1/90000, with a movie start of 0, gives
// 0.05 seconds, which counts; 0.02 would give 0.
double LeadInSeconds(const MediaInput& input) {
    const AVStream* track = input.Track();
    if (track->start_time == AV_NOPTS_VALUE || input.Format()->start_time == AV_NOPTS_VALUE)
        return 0;
    const double seconds = static_cast<double>(track->start_time) * av_q2d(track->time_base) -
                           static_cast<double>(input.Format()->start_time) / AV_TIME_BASE;
    return seconds >= kShortestLeadInSeconds && seconds <= kLongestLeadInSeconds ? seconds : 0;
}

}  // namespace

bool SoundDecoder::Open(const char* path, int track, SoundFormat format) {
    *this = SoundDecoder();
    if (!fInput.Open(path) || !fInput.SelectTrack(TrackKind::Sound, track) || !fInput.StartDecoding())
        return false;
    const AVCodecParameters* stored = fInput.Track()->codecpar;
    // A requested format is taken whole, so one with channels but no rate fails the next test.
    fFormat = format.channels > 0 ? format : SoundFormat{stored->sample_rate, stored->ch_layout.nb_channels};
    if (!IsPlausible(fFormat))
        return false;
    fLeadIn = fLeadInLeft = FramesIn(LeadInSeconds(fInput));
    fDecoded.reset(av_frame_alloc());
    return fDecoded != nullptr;
}

int64_t SoundDecoder::FramesIn(double seconds) const {
    // Rounds to the nearest frame, 0.05 seconds at 48000 being 2400, and caps before the cast,
    // which is undefined for values out of range. An unknown duration, a huge negative number in
    // FFmpeg, becomes 0.
    return seconds > 0 ? static_cast<int64_t>(std::min<double>(seconds * fFormat.sampleRate + 0.5, INT32_MAX)) : 0;
}

int64_t SoundDecoder::EstimatedFrames() const {
    const AVStream* track = fInput.Track();
    if (track->duration > 0)
        return fLeadIn + FramesIn(static_cast<double>(track->duration) * av_q2d(track->time_base));
    return FramesIn(static_cast<double>(fInput.Format()->duration) / AV_TIME_BASE);
}

/// The format may change from one frame to the next.
bool SoundDecoder::PrepareResampler() {
    const AVFrame& frame = *fDecoded;
    const std::array from{frame.format, frame.sample_rate, frame.ch_layout.nb_channels};
    if (!IsPlausible({frame.sample_rate, frame.ch_layout.nb_channels}))
        return false;
    if (from != fResampledFrom) {
        // Noted first, so a format that gets no resampler is not tried again for each frame; its
        // frames are passed over.
        fResampledFrom = from;
        fResampler = MakeResampler(frame.ch_layout, frame.format, frame.sample_rate,
                                   DefaultChannelLayout(fFormat.channels), AV_SAMPLE_FMT_FLT, fFormat.sampleRate);
    }
    return fResampler != nullptr;
}

/// Without a frame, takes what the resampler still holds.
void SoundDecoder::Resample(const AVFrame* frame) {
    const int given = frame ? frame->nb_samples : 0;
    const int room = std::max(swr_get_out_samples(fResampler.get(), given), 0);
    fSamples.resize(static_cast<size_t>(room) * fFormat.channels);
    auto* to = reinterpret_cast<uint8_t*>(fSamples.data());
    // Planar sound of more than 8 channels has planes that the frame's `data` has no room for.
    auto** from = frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr;
    const int made = room > 0 ? swr_convert(fResampler.get(), &to, room, from, given) : 0;
    fSamples.resize(static_cast<size_t>(std::max(made, 0)) * fFormat.channels);
}

std::span<const float> SoundDecoder::Read() {
    // A lead-in of 10000 frames comes as 4096, 4096 and 1808.
    const int64_t silence = std::min(fLeadInLeft, kSilenceChunkFrames);
    fLeadInLeft -= silence;
    fSamples.assign(silence * fFormat.channels, 0.0f);

    // Goes on while a frame yields nothing, since an empty result tells the caller that the track
    // has ended.
    while (fSamples.empty() && fDecoded && !fEnded) {
        fEnded = !fInput.Decode(fDecoded.get());
        if (fEnded ? fResampler != nullptr : PrepareResampler())
            Resample(fEnded ? nullptr : fDecoded.get());
    }
    return fSamples;
}
