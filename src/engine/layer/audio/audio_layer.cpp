#include "engine/layer/audio/audio_layer.h"

#include <algorithm>
#include <cmath>

#include "base/math/numeric.h"
#include "base/message/qk_notification_center.h"
#include "base/result_codes.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/audio/shared_sounds.h"
#include "engine/vexo_globals.h"

namespace {

constexpr float kFpsWithoutDocument = 24;
constexpr float kLeastMaxAmplitude = 0.0001f;
/// Half the side of the box by which the layer is picked.
constexpr float kBoundsReach = 0.1f;

constexpr ChannelGroup kGroups[] = {
    {CHANNEL_AUDIO_LEVEL, "channel_audio_level", "/Animation/Channels/AudioLevel=Audio Level",
     MemberChannel<&AudioLayer::fAudioLevel>},
    {CHANNEL_MEDIA_JUMP, "channel_media_jump", "/Animation/Channels/RestartMedia=Restart Media",
     MemberChannel<&AudioLayer::fJumpToFrame>, ChannelGroup::kSeparatorAfter | ChannelGroup::kNoCurve},
};

}  // namespace

AudioLayer::AudioLayer() = default;

AudioLayer::~AudioLayer() {
    if (fAudio || fSoundPending)
        VexoGlobals::NoteAudioChange();
}

int AudioLayer::SetAudioFile(const char* path, bool reverse, bool reload, const QK_SecureAccess*) {
    const QK_Path newPath(path);
    std::unique_lock guard(fSoundLock);
    const bool hadSound = fAudio || fSoundPending;
    if (!reload && (hadSound || !newPath.IsEmpty())) {
        guard.unlock();
        QK_NotificationCenter::SharedCenter()->PostNotification(NOTIFY_SOUND_WILL_CHANGE);
        guard.lock();
    }

    const QK_Path oldPath = std::exchange(fAudioFile, newPath);
    fAudioFileModDate = fAudioFile.ModificationDate();
    fAudioReversed = reverse;
    fMaxAmplitude = -1;
    const bool readable = !fAudioFile.IsEmpty() && fAudioFile.IsReadableFilePath();
    fSoundPending = reload && readable;
    fAudio = readable && !fSoundPending ? SharedSound(fAudioFile, reverse, true) : nullptr;
    guard.unlock();
    if (fAudio || fSoundPending || hadSound)
        VexoGlobals::NoteAudioChange();
    if (!fAudio && !fSoundPending)
        return readable ? kResultReadFailed : kResultNotOpened;

    // A loop ends where the sound does, and a file changed on disk, or found again, may be longer or shorter.
    if (fAudioLooping)
        SetAudioLooping(true);
    if (fDoc && oldPath != fAudioFile)
        fDoc->MediaPathChanged(oldPath, fAudioFile);
    return kResultOk;
}

bool AudioLayer::HoldsSoundOf(const QK_Path& path, bool reverse) const {
    return fAudioFile == path && fAudioReversed == reverse && fAudioFileModDate == path.ModificationDate();
}

const QK_AudioExtractor* AudioLayer::Sound() const {
    const std::scoped_lock guard(fSoundLock);
    if (std::exchange(fSoundPending, false)) {
        // Decoded copies of a document share one sound.
        fAudio = SharedSound(fAudioFile, fAudioReversed, false);
    }
    return fAudio.get();
}

const char* AudioLayer::AudioFile(QK_SecureAccess** access) const {
    return WithoutAccessRecord(fAudioFile, access);
}

float AudioLayer::GetAmplitude(float start, float length) const {
    const QK_AudioExtractor* sound = Sound();
    return sound ? sound->GetAmplitude(start, length) : 0;
}

float AudioLayer::GetRMSAmplitude(float start, float length) const {
    const QK_AudioExtractor* sound = Sound();
    return sound ? sound->GetRMSAmplitude(start, length) : 0;
}

float AudioLayer::GetMaxAmplitude(float start, float length) const {
    const QK_AudioExtractor* sound = Sound();
    return sound ? sound->GetMaxAmplitude(start, length) : 0;
}

float AudioLayer::MaxAmplitude() {
    const QK_AudioExtractor* sound = Sound();
    if (!sound)
        return 1;
    if (fMaxAmplitude > 0)
        return fMaxAmplitude;

    // No window is shorter than a sample, whatever frame rate a file claims.
    const double step = std::max(1.0 / FramesPerSecond(), 1.0 / sound->SampleRate());
    fMaxAmplitude = kLeastMaxAmplitude;
    for (double time = 0; time < sound->Duration(); time += step)
        fMaxAmplitude = std::max(fMaxAmplitude, std::fabs(sound->GetRMSAmplitude(float(time), float(step))));
    return fMaxAmplitude;
}

void AudioLayer::SetAudioText(const char* text) {
    fAudioText = QK_String(text);
    fAudioText.Trim('"');
}

bool AudioLayer::IsSilent() const {
    return fAudioLevel.CountKeys() == 1 && fAudioLevel.GetValue(0) < kEpsilon;
}

float AudioLayer::GetAudioLevel(int docFrame, bool rendering) {
    const int frame = DocToLayerFrame(docFrame);
    const bool shown = fVisibility.GetValue(frame) && IsFullyVisible(fDoc, rendering, true, docFrame);
    return shown ? std::max(0.0f, fAudioLevel.GetValue(frame)) : 0;
}

float AudioLayer::GetStereoPosition(int docFrame) {
    if (!fSpatialPositioning)
        return 0;
    QK_Matrix transform;
    GetFullTransform(docFrame, &transform, fDoc);
    QK_Vector3 position(fOrigin.x, fOrigin.y, 0);
    transform.TransformHomo(position);
    return position.x;
}

float AudioLayer::FrameToAudioTime(int docFrame, float secondsPerFrame) {
    const int frame = DocToLayerFrame(docFrame);
    const int loop = LoopLength();
    return (loop > 0 ? float(frame % loop) : MediaFrame(frame)) * secondsPerFrame;
}

float AudioLayer::MediaFrame(int layerFrame) const {
    const int id = fJumpToFrame.GetClosestKeyID(layerFrame);
    int restart = fJumpToFrame.GetKeyWhen(id);
    InterpSetting interp;
    fJumpToFrame.GetKeyInterpByID(id, interp);
    if (interp.interpMode == INTERP_CYCLE && layerFrame > restart) {
        const int target = interp.val2 > -kEpsilon ? RoundToInt(interp.val2)
                                                   : SaturateToInt(int64_t{restart} - RoundToInt(interp.val1));
        layerFrame = fJumpToFrame.VirtualTime(layerFrame, restart, target);
        restart = fJumpToFrame.GetKeyWhen(fJumpToFrame.GetClosestKeyID(layerFrame));
    }
    // Until the first restart, frame 1 plays the start of the sound.
    return restart > 0 ? fJumpToFrame.GetValue(restart) + (float(layerFrame) - float(restart)) : float(layerFrame) - 1;
}

void AudioLayer::SetAudioLooping(bool on) {
    if (on || fAudioLooping)
        fJumpToFrame.Clear(0);
    fAudioLooping = on;
    if (!on)
        return;
    // A cycle repeats the frames from its target to its key, both included: the key is on the sound's last frame and
    // plays on from there, so that the frame after it begins the sound again. A key that restarted the sound would
    // play its first frame there, and then, the cycle having come round, its start once more.
    const int lastFrame = LastSoundingFrame();
    fJumpToFrame.SetValue(lastFrame, float(lastFrame - 1));
    fJumpToFrame.SetKeyInterp(lastFrame, INTERP_CYCLE, -1, 1);
}

float AudioLayer::FramesPerSecond() const {
    return fDoc ? fDoc->Fps() : kFpsWithoutDocument;
}

int AudioLayer::LastSoundingFrame() {
    const QK_AudioExtractor* sound = Sound();
    if (!sound || sound->SampleRate() <= 0)
        return 1;
    // Counted from the samples, as the duration in seconds is too coarse for a long sound to end on a whole frame;
    // a sound that ends within a millionth of a frame of its boundary does not sound in the next one.
    constexpr double kFrameTolerance = 1e-6;
    const double frames = double(sound->NumFrames()) / sound->SampleRate() / PlaybackRate() * FramesPerSecond();
    return std::max(CeilToInt(frames - kFrameTolerance), 1);
}

int AudioLayer::LayerDuration() {
    const QK_AudioExtractor* sound = Sound();
    // A movie played faster or slower plays its sound at that rate too, so the sound lasts as long as it plays.
    return sound ? TruncateToInt(std::trunc(sound->Duration() / PlaybackRate() * FramesPerSecond()) + 1.0) : -1;
}

void AudioLayer::SetCurFrame(int docFrame) {
    SetOwnFrame(docFrame);
    RunLayerScript();
}

void AudioLayer::SetOwnFrame(int docFrame) {
    fAudioLevel.SetCurFrame(DocToLayerFrame(docFrame));
    VexoLayer::SetCurFrame(docFrame);
}

QK_BBox AudioLayer::Bounds(int) {
    QK_BBox bounds;
    bounds.AccumulatePoint(QK_Vector3(-kBoundsReach, -kBoundsReach, 0));
    bounds.AccumulatePoint(QK_Vector3(kBoundsReach, kBoundsReach, 0));
    return bounds;
}

std::vector<ChannelGroup> AudioLayer::AfterMarkers(ChannelGroups own, ChannelGroups inherited) {
    constexpr size_t kMarkerGroups = 2;
    return JoinChannelGroups(inherited.first(kMarkerGroups), JoinChannelGroups(own, inherited.subspan(kMarkerGroups)));
}

ChannelGroups AudioLayer::Groups() const {
    static const std::vector<ChannelGroup> groups = AfterMarkers(kGroups, VexoLayer::Groups());
    return groups;
}
