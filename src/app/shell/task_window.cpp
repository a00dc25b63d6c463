/*
 * Turns task notifications into rows of a pop-up list. The constructor subscribes to three codes,
 * and HandleMessage() adds, updates or removes the row whose job matches "identifier".
 * AttachToWindow() builds the dialog and Detach() gives it up; in between, fDialog is set, and it
 * is the test for whether the layout, notice and list pointers may be used.
 */
#include "app/shell/task_window.h"

#include <utility>

#include "app/messages.h"
#include "app/shell/task_entry.h"
#include "base/message/qk_notification_center.h"
#include "gui/widgets/qk_dialog.h"
#include "gui/widgets/qk_list_view.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/window/event_scope.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_wnd.h"

namespace {

constexpr QK_Point kSize = {300, 150};

}  // namespace

TaskWindow::TaskWindow() {
    for (const int code : {NOTIFY_TASK_STARTED, NOTIFY_TASK_PROGRESS, NOTIFY_TASK_COMPLETED})
        QK_NotificationCenter::SharedCenter()->AddObserver(this, code);
}

TaskWindow::~TaskWindow() {
    // Unsubscribed first, so that no notification arrives while the dialog is being taken down.
    QK_NotificationCenter::SharedCenter()->RemoveObserver(this);
    Detach();
}

bool TaskWindow::AttachToWindow(QK_Wnd* host) {
    if (fDialog && host == fHost)
        return false;
    Detach();
    fHost = host;
    fNotice = new QK_StaticText(QK_App::AppString("/Windows/TaskWindow/NoTasks=No tasks are currently running."),
                                kTextCenter, FOLLOW_ALL, QK_App::gBoldLargeFont);
    fNotice->SetShapeForced(kSize.x, kSize.y);
    fList = new QK_ListView(0, kSize.x, kSize.y, FOLLOW_ALL);
    fLayout = new QK_LayoutView(LAYOUT_COLUMN, 0, {2, 2});
    fLayout->AddChild(fNotice);
    fLayout->AddChild(fList);
    fDialog = new QK_Dialog(QK_App::AppString("/Windows/TaskWindow/Title=Progress"), host);
    fDialog->AddChild(fLayout);
    ShowListOrNotice();
    return true;
}

void TaskWindow::Detach() {
    // fDialog is cleared before the dialog is removed, so a notification or a second Detach() from
    // then on finds nothing to work on. Deletion waits for the end of the event, which may have
    // come from the dialog itself.
    if (QK_Dialog* dialog = std::exchange(fDialog, nullptr)) {
        dialog->RemoveMe();
        DeleteAfterEvent(dialog);
    }
    fHost = {};
}

void TaskWindow::popup(const QK_Point& corner) {
    // Does nothing when the dialog is already in a window. With a corner of (800, 600) and a
    // dialog of 300 by 150, the top left goes to (500, 450).
    if (fDialog && fHost && !fDialog->Window())
        fDialog->DoPopup(fHost, corner - fDialog->Shape(), false);
}

// Exactly one of the list and the notice is a placeholder at a time. Needs an attached dialog, and
// must follow each change in the number of rows.
void TaskWindow::ShowListOrNotice() {
    const bool empty = fList->CountEntries() == 0;
    fLayout->SetPlaceholder(fList, empty);
    fLayout->SetPlaceholder(fNotice, !empty);
    fDialog->DoLayout();
}

TaskEntry* TaskWindow::taskForID(const void* job) const {
    for (int index = 0; fDialog && index < fList->CountEntries(); ++index) {
        auto* entry = static_cast<TaskEntry*>(fList->Entry(index));
        if (entry->Job() == job)
            return entry;
    }
    return nullptr;
}

void TaskWindow::HandleMessage(QK_Message* message) {
    if (!fDialog)
        return;
    void* job = message->GetPtr("identifier");
    if (message->fWhat == NOTIFY_TASK_STARTED) {
        fList->AddEntry(new TaskEntry(fList, job));
        ShowListOrNotice();
    }
    // A job that has just started is found here too, so its new row takes its first values from
    // the same message. A job without a row, such as one started before the window was attached,
    // is ignored.
    TaskEntry* entry = taskForID(job);
    if (entry && message->fWhat == NOTIFY_TASK_COMPLETED) {
        fList->RemoveEntry(fList->IndexForEntry(entry));
        ShowListOrNotice();
    } else if (entry) {
        entry->Update(*message);
    }
}
