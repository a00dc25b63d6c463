#pragma once

#include <memory>
#include <vector>

#include "gui/window/qk_layer.h"
#include "gui/window/qk_wnd.h"

class AudioLevelView;
class QK_AudioExtractor;
class QK_AudioMixer;
class QK_AudioRecorder;
class QK_Button;
class QK_CheckBox;
class QK_PopupMenu;
class QK_Slider;
class QK_DynamicText;
class VexoDoc;

/// The controls of the audio recording window.
class AudioRecordingLayer : public QK_Layer {
public:
    AudioRecordingLayer();

    void InitBackground() override;
    /// Lists the input devices again, with the current one checked.
    void FillDeviceMenu();

    QK_PopupMenu* fDeviceMenu = nullptr;
    AudioLevelView* fLevel = nullptr;
    QK_Button* fRecordButton = nullptr;
    QK_Button* fPlayButton = nullptr;
    QK_View* fResetButton = nullptr;
    QK_View* fAddButton = nullptr;
    QK_DynamicText* fRecordingTime = nullptr;
    QK_DynamicText* fPlaybackTime = nullptr;
    QK_Slider* fPitch = nullptr;
    QK_CheckBox* fSync = nullptr;
};

/// A small window in which the user records a sound, listens to it, shifts its pitch without changing its length, and
/// adds it to the document as a WAV file. Recording and listening can drive the timeline's playback.
class AudioRecordingWnd : public QK_Wnd {
public:
    // Message codes of the window.
    enum : int {
        kRecord = 9401,
        kPitchReleased = 9402,
        kReset = 9403,
        kAddToProject = 9404,
        kFirstDevice = 9420,  ///< Plus the device's index.
    };

    explicit AudioRecordingWnd(QK_Wnd* owner);
    ~AudioRecordingWnd() override;

    void ArrangeMe();
    void OnCreate() override;
    void OnClose() override;
    void HandleMessage(QK_Message* message) override;

    /// Whether the timeline should follow this window's recording or playing.
    bool IsControllingTime() const;
    /// The document frame that the recording or the playback has reached; `rate` is the playback's frames per second.
    int CurrentPlaybackFrame(VexoDoc* doc, float rate);

    /// The pitch processor's input: the recorded samples from the read position on.
    static long ReadDataCallback(float* destination, long frames, void* window);
    /// Makes the sound to play and save for the slider's value.
    void ApplyPitchShift();

    bool IsRecording() const { return fRecording; }
    bool IsPlaying() const { return fPlaying; }
    const QK_AudioExtractor& PlaybackSound() const { return *fPlaybackSound; }
    AudioRecordingLayer* Controls() const { return fLayer; }

    /// The input device, shared by every window; -1 for none.
    static inline int fCurrentInputDevice = -1;

private:
    void StartRecording();
    void StopRecording();
    void StartPlayback();
    void StopPlayback();
    void ChooseDevice(int device);
    void Tick();
    void AddToProject(const QK_Message& message);
    bool WriteWAV(const char* path) const;
    void EnableControls(bool record, bool play, bool others);
    void StartTimer();
    void StopTimer();
    float FrameLength() const;
    QK_String TimeText(float seconds) const;
    void SendToMainView(int code);

    AudioRecordingLayer* fLayer = nullptr;
    std::unique_ptr<QK_AudioRecorder> fRecorder;
    QK_AudioMixer* fMixer;
    unsigned fTimer = 0;
    int fStartFrame = 0;
    bool fRecording = false;
    bool fPlaying = false;
    static constexpr int kNoPitch = -1000;
    int fLastPitchValue = kNoPitch;
    int fReadPosition = 0;
    std::shared_ptr<float[]> fPitchBuffer;
    std::unique_ptr<QK_AudioExtractor> fPlaybackSound;
};
