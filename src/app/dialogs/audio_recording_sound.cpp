/*
 * Turns the recording into the sound that is played and saved. ApplyPitchShift copies the
 * recorder's samples into fPlaybackSound, runs them through a PitchShifter that pulls its input by
 * ReadDataCallback, and then replaces fPlaybackSound with the result. AddToProject asks for a
 * path, brings the shift up to date, has WriteWAV save the sound and sends the path on for import.
 * Because fPlaybackSound is overwritten in place, nothing else may be reading it during a shift.
 */
#include <algorithm>
#include <cmath>

#include "app/app_host.h"
#include "app/dialogs/audio_recording_wnd.h"
#include "app/messages.h"
#include "base/io/file_replacement.h"
#include "base/io/qk_path.h"
#include "base/text/app_strings.h"
#include "engine/document/vexo_doc.h"
#include "gui/widgets/qk_slider.h"
#include "gui/window/qk_app.h"
#include "media/audio/pitch_shifter.h"
#include "media/audio/qk_audio_extractor.h"
#include "media/audio/qk_audio_recorder.h"
#include "media/audio/sound_file.h"
#include "media/audio/sound_library.h"

namespace {

constexpr long kMostFramesAtOnce = 8192;
constexpr int kWav16Bit = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

/// Slider steps to a pitch factor: eight steps up is an octave up, eight down an octave down.
double PitchFactor(int steps) {
    // Step 0 gives 1 by either branch's formula. Four steps up give 4 / 8 + 1 = 1.5, and four down
    // give -4 / 16 + 1 = 0.75.
    return steps > 0 ? steps / 8.0 + 1 : steps / 16.0 + 1;
}

}  // namespace

long AudioRecordingWnd::ReadDataCallback(float* destination, long frames, void* window) {
    if (!destination || !window)
        return 0;
    auto& self = *static_cast<AudioRecordingWnd*>(window);
    const QK_AudioExtractor& sound = *self.fPlaybackSound;
    // Never reads past the end: with 10000 samples, 8192 of them read and 4096 asked for, the
    // count is 1808, and after that 0.
    const long count = std::clamp<long>(long(sound.NumSamples()) - self.fReadPosition, 0, frames);
    std::copy_n(sound.Buffer() + self.fReadPosition, count, destination);
    self.fReadPosition += int(count);
    return count;
}

void AudioRecordingWnd::ApplyPitchShift() {
    const int steps = fLayer ? fLayer->fPitch->Value() : 0;
    // An unchanged slider keeps the sound made before. StartRecording sets fLastPitchValue to
    // kNoPitch, which no slider step equals, so a new recording gets past this test.
    if (steps == fLastPitchValue || !fRecorder)
        return;
    // Each shift starts from the recording, so repeated slider moves do not pile one shift on
    // another.
    const QK_AudioExtractor recorded = *fRecorder->SoundData();
    *fPlaybackSound = recorded;
    fLastPitchValue = steps;
    const double factor = PitchFactor(steps);
    if (std::abs(factor) < 0.000001 || recorded.NumSamples() == 0)
        return;

    // The processor reads the recording through the callback while the playback sound still is the recording.
    fReadPosition = 0;
    const long total = long(recorded.NumSamples());
    const long capacity = 2 * total;
    auto shifted = std::shared_ptr<float[]>(new float[capacity]);
    PitchShifter shifter(recorded.SampleRate(), [this](float* destination, long frames) {
        return ReadDataCallback(destination, frames, this);
    });
    shifter.SetPitchFactor(factor);
    long produced = 0;
    // The shifter keeps the duration, but pads its last block: what is beyond the recording's length is cut off.
    while (produced < total) {
        const long count =
            shifter.Process(shifted.get() + produced, std::min({total, kMostFramesAtOnce, total - produced}));
        // A shifter that delivers nothing more would otherwise keep the loop running forever; the
        // sound is then as long as what was produced.
        if (count <= 0)
            break;
        produced += count;
    }
    std::for_each(shifted.get(), shifted.get() + produced,
                  [](float& sample) { sample = std::clamp(sample, -1.0f, 1.0f); });
    fPitchBuffer = shifted;
    *fPlaybackSound =
        QK_AudioExtractor(std::move(shifted), int(produced), recorded.NumChannels(), recorded.SampleRate());
}

bool AudioRecordingWnd::WriteWAV(const char* path) const {
    const QK_AudioExtractor& sound = *fPlaybackSound;
    FileReplacement replacement(path);
    if (!replacement.IsOpen())
        return false;
    SF_INFO info{};
    info.frames = sound.NumFrames();
    info.samplerate = sound.SampleRate();
    // libsndfile refuses a channel count below 1.
    info.channels = std::max(sound.NumChannels(), 1);
    info.format = kWav16Bit;
    SNDFILE* file = QK_sf_open_fd(fileno(replacement.File()), SFM_WRITE, &info);
    if (!file)
        return false;
    const bool written =
        WriteSoundSamples(file, info.format, {sound.Buffer(), size_t(sound.NumFrames()) * size_t(info.channels)});
    // The file is closed even when the writing failed, and before Commit, so that buffered data is
    // out by then.
    const bool closed = sf_close(file) == 0;
    // A short write leaves the old file, or none, rather than a sound that ends too soon.
    return written && closed && replacement.Commit();
}

void AudioRecordingWnd::AddToProject(const QK_Message& message) {
    VexoDoc* doc = AppHost::Current().Doc();
    if (!fRecorder || !doc)
        return;
    QK_String path;
    // One save passes through here twice: the first message has no path and opens the dialog,
    // which is given the same code to answer with; the answer's path leads on to the writing.
    if (!message.Get("path", &path)) {
        QK_App::SaveFileDialog(this, AppString("/Windows/Main/SaveAs=Save As"), this, kAddToProject, "Untitled.wav",
                               QK_Path(doc->Path()).Parent());
        return;
    }
    // The slider may have changed since the last playback, as after a reset, which starts none.
    ApplyPitchShift();
    if (WriteWAV(path))
        AppHost::Current().Send(Msg::ImportSound, path);
}
