/*
 * Gives playback its sound by turning the document's audio layers into mixer tracks and starting,
 * scrubbing or stopping the mixer. Rebuild makes the tracks afresh and PlayFrom starts them; Scrub
 * keeps the tracks there are and refreshes their levels before it plays one frame. Each track
 * carries its layer's pointer, by which UpdateAudioLevels finds the layer again. While fOutOfReach
 * is set, the mixer is hidden from these paths, but RemoveTracks and Stop still reach it.
 */
#include "app/view/playback_sound.h"

#include <algorithm>
#include <cmath>

#include "app/view/playback_host.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/audio/audio_layer.h"
#include "engine/vexo_globals.h"
#include "media/audio/qk_audio_mixer.h"

namespace {

constexpr double kStartTolerance = 0.0001;  ///< Seconds.

std::vector<VexoLayer*> AudioLayersOf(const VexoDoc& doc) {
    std::vector<VexoLayer*> layers;
    doc.GatherAudioLayers(layers);
    return layers;
}

float VolumeOf(AudioLayer& layer, VexoDoc* doc, int frame) {
    // A hidden layer gets volume 0 and keeps its track, so it can be heard again without a
    // rebuild.
    return layer.IsFullyVisible(doc, false, false, -1) && !layer.IsSilent() ? layer.GetAudioLevel(frame, false) : 0;
}

}  // namespace

float FrameStartSeconds(const VexoDoc& doc, int frame) {
    // At 24 frames a second, frame 25 begins at 24 / 24 = 1 second. Frame 0 would come out
    // negative and is held at 0, so it shares its start with frame 1.
    return std::max(0.0f, (frame - 1) / doc.Fps());
}

double FrameAtSeconds(const VexoDoc& doc, double seconds) {
    // At 24 frames a second, 0.5 seconds gives frame 13.
    return 1 + seconds * doc.Fps();
}

PlaybackSound::PlaybackSound(PlaybackHost& host) : fHost(host) {}

PlaybackSound::~PlaybackSound() = default;

QK_AudioMixer* PlaybackSound::Mixer() {
    if (!fMixer && !fOutOfReach)
        fMixer = std::make_unique<QK_AudioMixer>();
    return ExistingMixer();
}

QK_AudioMixer* PlaybackSound::RunningMixer() const {
    return ExistingMixer() && fMixer->IsPlaying() ? fMixer.get() : nullptr;
}

void PlaybackSound::RemoveTracks() {
    if (fMixer)
        fMixer->RemoveAllTracks();
}

void PlaybackSound::Rebuild() {
    VexoDoc* doc = fHost.Doc();
    if (!doc || fOutOfReach || fHost.IsRecorderInControl())
        return;
    fHost.StopSoundPreview();
    RemoveTracks();
    const std::vector<VexoLayer*> layers = AudioLayersOf(*doc);
    // The old tracks are gone by now, and a document without audio does not cause a mixer to be
    // made.
    if (layers.empty())
        return;

    // Mixer() cannot be null here, as fOutOfReach was ruled out above.
    QK_AudioMixer& mixer = *Mixer();
    for (VexoLayer* layer : layers) {
        auto& audio = static_cast<AudioLayer&>(*layer);
        if (!audio.AudioData() || audio.IsRenderOnly() || audio.IsSilent())
            continue;
        // The offset is in frames and the track wants seconds: an offset of -48 at 24 frames a
        // second starts the track at 2 seconds.
        if (QK_AudioTrack* track = mixer.AddTrack(audio.AudioData(), -audio.TotalTimingOffset() / doc->Fps(), layer)) {
            track->fSpeed = audio.PlaybackRate();
            track->fVolume = VolumeOf(audio, doc, doc->CurFrame());
        }
    }
    mixer.SetRateMultiplier(1);
    // Each track was placed at the clock as it was added, before its speed was known.
    if (mixer.IsPlaying())
        mixer.SetCurTime(mixer.CurrentTime());
}

bool PlaybackSound::UpdateAudioLevels(int frame) {
    VexoDoc* doc = fHost.Doc();
    if (!doc || !ExistingMixer())
        return false;
    fHost.StopSoundPreview();

    // A script or an undo may have deleted a track's layer.
    const std::vector<VexoLayer*> layers = AudioLayersOf(*doc);
    bool moved = false;
    for (int index = 0; index < fMixer->CountTracks(); ++index) {
        QK_AudioTrack& track = *fMixer->Track(index);
        // The stored pointer may dangle, so it is compared with the living layers and not
        // followed.
        const auto found = std::ranges::find(layers, static_cast<VexoLayer*>(track.fUserData));
        if (found == layers.end())
            continue;
        auto& audio = static_cast<AudioLayer&>(**found);
        track.fVolume = VolumeOf(audio, doc, frame);
        track.fPan = audio.GetStereoPosition(frame);
        // In double: some minutes in, either time as a float is coarser than the tolerance, and a sound that plays
        // on would have the mixer's clock set again frame after frame.
        const double fps = doc->Fps();
        // The frame's time on the clock, less how far into the sound that frame is. At 24 frames a
        // second, frame 49 is at 2 seconds; if it is 24 frames into the sound, the track starts at
        // 1 second.
        const double start = std::max(0.0, (frame - 1) / fps) - audio.FrameToAudioTime(frame, 1) / fps;
        if (std::abs(start - track.fOffset) > kStartTolerance) {
            track.fOffset = start;
            moved = true;
        }
    }
    return moved;
}

void PlaybackSound::PlayFrom(int frame) {
    Rebuild();
    if (!ExistingMixer())
        return;
    // Muted playback still starts the mixer, so its clock runs; Scrub, in contrast, does nothing
    // when muted.
    fMixer->Mute(VexoGlobals::MuteSoundtrack);
    fMixer->Play(FrameStartSeconds(*fHost.Doc(), frame));
}

void PlaybackSound::Scrub(int frame, float measuredFps) {
    if (!ExistingMixer() || VexoGlobals::MuteSoundtrack)
        return;
    const VexoDoc& doc = *fHost.Doc();
    const float duration = 1 / doc.Fps();
    // With rescaling, slow playback slows the sound: 12 measured frames a second in a document of
    // 24 give a rate of 0.5. A faster measurement is capped at 1.
    const float rate = VexoGlobals::RescaleSoundtrack ? std::min(measuredFps * duration, 1.0f) : 1;
    // Comes before the segment, which is then heard with this frame's volume, side and start.
    UpdateAudioLevels(frame);
    fMixer->PlaySegment(FrameStartSeconds(doc, frame), duration, rate);
}

void PlaybackSound::Stop(bool closeStream) {
    if (fMixer)
        fMixer->Stop(closeStream);
}
