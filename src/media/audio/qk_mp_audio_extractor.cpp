/*
 * Copies the first audio stream of a plug-in's file into a raw file, about a second at a time, and
 * keeps its format for the caller. The destination is committed only after the copying has
 * succeeded.
 */
#include "media/audio/qk_mp_audio_extractor.h"

#include <algorithm>

#include "base/io/file_replacement.h"
#include "media/audio/sample_view.h"
#include "media/movie/movie_errors.h"
#include "media/movie/plugin_source.h"
#include "media/plugin/b_media_file.h"
#include "media/plugin/b_media_plugin.h"

bool QK_MP_AudioExtractor::Extract() {
    if (!CheckPluginSource(fDestination.IsEmpty() ? "" : fSource.Buffer(), this))
        return false;
    const std::unique_ptr<BMediaFile> source(BMediaPlugin::OpenMediaFile(fSource, kOpenForReading, 0));
    if (!source || source->NumAudioStreams() < 1)
        return false;

    source->SetCurrentAudioStream(0);
    fFormat = *source->AudioStream(BMediaFile::kCurrentStream)->Info();
    // Has to be compared before the next line caps the count.
    fCut = fFormat.frameCount > kMaxSoundFrames;
    fFormat.frameCount = std::min(fFormat.frameCount, kMaxSoundFrames);
    if (fFormat.frameCount < 0 || fFormat.sampleRate < 1 || fFormat.channels < 1 || fFormat.bytesPerSample < 1)
        return false;
    FileReplacement destination(fDestination);
    return destination.IsOpen() && CopySamples(*source, destination.File()) && destination.Commit();
}

bool QK_MP_AudioExtractor::CopySamples(BMediaFile& source, std::FILE* destination) const {
    const long frameBytes = long{fFormat.bytesPerSample} * fFormat.channels;
    std::vector<char> second;
    long done = 0;
    while (done < fFormat.frameCount) {
        // 100000 frames at 44100 Hz are read as 44100, 44100 and 11800 when each read is full.
        const long wanted = std::min(fFormat.sampleRate, fFormat.frameCount - done);
        second.assign(wanted * frameBytes, 0);
        // The last frame asked for is included, hence the - 1. Bytes become whole frames, so a
        // negative result or less than one frame counts as none.
        const long got = std::min(source.ReadAudioSamples(done, done + wanted - 1, second.data()) / frameBytes, wanted);
        if (got < 1)
            return done > 0;
        std::fwrite(second.data(), frameBytes, got, destination);
        done += got;
    }
    return true;
}
