/*
 * Shows the name and start frame of the selected layer, and moves the selected layers to the frame
 * typed when Set is pressed. Two notification watches keep it in step: a refresh of the controls
 * or a newly attached document leads through HandleMessage to UpdateDisplay. That method decides
 * which layer is shown, remembers it in fShown and switches the controls on or off.
 * OfferCurrentFrame and ApplyStartFrame rely on that state, so they must come after it.
 */
#include "app/dialogs/set_layer_start_frame_dlog.h"

#include <algorithm>

#include "app/dialogs/form/label_column.h"
#include "app/dialogs/shortened_name.h"
#include "app/messages.h"
#include "base/message/qk_message.h"
#include "base/text/app_strings.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/layer_start_frame.h"
#include "engine/story/plix_utils.h"
#include "gui/widgets/notification_watch.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_layout_view.h"
#include "gui/window/qk_wnd.h"

namespace {

constexpr int kSetStartFrame = 9500;
constexpr std::size_t kLongestName = 40;  ///< Bytes.
constexpr int kNameWidth = 280;
constexpr int kFrameWidth = 50;
constexpr QK_Point kMargin(DEFAULT_PADDING, DEFAULT_PADDING);

}  // namespace

SetLayerStartFrameDlog::SetLayerStartFrameDlog(VexoDoc* doc, QK_Wnd* owner)
    : QK_Dialog(AppString("/Dialogs/MoveLayer/Title=Set Layer Start Frame"), owner), fDoc(doc) {
    RestoreLocation("SetLayerStartFrameDlog");
    auto* layout = new QK_LayoutView(LAYOUT_ROW, DEFAULT_PADDING, kMargin);
    fLayerNameText = new QK_DynamicText("", kNameWidth);
    fStartFrameText = new QK_DynamicText("", kFrameWidth);
    fNewStartText = new QK_TextControl(kFrameWidth, "", 0, FIELD_INT);
    fSetButton = new QK_Button(AppString("/Dialogs/SetLayerStartFrameDlog/Set=Set"), kSetStartFrame);

    // The taller of the field and the button sets the height of all three rows, so that the labels
    // line up with the two plain texts as well as with the field.
    const int rowHeight = std::max(fNewStartText->PreferredSize().y, fSetButton->PreferredSize().y);
    AddLabelColumn(*layout,
                   {AppString("/Dialogs/SetLayerStartFrameDlog/LayerName=Layer name:"),
                    AppString("/Dialogs/SetLayerStartFrameDlog/CurrentStartFrame=Current start frame:"),
                    AppString("/Dialogs/SetLayerStartFrameDlog/NewStartFrame=New start frame:")},
                   {rowHeight});
    layout->PushV();
    for (QK_DynamicText* value : {fLayerNameText, fStartFrameText}) {
        layout->AddChild(value);
        value->SetShape(value->Width(), rowHeight);
    }
    layout->PushH();
    layout->AddChildWithOptions(fNewStartText, ALIGN_CENTER);
    layout->AddChildWithOptions(fSetButton, ALIGN_CENTER);
    layout->Pop();
    layout->Pop();
    AddChild(layout);
}

// Defined here because NotificationWatch is only declared in the header, and unique_ptr needs the
// whole type to delete it. The watches are the last member, so they go first, while the controls
// still exist.
SetLayerStartFrameDlog::~SetLayerStartFrameDlog() = default;

// The display is updated before the frame is offered, because OfferCurrentFrame does nothing while
// the field is disabled, and it may still be so from the previous document.
void SetLayerStartFrameDlog::MoveLayer(VexoDoc* doc) {
    fDoc = doc;
    UpdateDisplay();
    SetFocusDlogWin();
    OfferCurrentFrame();
}

// Called when the dialog is attached or shown again, but not on a refresh; otherwise each refresh
// would replace the number the user is typing.
void SetLayerStartFrameDlog::OfferCurrentFrame() {
    if (!fDoc || !fNewStartText->IsEnabled())
        return;
    fNewStartText->SetValue(fDoc->CurFrame());
    fNewStartText->Focus(true);
}

void SetLayerStartFrameDlog::UpdateDisplay() {
    VexoLayer* layer = fDoc ? fDoc->SelLayer() : nullptr;
    // A page counts as no selection: the dialog then shows (None Selected) and Set is disabled.
    if (PlixUtils::IsPage(layer))
        layer = nullptr;
    // Stored before the early return, so that clearing the selection also drops the layer shown
    // earlier.
    fShown = LayerRef(layer);
    if (!layer) {
        fLayerNameText->SetValue(AppString("/Dialogs/SetLayerStartFrameDlog/NoneSelected=(None Selected)"));
        fStartFrameText->SetValue("");
        return EnableControls(false);
    }
    if (fDoc->CountSelectedLayers() == 1)
        fLayerNameText->SetValue(ShortenedName(layer->Name(), kLongestName));
    else
        fLayerNameText->SetValue(AppString("/Dialogs/SetLayerStartFrameDlog/MultipleSelected=(Multiple Selected)"));
    // With several layers selected this is the start of the one SelLayer() gives, though the name
    // says that there are more.
    fStartFrameText->SetValue(LayerStartFrame(*layer));
    EnableControls(true);
}

void SetLayerStartFrameDlog::EnableControls(bool enable) {
    fNewStartText->Enable(enable);
    fSetButton->Enable(enable);
}

void SetLayerStartFrameDlog::ApplyStartFrame() {
    // Until the next refresh the layer shown may have gone, and another may have its place in memory.
    if (!fShown.Find(fDoc))
        return;
    // The check above concerns only the layer shown, but the new start goes to all the selected
    // layers. Views and panels are then told to update, provided the dialog has a window.
    SetSelectedLayersStartFrame(*fDoc, fNewStartText->IntValue());
    if (QK_Wnd* window = Window()) {
        window->SendMessage(Msg::RedrawViews);
        window->SendMessage(Msg::RefreshPanels);
    }
}

void SetLayerStartFrameDlog::HandleMessage(QK_Message* message) {
    switch (message->fWhat) {
        // The new document replaces the old pointer before anything is read through it. A null one
        // is shown as no selection.
        case NOTIFY_DOCUMENT_ATTACHED: fDoc = static_cast<VexoDoc*>(message->GetPtr("VexoDoc")); return UpdateDisplay();
        case NOTIFY_CONTROLS_REFRESHED: return UpdateDisplay();
        case kSetStartFrame: return ApplyStartFrame();
        default: QK_Dialog::HandleMessage(message);
    }
}

void SetLayerStartFrameDlog::AttachedToWindow() {
    QK_Dialog::AttachedToWindow();
    UpdateData(false);
    OfferCurrentFrame();
    // The dialog can be attached more than once; the watches of the first time are kept, so no
    // notification is watched twice.
    if (!fWatches.empty())
        return;
    for (const int code : {NOTIFY_CONTROLS_REFRESHED, NOTIFY_DOCUMENT_ATTACHED})
        fWatches.push_back(std::make_unique<NotificationWatch>(this, code));
}

// Saving does nothing, since changes are made by the Set button and not by closing the dialog.
void SetLayerStartFrameDlog::UpdateData(bool save) {
    if (fDoc && !save)
        UpdateDisplay();
}
