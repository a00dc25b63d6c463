/*
 * Copies one movie's video packets unchanged into a new file, with another file's sound encoded
 * beside them. The packets set the pace: before each is written, sound is decoded up to its time.
 * The remaining sound follows the last packet, and then the output is committed.
 */
#include "media/ffmpeg/soundtrack_muxer.h"

#include <cmath>

#include "media/ffmpeg/av_library.h"
#include "media/ffmpeg/media_output.h"
#include "media/ffmpeg/sound_encoder.h"

namespace {

bool AddSound(const char* silentMoviePath, const char* soundPath, const char* targetPath, MediaOutput& output) {
    MediaInput movie;
    SoundDecoder sound;
    if (!movie.Open(silentMoviePath) || !movie.SelectTrack(TrackKind::Video, 0) || !sound.Open(soundPath) ||
        !output.Open(targetPath, "mov"))
        return false;
    const AVStream* video = output.AddCopyOf(movie.Track());
    SoundEncoder encoder;
    // The encoder refuses a rate or channel count below 1, so `samplesPerSecond` is above zero.
    if (!video || !encoder.Open(&output, {"pcm_s16le"}, sound.Format()) || !output.Begin())
        return false;

    // The tracks are written side by side, or the one in front would pile up in memory.
    const double samplesPerSecond = static_cast<double>(sound.Format().sampleRate) * sound.Format().channels;
    double soundSeconds = 0;
    const auto copySoundUpTo = [&](double seconds) {
        while (soundSeconds < seconds) {
            const std::span<const float> samples = sound.Read();
            // At 44100 Hz in stereo, 88200 floats add one second. An empty read sets infinity, so
            // later calls read no more.
            soundSeconds = samples.empty() ? INFINITY : soundSeconds + samples.size() / samplesPerSecond;
            if (!encoder.AddSamples(samples))
                return false;
        }
        return true;
    };

    const AVRational unit = movie.Track()->time_base;
    int64_t framesCopied = 0;
    for (; AVPacket* packet = movie.ReadPacket(); ++framesCopied) {
        if (!copySoundUpTo(static_cast<double>(packet->dts) * av_q2d(unit)) || !output.Write(packet, unit, video))
            return false;
    }
    // A packet count other than the track's own `nb_frames` fails before the commit.
    return framesCopied == movie.Track()->nb_frames && copySoundUpTo(INFINITY) && encoder.Finish() && output.Commit();
}

}  // namespace

bool AddSoundToMovie(const char* silentMoviePath, const char* soundPath, const char* targetPath, int* errorNumber) {
    // Declared out here so that its error number can be read after `AddSound` fails.
    MediaOutput output;
    const bool added = AddSound(silentMoviePath, soundPath, targetPath, output);
    *errorNumber = added ? 0 : output.ErrorNumber();
    return added;
}
