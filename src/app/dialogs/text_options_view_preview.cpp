/*
 * Shows the settings on the artboard and takes them back, driven by the messages that reach
 * HandleMessage. UpdatePreview reads the controls, opens a preview transaction on the document if
 * none is open, and applies the settings to fLayer; UndoPreview puts fStored into the global and
 * cancels that transaction. fTransactionOpen pairs the two, so a transaction is neither opened nor
 * cancelled twice. When the preview is withdrawn for a while, fCurrent, fMenuCommand or fDetached
 * holds the panel's settings, and the preview is later rebuilt from them.
 */
#include <algorithm>
#include <utility>

#include "app/app_host.h"
#include "app/dialogs/text_options_view.h"
#include "app/messages.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/text/text_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_slider.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/widgets/qk_text_list.h"
#include "gui/window/qk_layer.h"
#include "gui/window/qk_wnd.h"
#include "media/audio/qk_audio_mixer.h"

void TextOptionsView::SendToMainWindow(int code) {
    AppHost::Current().Send(code);
}

TextLayer* TextOptionsView::ExistingLayer() const {
    return fExistingLayer ? fExisting.Find<TextLayer>(fDoc) : nullptr;
}

// Once switched off, the preview stays away through fPreviewWithdrawn, whatever the controls
// report, until this is called with true. A second call with false does nothing.
void TextOptionsView::EnablePreview(bool on) {
    if (on) {
        // The focus comes first, because UpdatePreview shows nothing unless the window has it.
        if (Window())
            Window()->SetFocus();
        fPreviewWithdrawn = false;
        UpdatePreview();
    } else if (!fPreviewWithdrawn) {
        UndoPreview();
        fPreviewWithdrawn = true;
    }
}

// The controls are read even when no preview can be shown, so the global and fCurrent follow them
// regardless.
void TextOptionsView::UpdatePreview() {
    UpdateData(true);
    if (fPreviewWithdrawn || !fDoc || !Window() || !Window()->HasFocus())
        return;
    if (fExistingLayer)
        fLayer = ExistingLayer();
    if (!fLayer) {
        // The layer being edited has gone; the view makes no new one in its place.
        if (fExistingLayer)
            return;
        if (!fTransactionOpen) {
            // The state is asked for before SetDirty changes it, and value_or keeps the first
            // answer: a second preview would otherwise note the dirt left by the first.
            fDirtyBeforePreview = fDirtyBeforePreview.value_or(fDoc->IsDirty());
            fDoc->SetDirty();
            // Taking back the group that receives the text removes it, wherever the selected layer is.
            fDoc->BeginPreviewingChanges(PlixUtils::TextLayerGroup(fDoc));
            fTransactionOpen = true;
        }
        fLayer = AddPreviewLayer();
        if (!fLayer)
            return;
        fDoc->SetSelLayer(fLayer, false, true);
        QK_Message changed(Msg::LayersChanged);
        HandleMessage(&changed);
    } else if (!fTransactionOpen) {
        fDirtyBeforePreview = fDirtyBeforePreview.value_or(fDoc->IsDirty());
        fDoc->SetDirty();
        // For an edited layer the transaction covers that layer, not the group that receives a new
        // text.
        fDoc->BeginPreviewingChanges(fLayer);
        fTransactionOpen = true;
    }
    // Laying out a long text again only to show what is shown already would take a while.
    fLayer->ChangeTextParams(VexoGlobals::InsertText);
    // An edited layer keeps its own place and scale.
    if (!fExistingLayer)
        FitPreviewLayer();
    SendToMainWindow(Msg::RedrawViews);
}

TextLayer* TextOptionsView::AddPreviewLayer() {
    // Without its text it has nothing to fit yet. An undo step would stay after the transaction is cancelled, and
    // would cut off what could be redone.
    InsertTextParams placed = VexoGlobals::InsertText;
    placed.fText = QK_String();
    TextLayer* layer = PlixUtils::AddTextLayer(fDoc, &placed, false);
    if (!layer)
        return nullptr;
    // The layer was made from a copy with an empty text, so its name is set here from the real
    // one.
    layer->SetName(VexoGlobals::InsertText.fText);
    fPlacedAt = layer->fTranslation.GetValue(0);
    fPlacedScale = layer->fScale.GetValue(0);
    return layer;
}

void TextOptionsView::FitPreviewLayer() {
    // The text that OK inserts is fitted afresh, from its place and its own size; fitting the preview again from
    // where the last text took it would show another size.
    fLayer->fTranslation.SetValue(0, fPlacedAt);
    fLayer->fScale.SetValue(0, fPlacedScale);
    // The place and scale were just set at frame 0, so the fitting is done there; afterwards the
    // layer goes back to the document's frame.
    fLayer->SetCurFrame(0);
    PlixUtils::FitTextInPanel(fLayer);
    fLayer->SetCurFrame(fDoc->CurFrame());
}

void TextOptionsView::UndoPreview() {
    // While this is set UpdateData does nothing, so a call arriving during the withdrawal cannot
    // put the controls' values over fStored. Each way out of the method has to clear it.
    fWithdrawing = true;
    VexoGlobals::InsertText = fStored;
    if (!fDoc) {
        fWithdrawing = false;
        return;
    }
    if (fTransactionOpen) {
        // Cancelling puts back copies of the layers, so the selection is noted by UUID and found again afterwards.
        std::vector<QK_String> selected;
        // The current layer is noted apart from the others, to be selected last.
        const QK_String current = fDoc->SelLayer() ? fDoc->SelLayer()->UUIDString() : QK_String();
        for (VexoLayer* layer : fDoc->SelectedLayers())
            if (layer != fDoc->SelLayer())
                selected.push_back(layer->UUIDString());
        if (TextLayer* existing = ExistingLayer())
            existing->FreeCachedImage();
        if (!fExistingLayer) {
            // The preview layer goes with the cancelled transaction, so the pointer is dropped
            // beforehand.
            fLayer = nullptr;
            if (QK_AudioMixer* mixer = AppHost::Current().SoundMixer())
                mixer->Stop(false);
        }
        // Cleared before the cancelling, so that a nested call to UndoPreview would not cancel a
        // second time.
        fTransactionOpen = false;
        fDoc->CancelPreview(true);

        // False until the first layer is found again, so the first SetSelLayer call differs from
        // those after it; a layer that is gone is passed over.
        bool reselected = false;
        for (const QK_String& uuid : selected)
            if (VexoLayer* layer = fDoc->LayerByUUID(uuid, true)) {
                fDoc->SetSelLayer(layer, reselected, false);
                reselected = true;
            }
        if (VexoLayer* layer = current.IsEmpty() ? nullptr : fDoc->LayerByUUID(current, true))
            fDoc->SetSelLayer(layer, reselected, false);
        // The old pointer may refer to a layer that the cancelling replaced, so it is looked up
        // anew.
        if (fExistingLayer)
            fLayer = ExistingLayer();
        AppHost::Current().UpdatePageTabs();
        SendToMainWindow(Msg::RefreshPanels);
    }
    SendToMainWindow(Msg::RedrawViews);
    fWithdrawing = false;
}

void TextOptionsView::ResetFocus() {
    if (fDoc && fText) {
        fText->Focus(true);
        fText->SelectAll();
    }
}

// The field is rewritten only when its number was out of range: 700 with limits of 10 and 500
// becomes 500 in both field and slider, while 120 just moves the slider.
void TextOptionsView::ClampField(QK_TextControl* field, int min, int max, QK_Slider* slider) {
    const int typed = field->IntValue();
    const int value = std::clamp(typed, min, max);
    if (value != typed)
        field->SetValue(value);
    slider->SetValue(value);
}

void TextOptionsView::BalloonChosen(int code) {
    const int index = code - kFirstBalloon;
    // Compared before UpdateData writes the new style into the global, after which the two would
    // match. The test for kNoBalloon also keeps index -1 away from fStyles.
    const bool differs = code == kNoBalloon || fStyles[index].fPath.BaseName() != VexoGlobals::InsertText.fBalloonStyle;
    // Any choice, even that of no balloon, gives up the unlisted one; left in place, ReadControls
    // would return it.
    fUnlistedBalloon = fUnlistedPoses = QK_String();
    UpdateControls();
    UpdateData(true);
    if (differs) {
        // The pose string that UpdateData made came from the previous sliders, so it is made again
        // once the controls for the new style exist. Choosing the same style again leaves its
        // poses alone.
        InitPoseControls();
        VexoGlobals::InsertText.fBalloonPoses = PoseString();
        fCurrent = VexoGlobals::InsertText;
    }
    UpdatePreview();
}

/// True when the code is one of the controls'.
bool TextOptionsView::HandleControl(int code) {
    struct NumberField {
        int code;
        QK_TextControl* field;
        QK_Slider* slider;
        int min, max;
    };
    const NumberField numbers[] = {{kBalloonSizeField, fSizeField, fSizeSlider, 20, 500},
                                   {kScaleField, fScaleField, fScaleSlider, 10, 500},
                                   {kLeadingField, fLeadingField, fLeadingSlider, -500, 500},
                                   {kKerningField, fKerningField, fKerningSlider, -200, 200}};
    if (const auto* number = std::ranges::find(numbers, code, &NumberField::code); number != std::end(numbers)) {
        ClampField(number->field, number->min, number->max, number->slider);
        UpdatePreview();
        return true;
    }
    const int poses = int(fPoseSliders.size());
    // The offset from the first code is the index: 20402 is the third slider. Codes beyond the
    // present number of poses are not taken here.
    if (code >= kFirstPoseSlider && code < kFirstPoseSlider + poses) {
        const int n = code - kFirstPoseSlider;
        fPoseFields[n]->SetValue(fPoseSliders[n]->Value());
        VexoGlobals::InsertText.fBalloonPoses = PoseString();
        UpdatePreview();
        return true;
    }
    if (code >= kFirstPoseField && code < kFirstPoseField + poses) {
        const int n = code - kFirstPoseField;
        ClampField(fPoseFields[n], 0, 100, fPoseSliders[n]);
        UpdatePreview();
        return true;
    }
    if (code == kNoBalloon || (code >= kFirstBalloon && code < kFirstBalloon + int(fStyles.size()))) {
        BalloonChosen(code);
        return true;
    }
    switch (code) {
        case kFill:
        case kStroke:
            // Text without fill and stroke would not show at all.
            if (!fFill->Value() && !fStroke->Value())
                (code == kFill ? fStroke : fFill)->SetValue(true);
            UpdateControls();
            UpdatePreview();
            return true;
        case kTextOrFont:
        case kBalloonFill:
        case kBalloonStroke:
            UpdateControls();
            UpdatePreview();
            return true;
        // Choosing a separate layer also checks the one-shape box and locks it. Neither box
        // changes the preview at once; the next UpdateData reads them.
        case kMakeLayer:
            if (!fLayerOnly) {
                if (fMakeLayer->Value())
                    fOneShape->SetValue(true);
                fOneShape->Enable(!fMakeLayer->Value() && !fForceLayer);
            }
            return true;
        case kLineWidth:
            ClampWidth(fLineWidth, fShownLineWidth, VexoGlobals::InsertText.fLineWidth);
            UpdatePreview();
            return true;
        case kBalloonLineWidth:
            ClampWidth(fBalloonLineWidth, fShownBalloonLineWidth, VexoGlobals::InsertText.fBalloonLineWidth);
            UpdatePreview();
            return true;
        case kFontFilter: fFontList->SetFilterString(fFontFilter->Value()); return true;
        default:
            // Colours, flips, sliders and justification need no handling of their own, as
            // UpdatePreview reads them all from the controls.
            if (code >= kFill && code <= kFontFilter) {
                UpdatePreview();
                return true;
            }
            return false;
    }
}

void TextOptionsView::HandleActivation(const QK_Message& message) {
    if (!Window() || message.GetPtr("Window") != Window())
        return;
    if (message.GetBool("Activate")) {
        // UndoPreview may have left fStored in the global, so the panel's settings go back first;
        // UpdateData then loads the controls from them.
        VexoGlobals::InsertText = fCurrent;
        UpdateData(false);
        EnablePreview(true);
    } else if (fExistingLayer) {
        // A new text stays on the artboard while another window is in front; an edited layer goes back.
        UndoPreview();
    }
}

void TextOptionsView::HandleMenuCommand(const QK_Message& message) {
    const bool focused = Window() && Window()->HasFocus();
    // A command that is starting, or one that ends while another window has the focus, withdraws
    // the preview and keeps the panel's settings for the return.
    if (!message.GetBool("Completed") || !focused) {
        fMenuCommand = fCurrent;
        fMenuCommandRunning = true;
        UndoPreview();
    } else if (std::exchange(fMenuCommandRunning, false)) {
        // Only a command that began while the view was here has a copy to return to; the one that opened its
        // window has none.
        fCurrent = fMenuCommand;
        VexoGlobals::InsertText = fCurrent;
        UpdateData(false);
        EnablePreview(true);
    }
}

void TextOptionsView::HandleMessage(QK_Message* message) {
    const int code = message->fWhat;
    if (code == NOTIFY_WINDOW_ACTIVATION)
        return HandleActivation(*message);
    if (code == NOTIFY_MENU_COMMAND)
        return HandleMenuCommand(*message);
    if (code == MSG_OK) {
        // The order matters: pending numbers are taken, the controls are read, and the result
        // becomes fStored. UndoPreview below then leaves the accepted settings in the global,
        // whereas on Cancel it puts back the earlier ones.
        ValidateData();
        UpdateData(true);
        StoreGlobals();
    }
    if (code == MSG_OK || code == MSG_CANCEL) {
        if (fTransactionOpen)
            UndoPreview();
        // An empty fDirtyBeforePreview does not equal false, so a document that never had a
        // preview is not marked clean.
        if (code == MSG_CANCEL && fDoc && fDirtyBeforePreview == false)
            fDoc->SetClean();
        QK_LayoutView::HandleMessage(message);
        SendToMainWindow(Msg::LayersChanged);
        return;
    }
    if (!HandleControl(code))
        QK_LayoutView::HandleMessage(message);
}

void TextOptionsView::AttachedToWindow() {
    QK_LayoutView::AttachedToWindow();
    // The first time the view enters a window there is nothing to restore.
    if (!fIsDetached)
        return;
    fCurrent = fDetached;
    VexoGlobals::InsertText = fCurrent;
    // Cleared before UpdateData, whose final reading would otherwise take fDetached instead of the
    // controls.
    fIsDetached = false;
    UpdateData(false);
    EnablePreview(true);
}

void TextOptionsView::DetachedFromWindow() {
    // The settings are put aside before UndoPreview returns the global to fStored;
    // AttachedToWindow picks them up again.
    fDetached = fCurrent;
    fIsDetached = true;
    if (fTransactionOpen)
        UndoPreview();
    QK_LayoutView::DetachedFromWindow();
}
