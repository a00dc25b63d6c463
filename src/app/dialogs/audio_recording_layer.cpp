/*
 * Builds the recording window's controls and lists the input devices. The constructor arranges the
 * widgets in two titled boxes with an add button below, and leaves the controls that need a
 * recording disabled; AudioRecordingWnd enables them later through the public pointers. The
 * widgets carry message codes that the window handles. The chosen device lives in a static member
 * of the window class, which FillDeviceMenu reads to check the right item and to decide whether
 * recording is possible.
 */
#include "app/dialogs/audio_level_view.h"
#include "app/dialogs/audio_recording_wnd.h"
#include "base/text/app_strings.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_box.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_short_button.h"
#include "gui/widgets/qk_slider.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layout_view.h"
#include "media/audio/audio_system.h"

namespace {

constexpr QK_Point kMargin(DEFAULT_PADDING, DEFAULT_PADDING);
constexpr int kControlWidth = 256;
// Must agree with PitchFactor, where 8 steps give a factor of 2 and -8 steps give 0.5.
constexpr int kMostPitchSteps = 8;
constexpr const char* kZeroTime = "00:00:00:00";

QK_Box* Group(const char* title, QK_LayoutView* column) {
    auto* box = new QK_Box(title);
    box->AddChild(column);
    return box;
}

}  // namespace

AudioRecordingLayer::AudioRecordingLayer() : QK_Layer(FOLLOW_ALL) {
    // A negative index means that no device is chosen yet. An earlier choice is kept, even from a
    // window since closed, because the member is static.
    if (AudioRecordingWnd::fCurrentInputDevice < 0)
        AudioRecordingWnd::fCurrentInputDevice = AudioSystem::Current().DefaultInputDevice();

    fRecordButton =
        new QK_Button(QK_App::gApp->ResourceImage("record"),
                      AppString("/Windows/AudioRecording/RecordStop=Record/Stop"), false, AudioRecordingWnd::kRecord);
    fPlayButton = new QK_Button(QK_App::gApp->ResourceImage("play"),
                                AppString("/Windows/AudioRecording/PlayStop=Play/Stop"), false, 1104);
    // Stays disabled until StopRecording has left a sound to play.
    fPlayButton->Enable(false);
    fRecordingTime = new QK_DynamicText(kZeroTime);
    fPlaybackTime = new QK_DynamicText(kZeroTime);
    fSync =
        new QK_CheckBox(AppString("/Windows/AudioRecording/SyncWithTimelinePlayback=Sync with timeline playback"), 0);
    fLevel = new AudioLevelView(kControlWidth);
    fDeviceMenu = new QK_PopupMenu(kControlWidth, true);
    // Called only after fDeviceMenu and fRecordButton exist, since FillDeviceMenu uses both
    // without a null check.
    FillDeviceMenu();

    auto* recording = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, kMargin);
    recording->PushH();
    recording->AddChildWithOptions(fRecordButton, ALIGN_CENTER);
    recording->AddChildWithOptions(fRecordingTime, ALIGN_CENTER);
    recording->Pop();
    recording->PushH();
    recording->AddChildWithOptions(fPlayButton, ALIGN_CENTER);
    recording->AddChildWithOptions(fPlaybackTime, ALIGN_CENTER);
    recording->Pop();
    recording->AddChildWithOptions(fSync, ALIGN_CENTER);
    recording->AddChild(fLevel);
    recording->AddChild(fDeviceMenu);

    fPitch = new QK_Slider(kControlWidth, false, true, AudioRecordingWnd::kPitchReleased);
    fPitch->SetRange(-kMostPitchSteps, kMostPitchSteps);
    fPitch->SetValue(0);
    fPitch->Enable(false);
    fResetButton = new QK_ShortButton(AppString("/Windows/AudioRecording/Reset=Reset"), AudioRecordingWnd::kReset);
    fResetButton->Enable(false);
    auto* pitch = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, kMargin);
    pitch->AddChild(new QK_StaticText(AppString("/Windows/AudioRecording/PitchShiftingLabel=Pitch shifting:")));
    pitch->AddChild(fPitch);
    pitch->AddChildWithOptions(fResetButton, ALIGN_CENTER);

    fAddButton = new QK_ShortButton(AppString("/Windows/AudioRecording/AddToProject=Add To Project..."),
                                    AudioRecordingWnd::kAddToProject);
    fAddButton->Enable(false);

    auto* layout = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, kMargin);
    layout->AddChildWithOptions(Group(AppString("/Windows/AudioRecording/AudioRecording=Audio Recording"), recording),
                                ALIGN_FILL);
    layout->AddChildWithOptions(Group(AppString("/Windows/AudioRecording/PitchShiftingBox=Pitch Shifting"), pitch),
                                ALIGN_FILL);
    layout->AddChildWithOptions(fAddButton, ALIGN_CENTER);
    AddChild(layout);
}

void AudioRecordingLayer::FillDeviceMenu() {
    auto* menu = new QK_Menu("Recording Device");
    const std::vector<AudioInputDevice> devices = AudioSystem::Current().InputDevices();
    for (const AudioInputDevice& device : devices) {
        // The code carries the device's own index, not its place in the list: device 3 gets 9423,
        // and the window subtracts kFirstDevice to get 3 back.
        menu->AddItem(device.name.c_str(), 0, AudioRecordingWnd::kFirstDevice + device.index);
        if (device.index == AudioRecordingWnd::fCurrentInputDevice)
            menu->SetChecked(AudioRecordingWnd::kFirstDevice + device.index, true);
    }
    if (devices.empty()) {
        // The placeholder shares its code with device 0, but the menu is disabled below when the
        // list is empty.
        menu->AddItem(AppString("/Windows/AudioRecording/NoRecordingDevice=No Recording Device"), 0,
                      AudioRecordingWnd::kFirstDevice);
        menu->SetChecked(AudioRecordingWnd::kFirstDevice, true);
    }
    fDeviceMenu->SetMenu(menu);
    fDeviceMenu->Enable(!devices.empty());
    // Listed devices are not enough, as the current index may still be -1 for none.
    fRecordButton->Enable(!devices.empty() && AudioRecordingWnd::fCurrentInputDevice >= 0);
}

void AudioRecordingLayer::InitBackground() {
    // Without a graphics object the fill is skipped and only the base class's step runs.
    if (QK_Graphics* g = LayerGraphics()) {
        g->SetColor(QK_ColorOps::WindowBackground);
        g->FillRect(Bounds());
    }
    QK_Layer::InitBackground();
}
