/*
 * Holds two small dialogs: one edits a name for the caller, the other the level of the selected
 * audio layer at the current frame. In both, UpdateData fills the field or writes it back, and
 * ValidateData refuses unsuitable input. The level dialog looks up the selected layer at each
 * transfer and does nothing when there is none.
 */
#include "app/dialogs/audio_file_dialogs.h"

#include "base/text/app_strings.h"
#include "base/thread/qk_thread.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/audio/audio_layer.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_layout_view.h"

namespace {

constexpr int kNameWidth = 256;
constexpr int kLevelWidth = 48;
constexpr float kLoudest = 1000;
constexpr QK_Point kMargin(DEFAULT_PADDING, DEFAULT_PADDING);

// Null without a document, without a selection, or when the selected layer is of another kind.
AudioLayer* SelectedAudio(const VexoDoc* doc) {
    return doc ? dynamic_cast<AudioLayer*>(doc->SelLayer()) : nullptr;
}

}  // namespace

NameAudioFileDlog::NameAudioFileDlog(QK_String& name, QK_Wnd* owner)
    : QK_Dialog(AppString("/Dialogs/NameAudioFileDlog/NameAudioFile=Name Audio File"), owner), fName(name) {
    RestoreLocation("NameAudioFileDlog");
    auto* layout = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, kMargin);
    layout->AddChild(new QK_StaticText(
        AppString("/Dialogs/NameAudioFileDlog/EnterNameForRecording=Enter a name for your recording:")));
    fField = new QK_TextControl(kNameWidth, "");
    layout->AddChild(fField);
    AddStandardOKAndCancelButtons(layout);
    AddChild(layout);
    SetPreFocusView(fField);
}

void NameAudioFileDlog::UpdateData(bool save) {
    if (save)
        fName = fField->Value();
    else
        fField->SetValue(fName);
}

// Only an empty name is refused, with a beep.
bool NameAudioFileDlog::ValidateData() {
    if (!fField->Empty())
        return true;
    QK_Beep();
    return false;
}

AudioLevelDlog::AudioLevelDlog(VexoDoc* doc, QK_Wnd* owner)
    : QK_Dialog(AppString("/Dialogs/AudioLevelDlog/Title=Audio Level"), owner), fDoc(doc) {
    RestoreLocation("AudioLevelDlog");
    auto* layout = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, kMargin);
    fField = new QK_TextControl(kLevelWidth, "0000.0000", 0, FIELD_UFLOAT);
    fField->SetWheelInc(0.1f);
    layout->PushH();
    layout->AddChildWithOptions(new QK_StaticText(AppString("/Dialogs/AudioLevelDlog/Level=Level")), ALIGN_CENTER);
    layout->AddChildWithOptions(fField, ALIGN_CENTER);
    layout->Pop();
    AddStandardOKAndCancelButtons(layout);
    AddChild(layout);
}

void AudioLevelDlog::UpdateData(bool save) {
    AudioLayer* layer = SelectedAudio(fDoc);
    if (!layer)
        return;
    // The level is read and keyed in the layer's own frames, so the document's frame has to be
    // converted first.
    const int frame = layer->DocToLayerFrame(fDoc->CurFrame());
    if (!save) {
        fShownLevel = layer->fAudioLevel.GetValue(frame);
        fField->SetValue(fShownLevel);
        // Read back from the field rather than formatted here, so that the later comparison sees
        // exactly the text the field produced.
        fShownText = fField->Value();
        fField->SelectAll();
        fField->Focus(true);
        return;
    }
    // The undo step is prepared before the level changes, while the layer still has its old value.
    fDoc->PrepUndo(layer);
    fDoc->SetDirty();
    // The field shows four decimals at most: an untouched field keys the level as it was, not as it was shown.
    const bool untouched = fShownText == fField->Value();
    // A level of 0.12345678 cannot be shown in full; pressing OK without typing keys 0.12345678,
    // not the shorter number in the field.
    layer->fAudioLevel.SetValue(frame, untouched ? fShownLevel : fField->FloatValue());
}

bool AudioLevelDlog::ValidateData() {
    return ValidateFloat(fField, 0, kLoudest);
}
