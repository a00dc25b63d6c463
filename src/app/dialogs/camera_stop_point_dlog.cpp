/*
 * Shows and edits the camera's stop point at one frame, working on the document's track, zoom and
 * roll channels. UpdateDisplay takes the document's current frame, looks up its keys and fills the
 * controls through Load; an edit goes back through Store as one CameraStopPointEdit, with flags
 * for what changed. fDisabled and fUpdating gate UpdateData, so it moves no values while the panel
 * is off or another transfer is running. fStopFrame is the frame on show, and fEditFrame is the
 * frame from which the next Store moves the stop point.
 */
#include "app/dialogs/camera_stop_point_dlog.h"

#include <algorithm>

#include "app/commands/lock_check.h"
#include "app/messages.h"
#include "base/math/numeric.h"
#include "base/message/qk_message.h"
#include "base/text/app_strings.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/story/story_settings.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_angle_widget.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_dialog.h"
#include "gui/widgets/qk_short_button.h"
#include "gui/widgets/qk_static_picture.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_layout_view.h"
#include "gui/window/qk_wnd.h"

namespace {

constexpr float kZoomAtStart = 2;

// Gives null in the panel view even when there is a page, which makes UpdateDisplay empty the keys
// and disable the controls.
const VexoLayer* EditablePage(const VexoDoc* doc) {
    const VexoLayer* page = PlixUtils::CurrentPage(doc);
    return page && VexoGlobals::PlixViewMode != PLIX_VIEW_PANEL ? page : nullptr;
}

}  // namespace

CameraStopPointDlog::CameraStopPointDlog(VexoDoc* doc, int frame, QK_Wnd* owner)
    : StopPointPanel(AppString("/Dialogs/CameraStopPointDlog/Title=Camera Stop Point"), "CameraStopPointDlog", doc,
                     frame, owner) {
    if (fDoc) {
        ShowFrame(frame);
        TellMainLayer(Msg::FrameChanged);
        fKeys = CameraKeysAt(*fDoc, frame);
    }
    // The controls must exist before ShowKeys, which sets the key pictures that LayOut makes.
    LayOut();
    ShowKeys();
}

void CameraStopPointDlog::LayOut() {
    const char* hold = AppString("/Dialogs/CameraStopPointDlog/HoldDuration=Hold duration");
    const char* position = AppString("/Dialogs/CameraStopPointDlog/Position=Position (X Y)");
    const char* zoom = AppString("/Dialogs/CameraStopPointDlog/Zoom=Zoom");
    const char* roll = AppString("/Dialogs/CameraStopPointDlog/Roll=Roll");
    // All four labels are handed over before the first line is begun, so that one width can serve
    // every line.
    SetLabelWidth({hold, position, zoom, roll});

    QK_LayoutView* root = NewRoot();
    AddFrameLine(root, AppString("/Dialogs/CameraStopPointDlog/StopPointFrame=Stop point frame:"),
                 AppString("/Dialogs/CameraStopPointDlog/PreviousStopPoint=Go to previous stop point"),
                 AppString("/Dialogs/CameraStopPointDlog/NextStopPoint=Go to next stop point"));
    fPauseCheck =
        new QK_CheckBox(AppString("/Dialogs/CameraStopPointDlog/PausePlayback=Pause playback (HTML only)"), kEdited);
    BeginLine(root, NewBlankPicture(), nullptr);
    root->AddChildWithOptions(fPauseCheck, ALIGN_CENTER);
    root->Pop();

    fHoldText = NewField(FIELD_UINT, "0000", false);
    BeginLine(root, NewBlankPicture(), hold);
    root->AddChildWithOptions(fHoldText, ALIGN_CENTER);
    root->AddChildWithOptions(new QK_StaticText(AppString("/Dialogs/CameraStopPointDlog/Frames=(frames)")),
                              ALIGN_CENTER);
    root->Pop();

    fPositionKeyPicture = NewKeyPicture();
    fXText = NewField(FIELD_FLOAT, "0000.0000", true);
    fYText = NewField(FIELD_FLOAT, "0000.0000", true);
    BeginLine(root, fPositionKeyPicture, position);
    root->AddChildWithOptions(fXText, ALIGN_CENTER);
    root->AddChildWithOptions(fYText, ALIGN_CENTER);
    root->Pop();

    fZoomKeyPicture = NewKeyPicture();
    fZoomText = NewField(FIELD_UFLOAT, "0000.0000", true);
    BeginLine(root, fZoomKeyPicture, zoom);
    root->AddChildWithOptions(fZoomText, ALIGN_CENTER);
    root->Pop();

    fRollKeyPicture = NewKeyPicture();
    fRollAngle = new QK_AngleWidget(kEdited, false, FOLLOW_LEFT_TOP, true);
    fRollAngle->AllowWrapAround(true);
    BeginLine(root, fRollKeyPicture, roll);
    root->AddChildWithOptions(fRollAngle, ALIGN_CENTER);
    root->Pop();

    // Reset tells the buttons apart by number, 0 for position, 1 for zoom and the rest for roll,
    // so the labels must stay in this order.
    AddButtons(root,
               {AppString("/Dialogs/ObjectStopPointDlog/ResetPosition=Reset Position"),
                AppString("/Dialogs/ObjectStopPointDlog/ResetZoom=Reset Zoom"),
                AppString("/Dialogs/ObjectStopPointDlog/ResetRoll=Reset Roll")},
               AppString("/Dialogs/CameraStopPointDlog/DeleteCameraStopPoint=Delete Camera Stop Point"));
    FitTo(root);
}

void CameraStopPointDlog::ShowKeys() {
    ShowKey(fPositionKeyPicture, fKeys.fTrack);
    ShowKey(fZoomKeyPicture, fKeys.fZoom);
    ShowKey(fRollKeyPicture, fKeys.fRoll);
}

void CameraStopPointDlog::EditStopPoint(VexoDoc* doc, int frame) {
    fDisabled = false;
    fDoc = doc;
    if (fDoc) {
        // UpdateDisplay reads the frame back from the document, so the frame has to be set before
        // that call.
        fDoc->SetCurFrame(frame, false);
        TellMainLayer(Msg::FrameChanged);
    }
    UpdateDisplay();
    if (!IsDocked() && Window())
        Window()->SetFocus();
    FocusFirstField();
}

void CameraStopPointDlog::OnAttached() {
    fFrameText->Enable(fKeys.Any());
    UpdateData(false);
    EnableControls(true);
    fFrameText->Enable(fStopFrame != 0 && fKeys.Any());
    FocusFirstField();
    Follow({NOTIFY_CONTROLS_REFRESHED, NOTIFY_FRAME_CHANGED, NOTIFY_DOCUMENT_ATTACHED});
}

void CameraStopPointDlog::UpdateDisplay() {
    // Cleared first, so that no neighbour of an earlier frame is left when there is no page to
    // edit.
    fNextStopFrame = fPrevStopFrame = std::nullopt;
    if (const VexoLayer* page = fDoc ? EditablePage(fDoc) : nullptr) {
        fStopFrame = fEditFrame = fDoc->CurFrame();
        fKeys = CameraKeysAt(*fDoc, fStopFrame);
        // Settles fDisabled before the load. In presentation mode UpdateData then returns at once,
        // and the fields keep what they showed before.
        EnableControls(!PlixUtils::IsPageInPresentationMode(page));
        UpdateData(false);
        FindNeighbours(
            {{&fDoc->fCameraTrack, fStopFrame}, {&fDoc->fCameraZoom, fStopFrame}, {&fDoc->fCameraRoll, fStopFrame}});
        // Needed a second time because the next and previous buttons depend on the neighbours,
        // which were still empty above. Passing !fDisabled keeps the state already chosen.
        EnableControls(!fDisabled);
    } else {
        fKeys = {};
        EnableControls(false);
    }
    ShowKeys();
    InitBackground();
    Refresh();
}

void CameraStopPointDlog::EnableControls(bool enable) {
    enable = enable && fDoc;
    fDisabled = !enable;
    // The stop point at frame 0 can be neither moved nor deleted, and without a camera key there
    // is nothing to move or delete.
    const bool movable = enable && fEditFrame != 0 && fKeys.Any();
    fFrameText->Enable(movable);
    fDeleteButton->Enable(movable);
    for (QK_View* control : std::initializer_list<QK_View*>{fXText, fYText, fZoomText, fRollAngle})
        control->Enable(enable);
    for (QK_ShortButton* button : fResetButtons)
        button->Enable(enable);
    fHoldText->Enable(enable && !fPauseCheck->Value());
    fNextButton->Enable(enable && fNextStopFrame.has_value());
    fPrevButton->Enable(enable && fPrevStopFrame.has_value());
}

// Ignores a call that arrives while Load or Store is running, so that setting a control or showing
// a frame in there cannot start a second transfer over the first.
void CameraStopPointDlog::UpdateData(bool store) {
    if (fDisabled || fUpdating || !fDoc)
        return;
    fUpdating = true;
    store ? Store() : Load();
    fUpdating = false;
}

// Hold and pause are read from a single channel even if several have keys here. The track wins if
// it has a key; with keys on zoom and roll alone, zoom is used. With no key at all the track is
// the fallback, so the result is always a valid channel.
const AnimChannel& CameraStopPointDlog::KeyedChannel() const {
    if (!fKeys.fTrack && fKeys.fZoom)
        return fDoc->fCameraZoom;
    if (!fKeys.fTrack && fKeys.fRoll)
        return fDoc->fCameraRoll;
    return fDoc->fCameraTrack;
}

void CameraStopPointDlog::Load() {
    const int frame = fStopFrame;
    fFrameText->SetValue(frame);
    const QK_Vector3 track = fDoc->fCameraTrack.GetValue(frame);
    fXText->SetValue(track.x);
    fYText->SetValue(track.y);
    fZoomText->SetValue(fDoc->fCameraZoom.GetValue(frame));
    fRollAngle->SetValue(fDoc->fCameraRoll.GetValue(frame));
    // Filling a control is not an edit, so the flags are cleared; otherwise Store would take the
    // loaded values for changes.
    for (QK_BaseWidget* control : std::initializer_list<QK_BaseWidget*>{fXText, fYText, fZoomText, fRollAngle})
        control->SetValueChanged(false);

    InterpSetting interp;
    KeyedChannel().GetKeyInterp(frame, interp);
    // A pause is kept as a special hold value, which must not appear as a number of frames: it
    // ticks the box and shows 0, while a hold of 12 shows 12 with no tick.
    fPauseCheck->SetValue(interp.hold == kPausePointHold);
    fHoldText->SetValue(interp.hold == kPausePointHold ? 0 : interp.hold);
    fPauseCheck->Enable(!PlixUtils::IsPageInPresentationMode(PlixUtils::CurrentPage(fDoc)));
    EnableControls(true);
}

void CameraStopPointDlog::Store() {
    // Copied before ShowFrame, so that StoreCameraStopPoint gets the keys found at the old frame
    // even if fKeys is refreshed on the way.
    const CameraStopPointKeys had = fKeys;
    CameraStopPointEdit edit;
    edit.fOldFrame = fEditFrame;
    edit.fHold = fHoldText->IntValue();
    VexoLayer* page = PlixUtils::CurrentPage(fDoc);
    if (!page || CheckIfLocked(page, true))
        return;
    edit.fPause = fPauseCheck->Value();
    // Comes after the lock check, so that a refused edit prepares no undo and does not mark the
    // document dirty, and before StoreCameraStopPoint changes the channels.
    fDoc->PrepUndo(page, true);
    fDoc->SetDirty();
    const int frameBefore = fDoc->CurFrame();
    edit.fNewFrame = fFrameText->IntValue();
    ShowFrame(edit.fNewFrame);

    edit.fPosition = QK_Vector2(fXText->FloatValue(), fYText->FloatValue());
    edit.fZoom = fZoomText->FloatValue();
    edit.fRoll = fRollAngle->Value();
    // The position is stored as one value, so a change to X alone also sends the Y on show.
    edit.fPositionChanged = fXText->HasValueChanged() || fYText->HasValueChanged();
    edit.fZoomChanged = fZoomText->HasValueChanged();
    edit.fRollChanged = fRollAngle->HasValueChanged();
    edit.fHoldChanged = fHoldText->HasValueChanged();
    StoreCameraStopPoint(*fDoc, had, edit);
    for (QK_BaseWidget* control :
         std::initializer_list<QK_BaseWidget*>{fXText, fYText, fZoomText, fRollAngle, fHoldText})
        control->SetValueChanged(false);
    // The stop point now belongs to the new frame; without this the next Store would again give
    // the old frame as its origin.
    if (edit.fNewFrame != edit.fOldFrame)
        fEditFrame = edit.fNewFrame;
    ReportStore(frameBefore);
}

bool CameraStopPointDlog::ValidateData() {
    if (fDisabled || !fDoc)
        return true;
    // The typed frame counts here, not the stored one, because the stop point is about to move
    // there.
    const int frame = fFrameText->IntValue();
    const AnimChannel& channel = KeyedChannel();
    const int next = KeyAfter(channel, frame);
    // With no later key on the channel there is no upper limit to test against.
    if (next < 0 || !ChecksHold(frame != fEditFrame))
        return true;
    // The hold may last until the next key at most: for a stop point at frame 30 and a next key at
    // 48 the limit is 18. The subtraction is done in 64 bits and then brought into the range of
    // int, so it cannot overflow.
    return QK_Dialog::ValidateInt(fHoldText, 0, SaturateToInt(int64_t{channel.GetKeyWhen(next)} - frame));
}

void CameraStopPointDlog::HandleMessage(QK_Message* message) {
    StopPointPanel::HandleMessage(message);
    if (message->fWhat == kEdited)
        fHoldText->Enable(!fDisabled && !fPauseCheck->Value());
}

void CameraStopPointDlog::GoToNeighbour(bool next) {
    // Copied before EndEditing, since sending a pending edit can lead to a store and a refresh
    // that replace the neighbours. The edit is sent before ShowFrame, while the frame being left
    // is still current.
    const std::optional<int> target = next ? fNextStopFrame : fPrevStopFrame;
    if (!fDoc || !target)
        return;
    EndEditing();
    ShowFrame(*target);
    TellMainLayer(Msg::FrameChanged);
    TellMainLayer(Msg::RefreshControls);
}

void CameraStopPointDlog::Reset(int which) {
    if (!fDoc)
        return;
    // Away from the start, a reset returns to the camera's value at frame 0; at frame 0 itself it
    // uses fixed defaults. If the zoom at frame 0 is 3, a reset at frame 12 gives 3, but a reset
    // at frame 0 gives 2.
    const bool atStart = fDoc->CurFrame() == 0;
    switch (which) {
        case 0: {
            const QK_Vector3 start = atStart ? QK_Vector3() : fDoc->fCameraTrack.GetValue(0);
            fXText->SetValue(start.x);
            fYText->SetValue(start.y);
            return StoreReset({fXText, fYText});
        }
        case 1:
            fZoomText->SetValue(atStart ? kZoomAtStart : fDoc->fCameraZoom.GetValue(0));
            return StoreReset({fZoomText});
        default:
            fRollAngle->SetValue(atStart ? 0 : fDoc->fCameraRoll.GetValue(0));
            // StoreReset is handed the text fields that were reset. The angle widget is not among
            // them, so it is marked as changed here for Store to pick up.
            fRollAngle->SetValueChanged(true);
            return StoreReset({});
    }
}

void CameraStopPointDlog::DeleteStopPoint() {
    VexoLayer* page = PlixUtils::CurrentPage(fDoc);
    if (page && CheckIfLocked(page, true))
        return;
    EndEditing();
    // Tested after EndEditing, because a store set off there can change the keys and with them the
    // state of the button.
    if (!fDeleteButton->IsEnabled() || !page)
        return;
    fDoc->PrepUndo(page, true);
    fDoc->SetDirty();
    DeleteCameraStopPoint(*fDoc, fStopFrame, fKeys);
    ReportEdit();
}

void CameraStopPointDlog::EndEditing() {
    for (QK_TextControl* field : {fFrameText, fXText, fYText, fHoldText})
        field->SendMessageIfTextChanged();
}
