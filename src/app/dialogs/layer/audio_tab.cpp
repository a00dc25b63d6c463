/*
 * Builds, fills and stores the sound settings of the layer dialog: source file, level and spatial
 * positioning. Fill reads the shown layer into the controls. The bindings made by Bind carry
 * changed values the other way, into each target that HasSound accepts. A chosen file takes a
 * detour: HandleControl only keeps its path in fAudioPath, and the binding hands it to the layers
 * later. The controls must exist before a binding's getter or Fill runs, since both dereference
 * them.
 */
#include "app/dialogs/layer/audio_tab.h"

#include "app/dialogs/layer_dlog.h"
#include "base/text/app_strings.h"
#include "engine/layer/audio/audio_layer.h"
#include "gui/widgets/qk_box.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layout_view.h"

namespace {

constexpr int kFieldWidth = 64;
constexpr float kMostLevel = 1000;
constexpr const char* kAudioPatterns =
    "*.wav;*.aif;*.aiff;*.au;*.snd;*.mp3;*.m4a;*.mid;*.midi;*.m4p;*.m4b;*.ogg;*.flac";

// An audio layer counts even while it has no data, so that it can be given its first file. Another
// layer of an audio type counts only once it holds audio data. The cast relies on IsAudioType
// having been tested first.
bool HasSound(const VexoLayer& layer) {
    return layer.LayerType() == LT_AUDIO ||
           (layer.IsAudioType() && static_cast<const AudioLayer&>(layer).AudioData() != nullptr);
}

}  // namespace

// The cast is unchecked, so the tab may be made only for a shown layer whose class derives from
// AudioLayer.
AudioTab::AudioTab(LayerDlog& dialog) : LayerTab(dialog), fSound(static_cast<AudioLayer*>(dialog.ShownLayer())) {}

// Source Audio is the exception because its binding is made with BindUncopied, while level and
// positioning use Bind.
const char* AudioTab::CopyAllLabel() const {
    return "/Dialogs/LayerSettings/AudioTab/CopyAllSettingsToOtherLayers=Copy all Audio settings to other selected "
           "layers (except Source Audio";
}

void AudioTab::AddControls(QK_LayoutView& page) {
    auto* column = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, {8, 8});
    // An image layer gets level and positioning but no button for choosing a file.
    if (fSound->LayerType() != LT_IMAGE)
        column->AddChild(new QK_Button(AppString("/Dialogs/LayerSettings/AudioTab/SourceAudio=Source Audio..."),
                                       LayerDlog::kSetSourceAudio));
    column->PushH(ALIGN_CENTER);
    column->AddChild(new QK_StaticText(AppString("/Dialogs/LayerSettings/AudioTab/AudioLevel=Audio level")));
    fLevel = NewFloatField(kFieldWidth, true);
    column->AddChild(fLevel);
    column->Pop();
    fSpatial = new QK_CheckBox(AppString("/Dialogs/LayerSettings/AudioTab/SpatialPositioning=Spatial positioning"), 0);
    column->AddChild(fSpatial);
    auto* box = new QK_Box(AppString("/Dialogs/LayerSettings/AudioTab/AudioSettings=Audio Settings"));
    box->AddChild(column);
    page.AddChildWithOptions(box, ALIGN_CENTER);
    // Comes last, when fLevel and fSpatial have been made.
    Bind();
}

// The filter runs before the cast, so the callback only ever receives layers that HasSound has
// accepted.
void AudioTab::ForEachSound(const std::function<void(AudioLayer&)>& write) const {
    ForEach(HasSound, [&](VexoLayer& layer) { write(static_cast<AudioLayer&>(layer)); });
}

void AudioTab::Bind() {
    // A new file goes to every selected sound that does not have it, with or without "copy all".
    fBindings.BindUncopied<QK_String>([this] { return QK_String(fAudioPath); },
                                      [this](const QK_String& path) {
                                          // A sound that already has this path is skipped, so
                                          // SetAudioFile does not run on it again. With targets on
                                          // a.wav, b.wav and b.wav and a new path of b.wav, only
                                          // the first is changed.
                                          ForEachSound([&](AudioLayer& sound) {
                                              if (QK_String(sound.AudioFile()) != path)
                                                  sound.SetAudioFile(path, false, false, nullptr);
                                          });
                                      });
    fBindings.Bind<float>(
        [this] { return fLevel->FloatValue(); },
        [this](const float& level) {
            // The level is set at each sound's own current frame, which need not be the frame of
            // the shown layer.
            ForEachSound([&](AudioLayer& sound) { sound.fAudioLevel.SetValue(sound.CurFrame(), level); });
        });
    fBindings.Bind<bool>(
        [this] { return fSpatial->Value(); },
        [this](const bool& on) { ForEachSound([&](AudioLayer& sound) { sound.SetSpatialPositioning(on); }); });
}

// Reads the level at the shown layer's current frame, the same frame at which the binding writes
// it. Filling also replaces a path that was chosen but not stored.
void AudioTab::Fill() {
    fAudioPath = QK_String(fSound->AudioFile());
    fLevel->SetValue(fSound->fAudioLevel.GetValue(fSound->CurFrame()));
    fSpatial->SetValue(fSound->SpatialPositioning());
}

// The level may be negative: the accepted range runs from -1000 to 1000.
bool AudioTab::Validate() {
    return QK_Dialog::ValidateFloat(fLevel, -kMostLevel, kMostLevel);
}

// Handles one code in two rounds. A click on the button brings no "path", so the file dialog opens
// and is given this dialog and the same code for its answer. A message with a "path" is that
// answer, and is only remembered here; no layer changes until the binding writes. Both rounds
// return true, as the code belongs to this tab.
bool AudioTab::HandleControl(int code, QK_Message& message) {
    if (code != LayerDlog::kSetSourceAudio)
        return false;
    if (message.HasKey("path"))
        fAudioPath = QK_String(message.GetString("path"));
    else
        QK_App::OpenFileDialog(fDialog.DialogWnd(),
                               AppString("/Dialogs/LayerSettings/SelectAudioFile=Select Audio File"), &fDialog,
                               LayerDlog::kSetSourceAudio, "Audio Files", kAudioPatterns);
    return true;
}
