/*
 * Moves the text and balloon settings between the panel's controls and VexoGlobals::InsertText.
 * UpdateData chooses the direction: loading fills the controls through LoadControls and ends in
 * UpdatePreview, which calls UpdateData again to read them straight back through ReadControls.
 * fStored is what the global returns to when the preview is withdrawn, fCurrent is what the panel
 * last read, and fDetached stands in for the controls while the view is out of its window. Line
 * widths, numbers beyond a slider's range and an edited layer's unlisted balloon survive the round
 * trip until the user changes them.
 */
#include <algorithm>
#include <cmath>

#include "app/dialogs/text_options_view.h"
#include "app/shell/alerts.h"
#include "base/text/app_strings.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/text/qk_word_balloon.h"
#include "engine/layer/text/text_layer.h"
#include "engine/outline/text_obj.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_color_swatch.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_slider.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/widgets/qk_text_list.h"

namespace {

constexpr float kThinnestLine = 0.25f;  ///< Pixels, in both width fields.
constexpr float kThickestLine = 256;

// The field takes its number back from the slider, so the two agree even if the slider did not
// keep the value exactly.
void ShowSlider(QK_Slider* slider, QK_TextControl* field, int value) {
    slider->SetValue(value);
    field->SetValue(slider->Value());
}

/// As ShowSlider, but the field shows the value itself where the slider's range does not reach it, as a script or a
/// file may have set it.
void ShowSetting(QK_Slider* slider, QK_TextControl* field, int value) {
    slider->SetValue(value);
    field->SetValue(value);
}

/// The slider's value, which its field then shows too; until the slider is moved, the value that ShowSetting showed
/// beyond its range, so that a setting the user left alone stays as it was.
int ReadSlider(QK_Slider* slider, QK_TextControl* field) {
    // With a range of 10 to 500, a field showing 800 beside a slider at 500 gives 800, since 800
    // clamps to where the slider stands. Once the slider is moved to 400 the two no longer match,
    // so the field is set to 400 and 400 is returned.
    const int shown = field->IntValue();
    int min = 0, max = 0;
    slider->GetRange(&min, &max);
    if ((shown < min || shown > max) && std::clamp(shown, min, max) == slider->Value())
        return shown;
    field->SetValue(slider->Value());
    return slider->Value();
}

}  // namespace

// To make the present settings outlast a preview, call this before UndoPreview, which writes
// fStored back into the global.
void TextOptionsView::StoreGlobals() {
    fStored = VexoGlobals::InsertText;
    fCurrent = fStored;
}

void TextOptionsView::RevertGlobals() {
    VexoGlobals::InsertText = fStored;
}

// Never below 1, even without a document, because ClampWidth divides by it.
int TextOptionsView::DocHeight() const {
    return fDoc ? std::max(fDoc->Height(), 1) : 1;
}

// kNoBalloon lies one below kFirstBalloon and so comes out as -1; a checked code of 20302 gives
// index 1 if there are at least two styles.
int TextOptionsView::CheckedBalloon() const {
    const int index = fBalloonMenu->Menu()->FirstCheckedMsg() - kFirstBalloon;
    return index >= 0 && index < int(fStyles.size()) ? index : -1;
}

// Writes name, tab, value, tab for each slider in turn, so fPoseNames must run parallel to
// fPoseSliders.
QK_String TextOptionsView::PoseString() const {
    QK_String poses;
    for (size_t index = 0; index < fPoseSliders.size(); ++index) {
        poses += fPoseNames[index];
        poses += '\t';
        poses += fPoseSliders[index]->Value();
        poses += '\t';
    }
    return poses;
}

// The field shows pixels, while the setting is a fraction of the document's height. In a document
// 1000 pixels high, a typed 400 is clamped to 256, shown as 256 and stored as 0.256.
void TextOptionsView::ClampWidth(QK_TextControl* field, QK_String& shown, float& value) {
    const float typed = field->FloatValue();
    const float clamped = std::clamp(typed, kThinnestLine, kThickestLine);
    // The field shows the width rounded to two decimals: until it is edited, the width stays as it was.
    if (clamped == typed && !shown.IsEmpty() && shown == field->Value())
        return;
    // With the noted text emptied, later calls take the field's number, even if the user types the
    // old text again.
    shown = QK_String();
    if (clamped != typed)
        field->SetValue(clamped);
    value = clamped / float(DocHeight());
}

// The font, the justification and the line widths may be left as `params` held them. Pass settings
// that are already filled in, as UpdateData does with the global itself, not a blank set.
void TextOptionsView::ReadControls(InsertTextParams& params) {
    params.fText = fText->Value();
    params.fInheritedStyleName.Free();
    params.fInheritedStyleName2.Free();
    params.fFill = fFill->Value();
    params.fStroke = fStroke->Value();
    ClampWidth(fLineWidth, fShownLineWidth, params.fLineWidth);
    params.fFillCol = fFillColor->Value();
    params.fLineCol = fLineColor->Value();
    // With fLayerOnly both are true without asking the boxes, which LoadControls leaves alone in
    // that case too.
    params.fOneShape = fLayerOnly || fOneShape->Value();
    params.fMakeLayer = fLayerOnly || fMakeLayer->Value();
    // Codes count up from kJustifyLeft, so 20225 gives 1; a lower code leaves the justification
    // unchanged.
    if (const int checked = fJustification->Menu()->FirstCheckedMsg(); checked >= kJustifyLeft)
        params.fJustification = checked - kJustifyLeft;
    // A filter that hides every font leaves none selected, and the text keeps the font it had: an empty name draws
    // nothing.
    if (fFontList->SelItem() >= 0) {
        params.fFontIndex = fFontList->SelItem();
        params.fFontName = fFontList->SelItemLabel();
    }
    params.fTextSize = ReadSlider(fScaleSlider, fScaleField);
    params.fLeading = ReadSlider(fLeadingSlider, fLeadingField);
    params.fKerning = ReadSlider(fKerningSlider, fKerningField);

    const int balloon = CheckedBalloon();
    // With no listed balloon checked, the name and poses that LoadControls put aside go back
    // unchanged; PoseString would replace the poses with whatever the sliders hold.
    const bool unlisted = balloon < 0 && !fUnlistedBalloon.IsEmpty();
    params.fBalloonStyle = balloon >= 0 ? fStyles[balloon].fPath.BaseName() : fUnlistedBalloon;
    params.fBalloonFill = fBalloonFill->Value();
    params.fBalloonStroke = fBalloonStroke->Value();
    ClampWidth(fBalloonLineWidth, fShownBalloonLineWidth, params.fBalloonLineWidth);
    params.fBalloonSize = ReadSlider(fSizeSlider, fSizeField);
    params.fBalloonLineCol = fBalloonLineColor->Value();
    params.fBalloonFillCol = fBalloonFillColor->Value();
    params.fBalloonSizeProportional = fProportional->Value();
    params.fBalloonFlipV = fFlipV->Value();
    params.fBalloonFlipH = fFlipH->Value();
    params.fBalloonPoses = unlisted ? fUnlistedPoses : PoseString();
}

void TextOptionsView::UpdateData(bool fromControls) {
    // UndoPreview has put fStored into the global; reading the controls now would overwrite it.
    if (fWithdrawing)
        return;
    if (fromControls) {
        if (fIsDetached) {
            fCurrent = fDetached;
        } else {
            ReadControls(VexoGlobals::InsertText);
            fCurrent = VexoGlobals::InsertText;
        }
        VexoGlobals::InsertText = fCurrent;
        return;
    }
    LoadControls(VexoGlobals::InsertText);
    UpdateControls();
    // The sliders take their poses from the string only while there is no pose column; otherwise
    // they stay where they are. This has to precede UpdatePreview, which replaces the string with
    // the one made from the sliders.
    if (!fPoseColumn) {
        InitPoseControls();
        for (size_t index = 0; index < fPoseSliders.size(); ++index)
            ShowSlider(
                fPoseSliders[index], fPoseFields[index],
                QK_WordBalloon::ValueFromBalloonPoseString(fPoseNames[index], VexoGlobals::InsertText.fBalloonPoses));
    }
    UpdatePreview();
}

void TextOptionsView::LoadControls(const InsertTextParams& params) {
    fText->SetValue(params.fText);
    fFill->SetValue(params.fFill);
    fStroke->SetValue(params.fStroke);
    if (!fLayerOnly) {
        fOneShape->SetValue(fForceLayer || params.fOneShape);
        fMakeLayer->SetValue(fForceLayer || params.fMakeLayer);
        // A layer of its own goes with one shape, so this box is open to the user only while the
        // layer is neither forced nor chosen.
        fOneShape->Enable(!fForceLayer && !fMakeLayer->Value());
        fMakeLayer->Enable(!fForceLayer);
    }
    fFillColor->SetValue(params.fFillCol);
    fLineColor->SetValue(params.fLineCol);
    fJustification->Menu()->UncheckAll();
    fJustification->Menu()->SetChecked(kJustifyLeft + params.fJustification, true);
    fJustification->Redraw();
    // A font that is not installed leaves the choice as it was; with none yet, the first one is taken.
    if (!fFontList->SetSelItem(params.fFontName, true) && fFontList->SelItem() < 0 && fFontList->CountItems() > 0)
        fFontList->SetSelItem(std::clamp(params.fFontIndex, 0, fFontList->CountItems() - 1), true);
    ShowSetting(fScaleSlider, fScaleField, params.fTextSize);
    ShowSetting(fLeadingSlider, fLeadingField, params.fLeading);
    ShowSetting(fKerningSlider, fKerningField, params.fKerning);

    int balloon = kNoBalloon;
    for (int index = 0; index < int(fStyles.size()) && !params.fBalloonStyle.IsEmpty(); ++index) {
        if (fStyles[index].fPath.BaseName() == params.fBalloonStyle) {
            balloon = kFirstBalloon + index;
            break;
        }
    }
    // A new text whose balloon is not in the menu gets none; only for an edited layer are the name
    // and poses put aside for ReadControls.
    const bool unlisted = fExistingLayer && balloon == kNoBalloon && !params.fBalloonStyle.IsEmpty();
    fUnlistedBalloon = unlisted ? params.fBalloonStyle : QK_String();
    fUnlistedPoses = unlisted ? params.fBalloonPoses : QK_String();
    fBalloonMenu->Menu()->UncheckAll();
    fBalloonMenu->Menu()->SetChecked(balloon, true);
    fBalloonMenu->Redraw();
    fBalloonFill->SetValue(params.fBalloonFill);
    fBalloonStroke->SetValue(params.fBalloonStroke);
    ShowSetting(fSizeSlider, fSizeField, params.fBalloonSize);
    fBalloonFillColor->SetValue(params.fBalloonFillCol);
    fBalloonLineColor->SetValue(params.fBalloonLineCol);
    fProportional->SetValue(params.fBalloonSizeProportional);
    fFlipV->SetValue(params.fBalloonFlipV);
    fFlipH->SetValue(params.fBalloonFlipH);
}

bool TextOptionsView::ValidateData() {
    for (QK_TextControl* field : {fScaleField, fLeadingField, fKerningField, fSizeField, fLineWidth, fBalloonLineWidth})
        field->SendMessageIfTextChanged();
    for (QK_TextControl* field : fPoseFields)
        field->SendMessageIfTextChanged();
    // The preview shows a line in place of a text too long to set; such a text is not inserted, and stays here to
    // be shortened.
    if (fExistingLayer || !fText)
        return true;
    // The count is made on a copy, so the text in the field is measured without touching the
    // global.
    InsertTextParams typed = VexoGlobals::InsertText;
    typed.fText = fText->Value();
    const TextOutlineCount count = TextObj::CountOutlines(typed);
    if (count.Fits())
        return true;
    Warn(AppString("/Dialogs/InsertText/TooLong=This text is too long to insert."), TextLayer::TooLongCounts(count));
    return false;
}
