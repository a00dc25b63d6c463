#pragma once

#include "base/math/qk_point.h"
#include "base/message/qk_handler.h"
#include "gui/window/weak_ptr.h"

class QK_Dialog;
class QK_LayoutView;
class QK_ListView;
class QK_View;
class QK_Wnd;
class TaskEntry;

/// The pop-up that lists background jobs with their progress. It hears of them only while it is attached to a window.
class TaskWindow : public QK_Handler {
public:
    TaskWindow();
    ~TaskWindow() override;

    /// Starts with an empty list, unless that window is the host already. True when it did.
    bool AttachToWindow(QK_Wnd* host);
    void Detach();
    /// `corner`, in the host's coordinates, is where the bottom right of the pop-up goes.
    void popup(const QK_Point& corner);

    void HandleMessage(QK_Message* message) override;
    /// Null when the job has no row.
    TaskEntry* taskForID(const void* job) const;

private:
    void ShowListOrNotice();

    WeakPtr<QK_Wnd> fHost;
    QK_Dialog* fDialog = nullptr;
    // Inside the dialog.
    QK_LayoutView* fLayout = nullptr;
    QK_View* fNotice = nullptr;
    QK_ListView* fList = nullptr;
};
