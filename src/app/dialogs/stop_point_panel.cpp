/*
 * Gives stop-point panels their shared machinery: message dispatch, the search for neighbouring
 * keys, the reporting of edits and the building blocks of the layout. An edit arrives as kEdited,
 * has to pass ValidateData and is then stored by UpdateData(true); both are supplied by the
 * derived class, which can report the result through ReportEdit or ReportStore. Notifications
 * about the document, its frame or its selected layer run the other way and end in UpdateDisplay.
 * While building, SetLabelWidth has to come before the lines that rely on it, and FitTo after the
 * root is filled.
 */
#include "app/dialogs/stop_point_panel.h"

#include <algorithm>

#include "app/app_host.h"
#include "app/messages.h"
#include "base/message/qk_message.h"
#include "engine/anim/anim_channel.h"
#include "engine/document/vexo_doc.h"
#include "engine/render/frame_history.h"
#include "engine/render/vexo_render_mgr.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/notification_watch.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_short_button.h"
#include "gui/widgets/qk_static_picture.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layout_view.h"
#include "gui/window/qk_wnd.h"

namespace {

// Also the smallest size of the panel: FitTo goes below neither its width nor its height.
constexpr QK_Rect kFloatingRect(600, 32, 850, 342);
constexpr int kShortestField = 48;
constexpr float kWheelStep = 0.1f;
constexpr QK_Point kMargin(DEFAULT_PADDING, DEFAULT_PADDING);

const QK_image* Picture(const char* name) {
    return QK_App::gApp->ResourceImage(name);
}

}  // namespace

StopPointPanel::StopPointPanel(const char* title, const char* prefName, VexoDoc* doc, int frame, QK_Wnd* owner)
    : QK_DockingView(title, kFloatingRect, false, WND_PANEL, owner, prefName),
      fDoc(doc),
      fStopFrame(frame),
      fEditFrame(frame) {}

StopPointPanel::~StopPointPanel() = default;

// Only the first call with any codes takes effect. A later one returns at once, so a panel that is
// attached again does not watch the same notification twice.
void StopPointPanel::Follow(std::initializer_list<int> notifications) {
    if (!fWatches.empty())
        return;
    for (const int code : notifications)
        fWatches.push_back(std::make_unique<NotificationWatch>(this, code));
}

void StopPointPanel::TellMainLayer(int code) {
    AppHost::Current().SendToPane(code);
}

// A panel without an owner window hands the code to the application host instead.
void StopPointPanel::TellOwner(int code) {
    if (fOwnerWnd)
        fOwnerWnd->SendMessage(code);
    else
        AppHost::Current().Send(code);
}

bool StopPointPanel::ChecksHold(bool moved) const {
    return moved || fHoldText->HasValueChanged();
}

void StopPointPanel::ShowFrame(int frame) {
    VexoRenderMgr::ShowFrameForEditing(*fDoc, frame, true);
}

void StopPointPanel::ReportEdit() {
    // A key moved or changed there changes the frames before it too, and so the order sorted layers left there.
    if (fDoc)
        ReachFrameAgain(*fDoc);
    // Sent after the document has worked out its frame again, so that views and panels read the
    // new state and not the one before the edit.
    TellOwner(Msg::RedrawViews);
    TellOwner(Msg::RefreshPanels);
}

void StopPointPanel::ReportStore(int frameBefore) {
    ReportEdit();
    // Sent once the fields are stored: the main layer answers it by refreshing the tools and panels that show the
    // frame.
    if (fDoc && fDoc->CurFrame() != frameBefore)
        TellMainLayer(Msg::FrameChanged);
}

void StopPointPanel::FocusFirstField() {
    if (fDisabled)
        return;
    fXText->SelectAll();
    fXText->Focus(true);
}

// Sending kEdited takes the path of a typed edit, so a reset that fails ValidateData is not
// stored.
void StopPointPanel::StoreReset(std::initializer_list<QK_TextControl*> fields) {
    for (QK_TextControl* field : fields)
        field->SetValueChanged(true);
    SendMessage(kEdited);
}

// The alternate image is the blank one set by NewKeyPicture, hence the inverted flag.
void StopPointPanel::ShowKey(QK_StaticPicture* picture, bool hasKey) {
    picture->SetUseAlternateImage(!hasKey);
}

int StopPointPanel::KeyAfter(const AnimChannel& channel, int frame) {
    // The count is tested first because an empty channel has no key 0 to ask. With keys at 10 and
    // 20, a search from frame 5 returns key 0 here; from frame 10 the channel's own search takes
    // over.
    if (channel.CountKeys() > 0 && channel.GetKeyWhen(0) > frame)
        return 0;
    return channel.GetNextKeyID(frame);
}

void StopPointPanel::FindNeighbours(std::initializer_list<std::pair<const AnimChannel*, int>> searches) {
    // Both results are cleared first, so a search that finds nothing leaves "none" and not the
    // neighbours of an earlier one. Across channels the nearest key wins: next keys at 24 and 30
    // give 24, previous keys at 3 and 12 give 12.
    fNextStopFrame = fPrevStopFrame = std::nullopt;
    for (const auto& [channel, from] : searches) {
        if (const int next = KeyAfter(*channel, from); next >= 0) {
            const int when = channel->GetKeyWhen(next);
            fNextStopFrame = fNextStopFrame ? std::min(*fNextStopFrame, when) : when;
        }
        if (const int previous = channel->GetPrevKeyID(from); previous >= 0) {
            const int when = channel->GetKeyWhen(previous);
            fPrevStopFrame = fPrevStopFrame ? std::max(*fPrevStopFrame, when) : when;
        }
    }
}

void StopPointPanel::HandleMessage(QK_Message* message) {
    const int code = message->fWhat;
    // The reset codes are consecutive, so the difference is the button's index: 8106 becomes
    // Reset(1).
    if (code >= kResetFirst && code <= kResetLast)
        return Reset(code - kResetFirst);
    switch (code) {
        case kEdited:
            if (ValidateData())
                UpdateData(true);
            return;
        case kPrevious: return GoToNeighbour(false);
        case kNext: return GoToNeighbour(true);
        case kDelete: return DeleteStopPoint();
        case Msg::RefreshPanels: InitBackground(); return Refresh();
        // The pointer is replaced before the display is read again, since UpdateDisplay works on
        // fDoc.
        case NOTIFY_DOCUMENT_ATTACHED: fDoc = static_cast<VexoDoc*>(message->GetPtr("VexoDoc")); return UpdateDisplay();
        // Frame changes of other documents arrive here too and are ignored.
        case NOTIFY_FRAME_CHANGED:
            if (message->GetPtr("VexoDoc") == fDoc)
                UpdateDisplay();
            return;
        case NOTIFY_CONTROLS_REFRESHED:
        case NOTIFY_SELECTED_LAYER_CHANGED: return UpdateDisplay();
        default: QK_DockingView::HandleMessage(message);
    }
}

void StopPointPanel::AttachedToWindow() {
    // The base class finishes attaching before the derived hook runs.
    QK_DockingView::AttachedToWindow();
    OnAttached();
}

void StopPointPanel::InitBackground() {
    if (QK_Graphics* g = ViewGraphics())
        g->Clear(QK_ColorOps::WindowBackground);
    QK_DockingView::InitBackground();
}

void StopPointPanel::OnClose() {
    if (fOwnerWnd)
        AppHost::Current().FloaterClosed(this);
}

// Building

QK_LayoutView* StopPointPanel::NewRoot() {
    return new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, kMargin);
}

void StopPointPanel::SetLabelWidth(std::initializer_list<const char*> labels) {
    // The width only grows, and BeginLine reads it when a line is built. Labels measured later do
    // not widen lines that already exist.
    for (const char* label : labels)
        fLabelWidth = std::max(fLabelWidth, QK_App::gRegularFont->StringWidth(label) + QK_StaticText::kSlack);
}

// The row stays pushed on return: what the caller adds to the root lands in it until root->Pop().
// A null label leaves the picture alone in the row, and a label wider than fLabelWidth keeps its
// own width.
QK_LayoutView* StopPointPanel::BeginLine(QK_LayoutView* root, QK_StaticPicture* picture, const char* label) {
    QK_LayoutView* line = root->PushH(ALIGN_LEFT);
    root->AddChildWithOptions(picture, ALIGN_CENTER);
    if (label) {
        auto* text = new QK_StaticText(label);
        root->AddChildWithOptions(text, ALIGN_CENTER);
        text->SetShape(std::max(fLabelWidth, text->Width()), text->Height());
    }
    return line;
}

QK_StaticPicture* StopPointPanel::NewKeyPicture() {
    auto* picture = new QK_StaticPicture(Picture("keyframe"), nullptr);
    picture->SetAlternateImage(Picture("keyframe_blank"));
    // Starts out blank, until ShowKey says that there is a key.
    picture->SetUseAlternateImage(true);
    return picture;
}

QK_StaticPicture* StopPointPanel::NewBlankPicture() {
    return new QK_StaticPicture(Picture("keyframe_blank"), nullptr);
}

QK_TextControl* StopPointPanel::NewField(unsigned kind, const char* sample, bool everyEdit) {
    auto* field = new QK_TextControl(kShortestField, sample, kEdited, kind);
    // Fields with everyEdit report while they are being changed, and each report is stored. The
    // frame field goes without it, because storing a half-typed frame number would act on the
    // wrong frame.
    if (everyEdit) {
        field->SetWheelInc(kWheelStep);
        field->SetConstantMessages(true);
    }
    return field;
}

void StopPointPanel::AddFrameLine(QK_LayoutView* root, const char* label, const char* previousTip,
                                  const char* nextTip) {
    fFrameText = NewField(FIELD_UINT, "0000", false);
    fPrevButton = new QK_Button(Picture("prev_stoppoint"), previousTip, false, kPrevious);
    fNextButton = new QK_Button(Picture("next_stoppoint"), nextTip, false, kNext);
    BeginLine(root, NewBlankPicture(), label);
    root->AddChildWithOptions(fPrevButton, ALIGN_CENTER);
    root->AddChildWithOptions(fFrameText, ALIGN_CENTER);
    root->AddChildWithOptions(fNextButton, ALIGN_CENTER);
    root->Pop();
}

void StopPointPanel::AddButtons(QK_LayoutView* root, std::initializer_list<const char*> resets,
                                const char* deleteLabel) {
    root->PushH(ALIGN_CENTER);
    // Codes are handed out in the order of the labels, which Reset gets back as an index. Three
    // are reserved: a fourth label would get 8108, which HandleMessage does not take for a reset.
    int message = kResetFirst;
    for (const char* label : resets) {
        fResetButtons.push_back(new QK_ShortButton(label, message++));
        root->AddChildWithOptions(fResetButtons.back(), ALIGN_CENTER);
    }
    root->Pop();
    root->PushH(ALIGN_CENTER);
    fDeleteButton = new QK_ShortButton(deleteLabel, kDelete);
    root->AddChild(fDeleteButton);
    root->Pop();
}

void StopPointPanel::FitTo(QK_LayoutView* root) {
    AddChild(root);
    // Layout runs before the preferred size is read, so that the size covers all the lines added.
    // Width and height are then compared with the floating size separately.
    root->DoLayout();
    const QK_Point size = root->PreferredSize();
    const QK_Point fitted(std::max(size.x, kFloatingRect.Width()), std::max(size.y, kFloatingRect.Height()));
    SetShape(fitted.x, fitted.y);
    SetPreferredSize(fitted.x, fitted.y);
}
