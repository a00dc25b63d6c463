/*
 * Runs the recording window: messages from the controls start and stop recording or playback, and
 * a timer calls Tick to show the time and level of whichever is active. Recording and playback
 * exclude each other, and fRecording and fPlaying tell which one runs. Each start remembers or
 * reuses fStartFrame, from which CurrentPlaybackFrame counts when the timeline follows this
 * window. The recorder holds the raw recording, while fPlaybackSound holds the version that is
 * played and saved.
 */
#include "app/dialogs/audio_recording_wnd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/app_host.h"
#include "app/dialogs/audio_level_view.h"
#include "app/messages.h"
#include "base/text/app_strings.h"
#include "base/thread/qk_thread.h"
#include "engine/document/vexo_doc.h"
#include "engine/render/vexo_render_mgr.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_slider.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_screen.h"
#include "media/audio/qk_audio_extractor.h"
#include "media/audio/qk_audio_mixer.h"
#include "media/audio/qk_audio_recorder.h"

namespace {

// About 30 ticks per second.
constexpr float kTickSeconds = 0.033333335f;
constexpr float kFrameWithoutDocument = 1.0f / 24;

}  // namespace

AudioRecordingWnd::AudioRecordingWnd(QK_Wnd* owner)
    : QK_Wnd(AppString("/Windows/AudioRecording/Title=Audio Recording"), QK_Rect(32, 32, 287, 159), false, WND_PANEL,
             owner),
      fMixer(AppHost::Current().SoundMixer()),
      fPlaybackSound(std::make_unique<QK_AudioExtractor>()) {
    ArrangeMe();
    RestoreLocation("AudioRecordingWnd");
    Show();
}

AudioRecordingWnd::~AudioRecordingWnd() {
    StopTimer();
    // The mixer was handed a raw pointer to fPlaybackSound, which this window owns, so its tracks
    // go before the members are destroyed.
    if (fPlaying && fMixer)
        fMixer->RemoveAllTracks();
}

void AudioRecordingWnd::ArrangeMe() {
    const QK_Rect screen = QK_Screen::MainScreenSafeBounds();
    SetLocation(screen.left + screen.right / 4, screen.top + screen.bottom / 4);
}

void AudioRecordingWnd::OnCreate() {
    fLayer = new AudioRecordingLayer();
    fLayer->DoLayout();
    const QK_Point size = fLayer->Shape();
    // The window takes the size of its laid-out controls, so the rectangle given to the
    // constructor does not decide it.
    SetShape(size.x, size.y);
    AddLayer(fLayer);
}

void AudioRecordingWnd::OnClose() {
    if (fPlaying) {
        fLayer->fPlayButton->SetImage(QK_App::gApp->ResourceImage("play"));
        StopPlayback();
    }
    Hide();
    AppHost::Current().FloaterClosed(this);
}

bool AudioRecordingWnd::IsControllingTime() const {
    // The check box alone is not enough; something must also be running. StartRecording and
    // StartPlayback therefore set their flag before they toggle the timeline.
    return fLayer && fLayer->fSync->Value() && ((fPlaying && fMixer) || (fRecording && fRecorder));
}

int AudioRecordingWnd::CurrentPlaybackFrame(VexoDoc* doc, float /*rate*/) {
    float seconds = 0;
    if (fPlaying && fMixer)
        seconds = fMixer->CurrentTime();
    else if (fRecording && fRecorder)
        seconds = fRecorder->CurrentTime();
    else
        return fStartFrame;
    // Starting at frame 48 with 24 frames per second, 1.5 seconds give 48 + 36 = 84. Without a
    // document the same 24 frames per second are assumed.
    return fStartFrame + int(std::lround((doc ? doc->Fps() : 1 / kFrameWithoutDocument) * seconds));
}

float AudioRecordingWnd::FrameLength() const {
    const VexoDoc* doc = AppHost::Current().Doc();
    // A document without a positive rate is treated like no document, which avoids a division by
    // zero.
    return doc && doc->Fps() > 0 ? 1 / doc->Fps() : kFrameWithoutDocument;
}

QK_String AudioRecordingWnd::TimeText(float seconds) const {
    const VexoDoc* doc = AppHost::Current().Doc();
    QK_String text;
    // With a document the seconds become a whole frame number first: 1.5 seconds at 24 frames per
    // second are shown as frame 36. Without one they are shown with two decimals.
    if (doc)
        doc->FrameToSMPTE(int(std::lround(seconds * doc->Fps())), text);
    else
        text = QK_String::StringWithFormat("%.2f", seconds);
    return text;
}

void AudioRecordingWnd::SendToMainView(int code) {
    QK_Message message(code);
    AppHost::Current().SendToMainLayer(message);
}

void AudioRecordingWnd::EnableControls(bool record, bool play, bool others) {
    // A missing input device overrides the caller's wish to enable recording. The pitch controls
    // are not covered here; callers that change them do so themselves.
    fLayer->fRecordButton->Enable(record && fCurrentInputDevice >= 0);
    fLayer->fPlayButton->Enable(play);
    fLayer->fSync->Enable(others);
    fLayer->fDeviceMenu->Enable(others && fLayer->fDeviceMenu->Menu()->CountItems() > 0);
    fLayer->fAddButton->Enable(others);
}

void AudioRecordingWnd::StartTimer() {
    // Starting twice keeps the one timer, since a second would leave the first without a stored id
    // to stop it by.
    if (!fTimer)
        fTimer = SetTimer(kTickSeconds, this, MSG_TIMER);
}

void AudioRecordingWnd::StopTimer() {
    // The id is zeroed as it is passed on, so a second stop does nothing.
    if (fTimer)
        KillTimer(std::exchange(fTimer, 0));
}

void AudioRecordingWnd::StartRecording() {
    if (fCurrentInputDevice < 0)
        return;
    if (fPlaying)
        StopPlayback();
    // The recorder is kept between recordings; ChooseDevice drops it, so that the next one is made
    // for the new device.
    if (!fRecorder)
        fRecorder = std::make_unique<QK_AudioRecorder>(fCurrentInputDevice);
    VexoDoc* doc = AppHost::Current().Doc();
    fStartFrame = doc ? doc->CurFrame() : 0;
    // Lies outside the slider's range of -8 to 8, so the next ApplyPitchShift rebuilds the sound
    // even if the slider has not moved.
    fLastPitchValue = kNoPitch;
    SendToMainView(Msg::StopPlayback);
    if (!fRecorder->Record()) {
        // The device is gone or busy: nothing is being recorded, so the window stays as it was.
        QK_Beep();
        return;
    }
    // Set only after the device has started, and before the timeline is toggled, so that
    // IsControllingTime already answers for this recording.
    fRecording = true;
    fLayer->fRecordButton->SetImage(QK_App::gApp->ResourceImage("stop"));
    if (fLayer->fSync->Value())
        SendToMainView(Msg::TogglePlayback);
    // The record button stays enabled because it is also the stop button.
    EnableControls(true, false, false);
    fLayer->fPitch->Enable(false);
    fLayer->fResetButton->Enable(false);
    StartTimer();
}

void AudioRecordingWnd::StopRecording() {
    fLayer->fRecordButton->SetImage(QK_App::gApp->ResourceImage("record"));
    fRecorder->Stop();
    fRecording = false;
    fLayer->fLevel->SetLevels(0, 0, true);
    fLayer->fLevel->Redraw();
    SendToMainView(Msg::StopPlayback);
    if (VexoDoc* doc = AppHost::Current().Doc(); doc && fLayer->fSync->Value()) {
        // A synchronized timeline has moved along with the recording, so it is put back to the
        // frame where the recording began.
        VexoRenderMgr::ShowFrameForEditing(*doc, fStartFrame, true);
        SendToMainView(Msg::FrameChanged);
    }
    EnableControls(true, true, true);
    fLayer->fPitch->Enable(true);
    fLayer->fResetButton->Enable(true);
    StopTimer();
    fLayer->fPlaybackTime->SetValue("00:00:00:00");
}

void AudioRecordingWnd::StartPlayback() {
    // Without a recorder there is no recording to play, for instance after a change of device.
    if (!fMixer || !fRecorder)
        return;
    SendToMainView(Msg::StopPlayback);
    fLayer->fPlayButton->SetImage(QK_App::gApp->ResourceImage("stop"));
    fMixer->Stop(false);
    fLayer->fLevel->SetLevels(0, 0, true);
    fLayer->fLevel->Redraw();
    fMixer->RemoveAllTracks();
    // Comes after the tracks are removed, because it overwrites the sound that a track from an
    // earlier playback may point to.
    ApplyPitchShift();
    fMixer->AddTrack(fPlaybackSound.get(), 0, nullptr);
    fMixer->Play();
    fPlaying = true;
    if (fLayer->fSync->Value())
        SendToMainView(Msg::TogglePlayback);
    // The slider is left as it is, so the pitch can be changed while listening; releasing it
    // restarts playback.
    EnableControls(false, true, false);
    StartTimer();
}

void AudioRecordingWnd::StopPlayback() {
    if (!fMixer)
        return;
    fLayer->fPlayButton->SetImage(QK_App::gApp->ResourceImage("play"));
    fMixer->Stop(false);
    fPlaying = false;
    fLayer->fLevel->SetLevels(0, 0, true);
    fLayer->fLevel->Redraw();
    SendToMainView(Msg::StopPlayback);
    EnableControls(true, true, true);
    fLayer->fPitch->Enable(true);
    fLayer->fResetButton->Enable(true);
    fMixer->RemoveAllTracks();
    StopTimer();
}

void AudioRecordingWnd::ChooseDevice(int device) {
    // The recording goes with its recorder, which is why playing and adding are disabled below
    // until there is a new one.
    fRecorder.reset();
    fCurrentInputDevice = device;
    fLayer->FillDeviceMenu();
    fLayer->fPlayButton->Enable(false);
    fLayer->fAddButton->Enable(false);
}

void AudioRecordingWnd::Tick() {
    const float frame = FrameLength();
    if (fRecording && fRecorder) {
        const float time = fRecorder->CurrentTime();
        fLayer->fRecordingTime->SetValue(TimeText(time));
        const QK_AudioExtractor* sound = fRecorder->SoundData();
        // Measures the frame that has just passed, as nothing is recorded beyond the current time.
        // Playback, whose sound is complete, measures from the current time onward.
        fLayer->fLevel->SetLevels(sound->GetRMSAmplitude(time - frame, frame),
                                  sound->GetMaxAmplitude(time - frame, frame), true);
        fLayer->fLevel->Redraw();
    }
    if (fPlaying && fMixer) {
        const float time = fMixer->CurrentTime();
        fLayer->fPlaybackTime->SetValue(TimeText(time));
        fLayer->fLevel->SetLevels(fPlaybackSound->GetRMSAmplitude(time, frame),
                                  fPlaybackSound->GetMaxAmplitude(time, frame), false);
        fLayer->fLevel->Redraw();
        // The end is found only at a tick, so playback is stopped up to a tick or so late.
        // StopPlayback also ends the timer that drives this method.
        if (time > fPlaybackSound->Duration())
            StopPlayback();
    }
}

void AudioRecordingWnd::HandleMessage(QK_Message* message) {
    const int code = message->fWhat;
    if (code == kRecord) {
        fRecording ? StopRecording() : StartRecording();
    } else if (code == Msg::TogglePlayback) {
        fPlaying ? StopPlayback() : StartPlayback();
    } else if (code == kPitchReleased) {
        // A running playback is stopped first, so that the start below always begins anew with the
        // changed pitch.
        if (fPlaying)
            StopPlayback();
        StartPlayback();
    } else if (code == kReset) {
        if (fPlaying)
            StopPlayback();
        // Only the slider moves here; the unshifted sound is made at the next playback or when it
        // is added to the project.
        fLayer->fPitch->SetValue(0);
    } else if (code == kAddToProject) {
        AddToProject(*message);
    } else if (code >= kFirstDevice && fLayer && fLayer->fDeviceMenu->Menu()->ContainsItem(code)) {
        // Every listed device can be chosen, whatever its index.
        ChooseDevice(code - kFirstDevice);
    } else if (code == MSG_TIMER) {
        // The timer's code is tested after the device codes, which claim only codes that the menu
        // contains.
        Tick();
    } else if (code != Msg::RefreshPanels) {
        QK_Wnd::HandleMessage(message);
    }
}
