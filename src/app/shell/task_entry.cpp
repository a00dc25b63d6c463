/*
 * Shows one job's progress in a list row and lets the user cancel it. Update() copies
 * notifications into the bar and the status text, and a press of the button arrives in
 * HandleMessage() as MSG_CANCEL. The button's enabled state links the two, as it also records
 * whether a cancel was requested.
 */
#include "app/shell/task_entry.h"

#include "base/thread/qk_operation_queue.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/widgets/qk_progress_bar.h"
#include "gui/widgets/qk_static_picture.h"
#include "gui/window/qk_app.h"

namespace {

constexpr int kBarWidth = 150;
constexpr int kStatusWidth = 220;

}  // namespace

TaskEntry::TaskEntry(QK_ListView* list, void* job)
    : QK_ListEntry(list, LAYOUT_ROW, DEFAULT_PADDING, {DEFAULT_PADDING, DEFAULT_PADDING}),
      fJob(job),
      fStatus(new QK_DynamicText("Status", kStatusWidth)),
      fBar(new QK_ProgressBar(kBarWidth)),
      fCancel(new QK_Button(QK_App::AppString("/Strings/Cancel=Cancel"), MSG_CANCEL)) {
    // The picture stands beside a column that has the status on top and the bar with its button
    // below.
    AddChildWithOptions(new QK_StaticPicture(QK_App::gApp->ResourceImage("progress"), nullptr), ALIGN_CENTER);
    PushV();
    AddChild(fStatus);
    PushH();
    AddChildWithOptions(fBar, ALIGN_CENTER);
    AddChildWithOptions(fCancel, ALIGN_CENTER);
    Pop();
    Pop();
}

const char* TaskEntry::Status() const {
    return fStatus->Value();
}

void TaskEntry::Update(const QK_Message& notification) {
    fBar->SetValue(notification.GetFloat("percent"));
    // After a cancel the bar still moves, but a later "status" must not replace "Canceling…".
    if (fCancel->IsEnabled())
        fStatus->SetValue(notification.GetString("status"));
}

void TaskEntry::HandleMessage(QK_Message* message) {
    if (message->fWhat != MSG_CANCEL) {
        QK_ListEntry::HandleMessage(message);
        return;
    }
    fCancel->Enable(false);
    fStatus->SetValue(QK_App::AppString("/Windows/TaskWindow/Canceling=Canceling…"));
    // The row is not removed here: the job's completion notification does that.
    QK_OperationQueue::cancelOperation(fJob);
}
