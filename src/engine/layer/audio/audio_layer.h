#pragma once

#include <mutex>

#include "engine/layer/base/vexo_layer.h"
#include "media/audio/qk_audio_extractor.h"

/// Posted before a layer's sound is replaced, so that whoever plays it can let go.
constexpr int NOTIFY_SOUND_WILL_CHANGE = -100985;

/// A sound on the timeline. It says which moment of the sound each frame plays, how loud, and from which side.
/// The edit view shows it as an icon, and renders leave it out.
class AudioLayer : public VexoLayer {
public:
    AudioLayer();
    ~AudioLayer() override;

    int LayerType() const override { return LT_AUDIO; }
    bool IsAudioType() const override { return true; }

    // The sound

    /// Decodes the file, with `reverse` last sample first. Returns 0, -6 when the file cannot be opened, or -5 when it
    /// holds no sound; the path is kept. `reload` is for a layer that has just been read: it tells no observer, and
    /// leaves a readable file to be decoded when the sound is first asked for, since a job that draws frames seldom
    /// needs it; it then returns 0 or -6.
    int SetAudioFile(const char* path, bool reverse = false, bool reload = false,
                     const QK_SecureAccess* access = nullptr);
    const char* AudioFile(QK_SecureAccess** access = nullptr) const;
    /// Null without a sound.
    const QK_AudioExtractor* AudioData() const { return Sound(); }
    /// Whether the file has changed since it was last read, so that `UpdateExternalDependencies` reads it again.
    bool AudioFileChanged() const { return fAudioFile.ModificationDate() > fAudioFileModDate; }

    // Of a window of the sound, in seconds; 0 without a sound.
    float GetAmplitude(float start, float length) const;
    float GetRMSAmplitude(float start, float length) const;
    float GetMaxAmplitude(float start, float length) const;
    /// The RMS amplitude of the loudest frame, never 0; 1 without a sound.
    float MaxAmplitude();

    /// Drops double quotes.
    void SetAudioText(const char* text);
    const char* AudioText() const { return fAudioText; }

    // Playing it

    bool IsSilent() const;
    /// 0 where the layer is hidden.
    float GetAudioLevel(int docFrame, bool rendering = false);
    /// The layer's x in the document's space, or 0 without spatial positioning.
    float GetStereoPosition(int docFrame);
    void SetSpatialPositioning(bool on) { fSpatialPositioning = on; }
    bool SpatialPositioning() const { return fSpatialPositioning; }
    /// The moment of the sound that plays at a frame, in seconds at normal speed. Negative before it starts.
    float FrameToAudioTime(int docFrame, float secondsPerFrame);
    /// Switching it on replaces the restart keys by a cycle over the whole sound.
    void SetAudioLooping(bool on);
    bool AudioLooping() const { return fAudioLooping; }
    virtual float PlaybackRate() const { return 1; }

    // There is no lip-sync engine.
    void InitLipSyncEngine() {}
    void ShutdownLipSyncEngine() {}
    int RunLipSync() { return -4; }

    // As a layer

    void SetCurFrame(int docFrame) override;
    /// In frames; -1 without a sound.
    int LayerDuration() override;
    /// The layer frame that plays the sound's last sample: the sound ends within it, or at its end. A loop begins the
    /// sound again after it. 1 without a sound.
    int LastSoundingFrame();
    QK_BBox Bounds(int frame) override;
    ChannelGroups Groups() const override;
    AnimChannel* AudioLevelChannel() override { return &fAudioLevel; }

    void DrawMe(VexoDoc* doc, XGraphics* g, const QK_image* target, VexoLayerDrawMode* mode, VexoLayer* current,
                VexoDrawStatus* status, VexoRenderOptions* options) override;
    int CountRenderPasses() override { return 1; }
    void RenderMe(VexoDoc* doc, XGraphics* g, const QK_image* target, const QK_image* scratch, int pass,
                  VexoRenderOptions* options) override;
    bool ReportsTouchedPixels() const override { return true; }

    using VexoLayer::Load;
    using VexoLayer::Save;
    bool Load(QK_IoStream* stream) override;
    void Save(VexoDocWriter& writer) override;

    void VisitMedia(const MediaVisitor& visit) override;
    void GetAllMediaUsed(QK_StringList* paths) override;
    bool MediaModifiedAtPath(const QK_Path& path) override;
    void UpdateExternalDependencies(bool force) override;

    AnimVal fAudioLevel{1};
    /// A key after frame 0 restarts the sound, at the frame of it that the key's value names.
    AnimVal fJumpToFrame;

protected:
    void AddKeywords(KeywordTable& table) override;
    /// Those that a movie's sound has too.
    void AddSoundKeywords(KeywordTable& table);
    void WriteSoundMembers(VexoDocWriter& writer);
    /// Whether the file, as it is now, is the one last given to `SetAudioFile`.
    bool HoldsSoundOf(const QK_Path& path, bool reverse) const;
    /// `SetCurFrame` without the layer's script.
    void SetOwnFrame(int docFrame);
    void DrawOriginAxis(XGraphics* g) const;
    /// A kind's channel groups go between the markers and the rest of its base's.
    static std::vector<ChannelGroup> AfterMarkers(ChannelGroups own, ChannelGroups inherited);
    /// The length in frames after which the sound starts over whatever the restart keys say; 0 for never.
    virtual int LoopLength() { return 0; }

    QK_Path fAudioFile;

private:
    float MediaFrame(int layerFrame) const;
    float FramesPerSecond() const;
    /// The decoded sound, decoding it first when a read layer has not yet; null without one. Any thread may ask.
    const QK_AudioExtractor* Sound() const;

    mutable std::mutex fSoundLock;  ///< Guards the two below, which a first question fills.
    mutable std::shared_ptr<const QK_AudioExtractor> fAudio;
    mutable bool fSoundPending = false;  ///< A readable file that nobody has asked to hear yet.
    long long fAudioFileModDate = 0;
    float fMaxAmplitude = -1;  ///< Negative until it is measured.
    QK_String fAudioText;
    bool fSpatialPositioning = false;
    bool fAudioLooping = false;
    bool fAudioReversed = false;
};
