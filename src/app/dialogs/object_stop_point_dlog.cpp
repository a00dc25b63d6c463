/*
 * Shows and edits the keys that the selected layer has at one frame. UpdateDisplay takes the
 * selection, reads its keys and neighbouring stop points, and fills the controls through
 * UpdateData, which leads to Load or Store. Store gathers the controls into one edit record and
 * hands it on with the keys that were there before. Three frame counts meet here: the frame field
 * shows panel frames, fStopFrame and fEditFrame are document frames, and the layer's channels are
 * read in layer frames. FindShownLayer has to renew the layer pointer before a later action uses
 * it.
 */
#include "app/dialogs/object_stop_point_dlog.h"

#include <algorithm>
#include <cmath>

#include "app/commands/lock_check.h"
#include "app/dialogs/shortened_name.h"
#include "app/messages.h"
#include "base/math/numeric.h"
#include "base/message/qk_message.h"
#include "base/text/app_strings.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_angle_widget.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_dialog.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/widgets/qk_short_button.h"
#include "gui/widgets/qk_static_picture.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_layout_view.h"
#include "gui/window/qk_wnd.h"

namespace {

// Handed to ShortenedName as the limit for the layer's name.
constexpr std::size_t kLongestName = 50;  ///< Bytes.
constexpr int kNameWidth = 200;
// Serves both as the upper clamp when the blur is loaded and as the limit when it is validated.
constexpr int kLargestBlur = 256;  ///< Pixels.

// Rounds to the nearest whole number, halves away from zero: 99.6 gives 100 and 2.5 gives 3. A
// plain cast would cut 99.6 down to 99.
int Rounded(double value) {
    return int(std::lround(value));
}

}  // namespace

// Leaves the value fields unfilled; OnAttached loads them.
ObjectStopPointDlog::ObjectStopPointDlog(VexoDoc* doc, int frame, QK_Wnd* owner)
    : StopPointPanel(AppString("/Dialogs/ObjectStopPointDlog/Title=Object Stop Point"), "ObjectStopPointDlog", doc,
                     frame, owner) {
    TakeSelectedLayer();
    if (fLayer && PlixUtils::IsAnimatable(fLayer)) {
        ShowFrame(frame);
        TellMainLayer(Msg::FrameChanged);
    }
    if (IsEditable(fLayer))
        fKeys = ObjectKeysAt(*fLayer, LayerFrame(frame));
    // Must come before the two calls below, which write into the name text and the key pictures
    // made here.
    LayOut();
    ShowName();
    ShowKeys();
}

void ObjectStopPointDlog::LayOut() {
    const char* hold = AppString("/Dialogs/ObjectStopPointDlog/HoldDuration=Hold duration");
    const char* blur = AppString("/Dialogs/ObjectStopPointDlog/BlurRadius=Blur radius");
    const char* opacity = AppString("/Dialogs/ObjectStopPointDlog/Opacity=Opacity (%)");
    const char* position = AppString("/Dialogs/ObjectStopPointDlog/Position=Position (X Y Z)");
    const char* scale = AppString("/Dialogs/ObjectStopPointDlog/Scale=Scale (X Y)");
    const char* angle = AppString("/Dialogs/ObjectStopPointDlog/Angle=Angle");
    const char* name = AppString("/Dialogs/ObjectStopPointDlog/ObjectName=Object name:");
    const char* frame = AppString("/Dialogs/ObjectStopPointDlog/StopPointFrame=Stop point frame:");
    // The eight labels are fetched beforehand, so that the width is set from all of them before
    // the first line is built.
    SetLabelWidth({hold, blur, opacity, position, scale, angle, name, frame});

    QK_LayoutView* root = NewRoot();
    fNameText = new QK_DynamicText("", kNameWidth);
    BeginLine(root, NewBlankPicture(), name);
    root->AddChildWithOptions(fNameText, ALIGN_CENTER);
    root->Pop();
    AddFrameLine(root, frame, AppString("/Dialogs/ObjectStopPointDlog/PreviousStopPoint=Go to previous stop point"),
                 AppString("/Dialogs/ObjectStopPointDlog/NextStopPoint=Go to next stop point"));

    fHoldText = NewField(FIELD_UINT, "0000", false);
    BeginLine(root, NewBlankPicture(), hold);
    root->AddChildWithOptions(fHoldText, ALIGN_CENTER);
    root->AddChildWithOptions(new QK_StaticText(AppString("/Dialogs/ObjectStopPointDlog/Frames=(frames)")),
                              ALIGN_CENTER);
    root->Pop();

    fVisibilityKeyPicture = NewKeyPicture();
    fVisibleCheck = new QK_CheckBox(AppString("/Dialogs/ObjectStopPointDlog/Visible=Visible"), kEdited);
    BeginLine(root, fVisibilityKeyPicture, nullptr);
    root->AddChildWithOptions(fVisibleCheck, ALIGN_CENTER);
    root->Pop();

    // The picture is passed by reference, so the line makes it and leaves it in the member where
    // ShowKeys looks for it. The controls are passed as pointers and must exist before the call.
    const auto addLine = [&](QK_StaticPicture*& picture, const char* label, std::initializer_list<QK_View*> controls) {
        picture = NewKeyPicture();
        BeginLine(root, picture, label);
        for (QK_View* control : controls)
            root->AddChildWithOptions(control, ALIGN_CENTER);
        root->Pop();
    };
    fBlurText = NewField(FIELD_UINT, "", true);
    fOpacityText = NewField(FIELD_UINT, "", true);
    fXText = NewField(FIELD_FLOAT, "0000.000", true);
    fYText = NewField(FIELD_FLOAT, "0000.000", true);
    fZText = NewField(FIELD_FLOAT, "0000.000", true);
    fScaleXText = NewField(FIELD_UFLOAT, "0000.000", true);
    fScaleYText = NewField(FIELD_UFLOAT, "0000.000", true);
    fAngle = new QK_AngleWidget(kEdited, false, FOLLOW_LEFT_TOP, true);
    fAngle->AllowWrapAround(true);
    addLine(fBlurKeyPicture, blur, {fBlurText});
    addLine(fOpacityKeyPicture, opacity, {fOpacityText});
    addLine(fPositionKeyPicture, position, {fXText, fYText, fZText});
    addLine(fScaleKeyPicture, scale, {fScaleXText, fScaleYText});
    addLine(fAngleKeyPicture, angle, {fAngle});

    // The order position, scale, angle matches Reset, which takes 0 as the position, 1 as the
    // scale and other numbers as the angle.
    AddButtons(root,
               {AppString("/Dialogs/ObjectStopPointDlog/ResetPosition=Reset Position"),
                AppString("/Dialogs/ObjectStopPointDlog/ResetScale=Reset Scale"),
                AppString("/Dialogs/ObjectStopPointDlog/ResetAngle=Reset Angle")},
               AppString("/Dialogs/ObjectStopPointDlog/DeleteObjectStopPoint=Delete Object Stop Point"));
    FitTo(root);
}

// Also false without a document or a layer, so callers can pass fLayer without testing it first.
bool ObjectStopPointDlog::IsEditable(const VexoLayer* layer) const {
    // The page switch shows the pages; its keys are not a stop point.
    return fDoc && layer && !PlixUtils::IsPage(layer) && layer != fDoc->Layer(0);
}

// Keeps the layer in two forms: the pointer for use now, and the reference from which
// FindShownLayer gets it again later.
void ObjectStopPointDlog::TakeSelectedLayer() {
    fLayer = fDoc ? fDoc->SelLayer() : nullptr;
    fShown = LayerRef(fLayer);
}

// Replaces fLayer as well as testing it. When the layer is gone, fLayer becomes null, and the
// methods that act on it return.
bool ObjectStopPointDlog::FindShownLayer() {
    fLayer = fShown.Find(fDoc);
    return fLayer != nullptr;
}

// The layer's timing offset makes the two counts differ: with an offset of 10, document frame 20
// is layer frame 30. Without a layer the frame comes back unchanged.
int ObjectStopPointDlog::LayerFrame(int docFrame) const {
    return fLayer ? fLayer->DocToLayerFrame(docFrame) : docFrame;
}

// Position, scale and angle of a layer that cannot be animated are read at frame 0, whatever the
// current frame. At layer frame 24 the result is 24 for an animatable layer and 0 otherwise. Needs
// a layer.
int ObjectStopPointDlog::TransformFrame(int layerFrame) const {
    return PlixUtils::IsAnimatable(fLayer) ? layerFrame : 0;
}

void ObjectStopPointDlog::ShowKeys() {
    ShowKey(fPositionKeyPicture, fKeys.fTranslation);
    ShowKey(fScaleKeyPicture, fKeys.fScale);
    ShowKey(fAngleKeyPicture, fKeys.fRotation);
    ShowKey(fVisibilityKeyPicture, fKeys.fVisibility);
    ShowKey(fBlurKeyPicture, fKeys.fBlur);
    ShowKey(fOpacityKeyPicture, fKeys.fAlpha);
}

void ObjectStopPointDlog::ShowName() {
    // The name is brought to one line before it is shortened, so the limit applies to the text
    // that is shown.
    fNameText->SetValue(fLayer ? ShortenedName(OneLine(fLayer->Name()), kLongestName) : QK_String());
}

void ObjectStopPointDlog::EditStopPoint(VexoDoc* doc, int frame) {
    fDisabled = false;
    fDoc = doc;
    TakeSelectedLayer();
    // For an editable layer UpdateDisplay sets both again from the document's current frame. That
    // is why ShowFrame goes first; a layer that cannot be animated is shown at the current frame
    // instead of the one passed in.
    fStopFrame = fEditFrame = frame;
    if (IsEditable(fLayer) && PlixUtils::IsAnimatable(fLayer)) {
        ShowFrame(frame);
        TellMainLayer(Msg::FrameChanged);
    }
    UpdateDisplay();
    // A docked panel does not take the focus for its window; the first field is focused in both
    // cases.
    if (!IsDocked() && Window())
        Window()->SetFocus();
    FocusFirstField();
}

void ObjectStopPointDlog::OnAttached() {
    // Disabled first, so that the panel does not show the keys of a page. Docking attaches it again later.
    FindShownLayer();
    EnableControls();
    UpdateData(false);
    FocusFirstField();
    // Comes last, so that the first notification finds the fields already loaded.
    Follow({NOTIFY_CONTROLS_REFRESHED, NOTIFY_FRAME_CHANGED, NOTIFY_DOCUMENT_ATTACHED, NOTIFY_SELECTED_LAYER_CHANGED});
}

void ObjectStopPointDlog::UpdateDisplay() {
    // Forgotten first, so that a layer without neighbours, or one that cannot be edited, does not
    // keep the targets of the layer before it.
    fNextStopFrame = fPrevStopFrame = std::nullopt;
    TakeSelectedLayer();
    if (IsEditable(fLayer)) {
        fStopFrame = fEditFrame = fDoc->CurFrame();
        const int layerFrame = LayerFrame(fStopFrame);
        fKeys = ObjectKeysAt(*fLayer, layerFrame);
        // Clears fDisabled, without which UpdateData below would return before loading.
        EnableControls();
        const int transformFrame = TransformFrame(layerFrame);
        // Each channel is paired with the frame at which it is read. For a layer that cannot be
        // animated the first three use 0 and the rest the layer frame.
        FindNeighbours({{&fLayer->fTranslation, transformFrame},
                        {&fLayer->fScale, transformFrame},
                        {&fLayer->fRotationZ, transformFrame},
                        {&fLayer->fVisibility, layerFrame},
                        {&fLayer->fAlpha, layerFrame},
                        {&fLayer->fBlur, layerFrame}});
        // Repeated because the Next and Previous buttons depend on the neighbours, which are known
        // only now.
        EnableControls();
        UpdateData(false);
    } else {
        fKeys = {};
        EnableControls();
        ClearValues();
    }
    ShowName();
    ShowKeys();
    InitBackground();
    Refresh();
}

void ObjectStopPointDlog::ClearValues() {
    // The disabled fields would otherwise go on showing the layer that was selected before.
    for (QK_TextControl* field :
         {fFrameText, fHoldText, fXText, fYText, fZText, fScaleXText, fScaleYText, fBlurText, fOpacityText}) {
        field->SetValue("");
        // Blanking a field is not an edit, so its changed flag is put down again; Store takes a
        // set flag as the user's change.
        field->SetValueChanged(false);
    }
    fAngle->SetValue(0);
    // The value 0 alone would leave a number showing, so the text is blanked after it.
    fAngle->Field()->SetValue("");
    fAngle->SetValueChanged(false);
    fVisibleCheck->SetValue(false);
    fVisibleCheck->SetValueChanged(false);
}

void ObjectStopPointDlog::EnableControls() {
    const bool enable = IsEditable(fLayer);
    fDisabled = !enable;
    // The stop point at layer frame 0 can be neither moved nor deleted. The test is on the layer's
    // own count, so for a layer with an offset of -10 it applies at document frame 10.
    const bool notAtStart = enable && LayerFrame(fEditFrame) != 0;
    fFrameText->Enable(notAtStart && PlixUtils::IsAnimatable(fLayer));
    fDeleteButton->Enable(notAtStart);
    for (QK_View* control : std::initializer_list<QK_View*>{fXText, fYText, fZText, fScaleXText, fScaleYText, fHoldText,
                                                            fBlurText, fOpacityText, fAngle, fVisibleCheck})
        control->Enable(enable);
    for (QK_ShortButton* button : fResetButtons)
        button->Enable(enable);
    fNextButton->Enable(enable && fNextStopFrame.has_value());
    fPrevButton->Enable(enable && fPrevStopFrame.has_value());
}

void ObjectStopPointDlog::UpdateData(bool store) {
    // Undo makes layers anew; until the next refresh the one shown may be gone.
    if (fDisabled || fUpdating || !FindShownLayer())
        return;
    // Loading sets controls and storing moves the frame, and both may lead back here. The flag
    // makes such a nested call return, so a half-loaded panel is not stored.
    fUpdating = true;
    store ? Store() : Load();
    fUpdating = false;
}

void ObjectStopPointDlog::Load() {
    const int layerFrame = LayerFrame(fStopFrame);
    const int transformFrame = TransformFrame(layerFrame);
    fFrameText->SetValue(PlixUtils::DocFrameToPanelFrame(fDoc, fEditFrame));
    const QK_Vector3 position = fLayer->fTranslation.GetValue(transformFrame);
    fXText->SetValue(position.x);
    fYText->SetValue(position.y);
    fZText->SetValue(position.z);
    const QK_Vector3 scale = fLayer->fScale.GetValue(transformFrame);
    fScaleXText->SetValue(scale.x);
    fScaleYText->SetValue(scale.y);
    fAngle->SetValue(fLayer->fRotationZ.GetValue(transformFrame));
    fVisibleCheck->SetValue(fLayer->fVisibility.GetValue(layerFrame));
    // Blur is kept as a fraction of the document's height: 0.01 at a height of 600 shows as 6
    // pixels. A larger stored value shows as 256.
    fBlurText->SetValue(std::clamp(Rounded(fLayer->fBlur.GetValue(layerFrame) * fDoc->Height()), 0, kLargestBlur));
    fOpacityText->SetValue(std::clamp(Rounded(fLayer->fAlpha.GetValue(layerFrame) * 100), 0, 100));
    for (QK_BaseWidget* control :
         std::initializer_list<QK_BaseWidget*>{fXText, fYText, fZText, fScaleXText, fScaleYText, fAngle, fVisibleCheck})
        control->SetValueChanged(false);

    // The hold field has one number for six channels, so it comes from the first channel in this
    // order that has a key at its frame. With keys on scale and blur, the scale's hold is shown.
    // Without a key on any of them, the translation is asked.
    const std::pair<const AnimChannel*, int> sources[] = {
        {&fLayer->fTranslation, transformFrame}, {&fLayer->fScale, transformFrame},
        {&fLayer->fRotationZ, transformFrame},   {&fLayer->fVisibility, layerFrame},
        {&fLayer->fAlpha, layerFrame},           {&fLayer->fBlur, layerFrame}};
    const auto* source =
        std::ranges::find_if(sources, [](const auto& pair) { return pair.first->HasKey(pair.second); });
    if (source == std::end(sources))
        source = sources;
    InterpSetting interp;
    source->first->GetKeyInterp(source->second, interp);
    fHoldText->SetValue(interp.hold);
}

void ObjectStopPointDlog::Store() {
    // A copy, because showing the new frame below may refresh the panel and replace fKeys with the
    // keys found there.
    const ObjectStopPointKeys had = fKeys;
    const int editFrame = fEditFrame;  // The frame notification below moves it.
    if (CheckIfLocked(fLayer, true))
        return;
    // Comes after the lock check, so a refused edit leaves no undo step, and before the first
    // change to the layer.
    fDoc->PrepUndo(fLayer, true);
    fDoc->SetDirty();
    // Noted before ShowFrame can move the document; ReportStore is given the frame from before the
    // edit.
    const int frameBefore = fDoc->CurFrame();
    const int shownFrame = fFrameText->IntValue();
    const int newDocFrame = PlixUtils::PanelFrameToDocFrame(fDoc, shownFrame);
    if (!PlixUtils::IsPanel(fLayer))
        ShowFrame(newDocFrame);

    ObjectStopPointEdit edit;
    edit.fStopFrame = LayerFrame(fStopFrame);
    edit.fOldFrame = LayerFrame(editFrame);
    edit.fNewFrame = LayerFrame(newDocFrame);
    // Compared as panel frames, the count in which the user typed the number, so an untouched
    // field does not count as a move.
    edit.fMoved = shownFrame != PlixUtils::DocFrameToPanelFrame(fDoc, editFrame);
    edit.fVisible = fVisibleCheck->Value();
    // The reverse of Load: 6 pixels at a height of 600 become 0.01. Both sides are made float
    // first, as whole-number division would give 0.
    edit.fBlur = float(fBlurText->IntValue()) / float(fDoc->Height());
    edit.fOpacity = float(fOpacityText->IntValue()) / 100;
    edit.fPosition = QK_Vector3(fXText->FloatValue(), fYText->FloatValue(), fZText->FloatValue());
    edit.fScale = QK_Vector2(fScaleXText->FloatValue(), fScaleYText->FloatValue());
    edit.fAngle = fAngle->Value();
    edit.fHold = fHoldText->IntValue();
    edit.fVisibleChanged = fVisibleCheck->HasValueChanged();
    edit.fBlurChanged = fBlurText->HasValueChanged();
    edit.fOpacityChanged = fOpacityText->HasValueChanged();
    // The three fields belong to one channel, so a change to Y alone marks the whole position as
    // changed. The scale works the same way with its two fields.
    edit.fPositionChanged = fXText->HasValueChanged() || fYText->HasValueChanged() || fZText->HasValueChanged();
    edit.fScaleChanged = fScaleXText->HasValueChanged() || fScaleYText->HasValueChanged();
    edit.fAngleChanged = fAngle->HasValueChanged();
    edit.fHoldChanged = fHoldText->HasValueChanged();
    StoreObjectStopPoint(*fDoc, *fLayer, had, edit);
    // The flags go down after they have been copied into the edit. Left up, they would make the
    // next store treat these values as changed again.
    for (QK_BaseWidget* control :
         std::initializer_list<QK_BaseWidget*>{fVisibleCheck, fBlurText, fOpacityText, fXText, fYText, fZText,
                                               fScaleXText, fScaleYText, fAngle, fHoldText})
        control->SetValueChanged(false);
    fLayer->ClearLayerKeyCount();
    ReportStore(frameBefore);
}

bool ObjectStopPointDlog::ValidateData() {
    // A disabled panel, or one whose layer has gone, has nothing to check and counts as valid.
    if (fDisabled || !FindShownLayer())
        return true;
    const int layerFrame = LayerFrame(PlixUtils::PanelFrameToDocFrame(fDoc, fFrameText->IntValue()));
    // The hold is measured on one channel: the translation, unless it has no key here and the
    // scale or else the rotation has one. When none of the three has a key, it stays the
    // translation.
    const AnimChannel* channel = &fLayer->fTranslation;
    if (!fKeys.fTranslation && fKeys.fScale)
        channel = &fLayer->fScale;
    else if (!fKeys.fTranslation && fKeys.fRotation)
        channel = &fLayer->fRotationZ;
    bool holdIsValid = true;
    const bool moved = fFrameText->IntValue() != PlixUtils::DocFrameToPanelFrame(fDoc, fEditFrame);
    // A hold may last at most until the next key: at layer frame 10 with the next key at 34, the
    // limit is 24. A negative index means that no key follows, and the hold is then not checked.
    // The difference is taken in 64 bits, so it cannot overflow before it is brought into range.
    if (const int next = KeyAfter(*channel, layerFrame); next >= 0 && ChecksHold(moved))
        holdIsValid =
            QK_Dialog::ValidateInt(fHoldText, 0, SaturateToInt(int64_t{channel->GetKeyWhen(next)} - layerFrame));
    // Blur and opacity are checked in statements of their own, so a bad hold does not keep them
    // from being checked.
    const bool blurIsValid = QK_Dialog::ValidateInt(fBlurText, 0, kLargestBlur);
    const bool opacityIsValid = QK_Dialog::ValidateInt(fOpacityText, 0, 100);
    return holdIsValid && blurIsValid && opacityIsValid;
}

void ObjectStopPointDlog::GoToNeighbour(bool next) {
    // Neighbours are in layer frames. The value is copied because EndEditing below may cause a
    // store that refreshes the members.
    const std::optional<int> neighbour = next ? fNextStopFrame : fPrevStopFrame;
    if (!FindShownLayer() || !neighbour)
        return;
    // A layer or panel timed near an end of the frame range has its frames there, and the document frame stops at it.
    int target = SaturateToInt(int64_t{*neighbour} - fLayer->TotalTimingOffset());
    if (!next) {
        const VexoLayer* panel = PlixUtils::CurrentPanel(fDoc);
        // Going back in panel view stops at the panel's first frame: with an offset of -48 that is
        // document frame 48, so a target of 40 becomes 48. Going forward has no such limit here.
        if (VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL && panel)
            target = std::max(target, SaturateToInt(-int64_t{panel->TotalTimingOffset()}));
        target = std::max(target, 0);
    }
    // Text still being edited must be sent while its own frame is showing; after ShowFrame it
    // would be taken for the frame moved to.
    EndEditing();
    ShowFrame(target);
    TellMainLayer(Msg::FrameChanged);
    TellMainLayer(Msg::RefreshControls);
}

// At layer frame 0, or for a layer that cannot be animated, there is no earlier value to return
// to, and Reset uses the neutral ones.
bool ObjectStopPointDlog::ResetsToFrameZeroValues() const {
    return PlixUtils::IsAnimatable(fLayer) && LayerFrame(fDoc->CurFrame()) != 0;
}

void ObjectStopPointDlog::Reset(int which) {
    if (!FindShownLayer())
        return;
    // With an angle of 30 at frame 0, a reset at frame 12 gives 30, while a reset at frame 0 gives
    // 0. The neutral scale is 1, not 0.
    const bool fromStart = ResetsToFrameZeroValues();
    switch (which) {
        case 0: {
            const QK_Vector3 start = fromStart ? fLayer->fTranslation.GetValue(0) : QK_Vector3();
            fXText->SetValue(start.x);
            fYText->SetValue(start.y);
            fZText->SetValue(start.z);
            return StoreReset({fXText, fYText, fZText});
        }
        case 1: {
            const QK_Vector3 start = fromStart ? fLayer->fScale.GetValue(0) : QK_Vector3(1, 1, 1);
            fScaleXText->SetValue(start.x);
            fScaleYText->SetValue(start.y);
            return StoreReset({fScaleXText, fScaleYText});
        }
        default:
            fAngle->SetValue(fromStart ? fLayer->fRotationZ.GetValue(0) : 0);
            // The angle is not in the list handed to StoreReset, so its flag is raised here; Store
            // reads that flag to tell whether the angle changed.
            fAngle->SetValueChanged(true);
            return StoreReset({});
    }
}

void ObjectStopPointDlog::DeleteStopPoint() {
    if (!FindShownLayer() || CheckIfLocked(fLayer, true))
        return;
    // Pending text goes first, as it may move the stop point. The frame and the state of the
    // button are therefore read afterwards.
    EndEditing();
    const int layerFrame = LayerFrame(fStopFrame);
    if (!fDeleteButton->IsEnabled() || layerFrame == 0)
        return;
    // The undo step is prepared while the keys are still there, so that undoing brings them back.
    fDoc->PrepUndo(fLayer, true);
    fDoc->SetDirty();
    DeleteObjectStopPoint(*fLayer, layerFrame, fKeys);
    ReportEdit();
}

// Lets fields with unsent text report it before the panel moves to another frame or deletes the
// stop point. The angle and the visibility box are not among them.
void ObjectStopPointDlog::EndEditing() {
    for (QK_TextControl* field :
         {fFrameText, fXText, fYText, fZText, fScaleXText, fScaleYText, fHoldText, fBlurText, fOpacityText})
        field->SendMessageIfTextChanged();
}
