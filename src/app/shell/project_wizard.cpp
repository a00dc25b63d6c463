/*
 * Runs the dialog in which the user picks a template: a list, and beside it the selected entry's
 * texts, settings and moving preview. Selecting an entry starts a thread that reads its preview,
 * sets a flag and posts a notification; the main thread then shows the document and steps its
 * frames by a timer. Until that happens, and for the empty project, a blank still picture stands
 * in. Each selection is stored at once in the static fLastSelectedTemplate, where it outlives the
 * dialog.
 */
#include "app/shell/project_wizard.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "app/messages.h"
#include "app/shell/document_files.h"
#include "app/shell/project_details_box.h"
#include "app/shell/project_template.h"
#include "app/view/layer_preview.h"
#include "base/message/qk_notification_center.h"
#include "base/thread/caught_failure.h"
#include "base/thread/main_thread.h"
#include "engine/document/document_stream.h"
#include "engine/document/vexo_doc.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/widgets/qk_text_list.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layout_view.h"
#include "gui/window/qk_pad_view.h"
#include "gui/window/qk_wnd.h"

namespace {

enum : int { kSelectionChanged = 1, kNextFrame = 2 };

constexpr int kPreviewSide = 256;
constexpr int kTextWidth = 2 * kPreviewSide;
constexpr int kButtonWidth = 64;
constexpr QK_Point kListSize = {220, 330};

std::unique_ptr<VexoDoc> MakeBlankPreview() {
    auto doc = std::make_unique<VexoDoc>();
    doc->SetShape(kPreviewSide, kPreviewSide);
    doc->SetBackCol(VexoGlobals::ProjBackCol);
    AddPageSwitch(*doc);
    PlixUtils::AddMedia(doc.get(), QK_App::ResourceDir().Child("emptyproject.png"), false, nullptr, true);
    return doc;
}

// Fits the story into the preview square. 1920 by 1080 has the aspect 1.78, so the short side is
// 256 * 0.5625 = 144 and the result 256 by 144; 1080 by 1920 gives 144 by 256. An extremely long
// story still gets one pixel on its short side.
QK_Point PreviewSize(const VexoDoc& doc) {
    const float aspect = doc.AspectRatio();
    const int shortSide = std::max(1, int(std::lround(kPreviewSide * std::min(aspect, 1 / aspect))));
    return aspect > 1 ? QK_Point(kPreviewSide, shortSide) : QK_Point(shortSide, kPreviewSide);
}

}  // namespace

/// A template whose preview is read on a thread of its own, when it is first wanted.
struct ProjectWizard::Entry {
    explicit Entry(ProjectTemplateInfo info) : fInfo(std::move(info)) {}

    bool IsEmptyProject() const { return fInfo.fDocument == kProjectWizardEmptyProject; }
    // A thread that has finished stays joinable until it is joined, so the flag is needed to tell
    // the two states apart.
    bool IsLoading() const { return fLoader.joinable() && !fLoaded; }
    /// Null until it has been read, and when it cannot be.
    VexoDoc* Preview() const { return fLoaded ? fPreview.get() : nullptr; }

    // Loads at most once for each entry. The thread stays joinable after its end, so selecting the
    // entry again does not read it again, even if the first attempt failed.
    void StartLoading() {
        if (IsEmptyProject() || fLoader.joinable())
            return;
        // The thread keeps a pointer to this entry, which therefore must neither move nor go away
        // before the thread has ended. The wizard holds its entries by unique_ptr, so a growing
        // vector leaves them in place.
        fLoader = std::jthread([this] {
            // A template too large to read into memory is shown as one that cannot be read: without its preview.
            if (CaughtFailure([this] { Load(); }))
                fPreview.reset();
            // Set after the last write to fPreview, which from here on belongs to the main thread.
            // It must be set after a failure too, or the wizard's destructor would wait forever.
            fLoaded = true;
            // Posted after the flag, so that the handler finds the preview. The function captures
            // nothing and can still run when the wizard is gone.
            PostToMainThread(
                [] { QK_NotificationCenter::SharedCenter()->PostNotification(NOTIFY_TEMPLATE_PREVIEW_LOADED); });
        });
    }

    // Constant, because both threads read it without a lock.
    const ProjectTemplateInfo fInfo;

private:
    // Loads the media here as well, to keep that work off the main thread.
    void Load() {
        fPreview = OpenDocument(fInfo.fPreviewFile.IsEmpty() ? fInfo.fDocument : fInfo.fPreviewFile);
        if (fPreview)
            fPreview->LoadMedia();
    }

    std::unique_ptr<VexoDoc> fPreview;  ///< The loader's, until fLoaded is set.
    std::atomic<bool> fLoaded = false;
    // Declared last, so it is destroyed and joined first, while the members that the thread uses
    // still exist.
    std::jthread fLoader;
};

ProjectWizard::ProjectWizard(QK_Wnd* owner)
    : QK_Dialog(QK_App::AppString("/Dialogs/ProjectWizard/Title=What Type of Project Do You Want To Create?"), owner),
      fBlankPreview(MakeBlankPreview()),
      fList(new QK_TextList(kSelectionChanged)),
      fName(new QK_DynamicText("", kTextWidth, kTextLeft, FOLLOW_LEFT_TOP, false, QK_App::gBoldLargeFont)),
      fDescription(new QK_DynamicText("", kTextWidth, kTextLeft, FOLLOW_LEFT_TOP, true)),
      fPreview(new LayerPreview(false)),
      fDetails(new ProjectDetailsBox) {
    fEntries.push_back(std::make_unique<Entry>(ProjectTemplateInfo{
        kProjectWizardEmptyProject,
        {},
        QK_App::AppString("/Dialogs/ProjectWizard/EmptyProject=Empty Project"),
        QK_App::AppString("/Dialogs/ProjectWizard/CreateEmptyDefaultProject=Create an empty default project.")}));
    for (ProjectTemplateInfo& info : ReadTemplateInfos())
        fEntries.push_back(std::make_unique<Entry>(std::move(info)));
    // The value is static and may still hold the choice from an earlier wizard.
    fLastSelectedTemplate = "";
    AddControls();
    // No loader runs before the first selection, so none of their notifications is missed.
    QK_NotificationCenter::SharedCenter()->AddObserver(this, NOTIFY_TEMPLATE_PREVIEW_LOADED);
}

ProjectWizard::~ProjectWizard() {
    QK_NotificationCenter::SharedCenter()->RemoveObserver(this);
    // The documents are members and are destroyed before the base class, so the preview has to let
    // go of them here.
    fPreview->SetLayer(nullptr, nullptr);
    // A plain join would block the main thread, and a loader that needed something from it could
    // never finish. Once the flags are set, the threads have only their notification left to post.
    WaitServingMainThread([this] { return std::ranges::none_of(fEntries, &Entry::IsLoading); });
}

void ProjectWizard::AddControls() {
    fList->SetShapeForced(kListSize.x, kListSize.y);
    fDescription->SetShapeForced(kTextWidth, 2 * QK_BaseWidget::WidgetHeight());
    // The preview takes each template's proportions inside a square that stays.
    auto* square = new QK_PadView(kPreviewSide, kPreviewSide);
    fPreview->SetShapeForced(kPreviewSide, kPreviewSide);
    square->AddChild(fPreview);

    auto* layout = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, {DEFAULT_PADDING, DEFAULT_PADDING});
    layout->PushH();
    layout->AddChildWithOptions(fList, ALIGN_TOP);
    layout->PushV();
    layout->AddChild(fName);
    layout->AddChild(fDescription);
    layout->PushH();
    layout->AddChildWithOptions(square, ALIGN_TOP);
    layout->AddChildWithOptions(fDetails, ALIGN_TOP);
    layout->Pop();
    // This closes the column of texts; the Pop before it closed the row with preview and details,
    // and the one after it closes the row with the list.
    layout->Pop();
    layout->Pop();

    const char* create = QK_App::AppString("/Dialogs/ProjectWizard/CreateNewProject=Create New Project");
    // The row for the buttons is opened inside the argument list, and the Pop after the call
    // closes it.
    SetKeyButtons(new QK_Button(create, MSG_OK, kButtonWidth, true),
                  new QK_Button(QK_App::AppString("/Strings/Cancel=Cancel"), MSG_CANCEL, kButtonWidth),
                  layout->PushH(ALIGN_RIGHT));
    layout->Pop();
    AddChild(layout);
    SetPreFocusView(fList);
}

// Filling the dialog selects the first entry; saving only ends the animation, as the choice is
// already stored.
void ProjectWizard::UpdateData(bool save) {
    if (save) {
        StopAnimation();
        return;
    }
    // The items go in without sorting, because SelectedEntry uses the position in the list as an
    // index into fEntries.
    for (const auto& entry : fEntries)
        fList->AddItem(entry->fInfo.fName, false);
    fList->SetSelItem(0);
    UpdateSelection();
}

void ProjectWizard::HandleMessage(QK_Message* message) {
    switch (message->fWhat) {
        case kSelectionChanged:
            // Comes before the double click is handled, so that the stored choice is the clicked
            // entry when the dialog is accepted.
            UpdateSelection();
            if (message->GetBool("doubleclick"))
                SendMessage(MSG_OK);
            break;
        case kNextFrame:
            // With an end frame of 99 the frames run 98, 99, 0.
            fAnimated->SetCurFrame(fAnimated->CurFrame() < fAnimated->EndFrame() ? fAnimated->CurFrame() + 1 : 0,
                                   false);
            fPreview->Refresh();
            break;
        case NOTIFY_TEMPLATE_PREVIEW_LOADED:
            // The notification does not say which entry was loaded. If the selected preview is
            // already playing, the two are equal and it is not started over.
            if (SelectedEntry().Preview() != fAnimated)
                ShowPreview();
            break;
        default: QK_Dialog::HandleMessage(message);
    }
}

ProjectWizard::Entry& ProjectWizard::SelectedEntry() const {
    // Without a selection the index is negative, and the empty project, which is always there, is
    // used.
    return *fEntries[std::max(fList->SelItem(), 0)];
}

void ProjectWizard::UpdateSelection() {
    Entry& entry = SelectedEntry();
    fLastSelectedTemplate = entry.fInfo.fDocument;
    fName->SetValue(entry.fInfo.fName);
    fDescription->SetValue(entry.fInfo.fDescription);
    // Must come before ShowPreview only in the sense of speed: an entry loaded earlier is shown at
    // once, a new one by the notification.
    entry.StartLoading();
    ShowPreview();
}

void ProjectWizard::ShowPreview() {
    StopAnimation();
    VexoDoc* doc = SelectedEntry().Preview();
    // A document without layers has nothing to play and is treated like one that could not be
    // read.
    if (doc && doc->CountLayers() > 0) {
        fDetails->Show(ProjectDetails(*doc));
        StartAnimation(*doc, doc->Layer(0));
        return;
    }
    // The empty project's settings are known without a document; those of a template that is
    // loading or unreadable are left blank.
    if (SelectedEntry().IsEmptyProject())
        fDetails->Show(ProjectDetails());
    else
        fDetails->Clear();
    StartAnimation(*fBlankPreview, fBlankPreview->SelLayer());
}

void ProjectWizard::StartAnimation(VexoDoc& doc, VexoLayer* layer) {
    const QK_Point size = PreviewSize(doc);
    fPreview->SetShapeForced(size.x, size.y);
    fPreview->SetLayer(&doc, layer);
    InitBackground();
    Refresh();

    // Set for the blank preview too, so that the comparison in HandleMessage and the rewinding in
    // StopAnimation work for both kinds.
    fAnimated = &doc;
    // A tick, which shows the next frame, lasts this part of one. The blank preview is a still picture.
    const float tickLength = doc.Fps() > 11 ? 0.25f : 0.5f;
    // At 24 frames per second a tick lasts a quarter of a frame, so the preview runs at up to four
    // times the story's speed; at 10 it is twice.
    if (Window() && &doc != fBlankPreview.get())
        fTimer = Window()->SetTimer(tickLength / doc.Fps(), this, kNextFrame);
}

// Leaves both members cleared, so it can be called again. The document is rewound, and a template
// selected once more plays from its first frame.
void ProjectWizard::StopAnimation() {
    if (Window())
        Window()->KillTimer(std::exchange(fTimer, 0));
    if (VexoDoc* doc = std::exchange(fAnimated, nullptr))
        doc->SetCurFrame(0, false);
}
