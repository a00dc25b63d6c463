#pragma once

#include "gui/widgets/qk_list_entry.h"

class QK_Button;
class QK_DynamicText;
class QK_ProgressBar;

/// One job's row in the task window: its status, its progress and a button that cancels it.
class TaskEntry : public QK_ListEntry {
public:
    /// `job` is a QK_Operation. It must report its completion, which removes this row, before it ends.
    TaskEntry(QK_ListView* list, void* job);

    const void* Job() const { return fJob; }
    const char* Status() const;
    /// From "status" and "percent".
    void Update(const QK_Message& notification);
    void HandleMessage(QK_Message* message) override;

private:
    void* fJob;
    QK_DynamicText* fStatus;
    QK_ProgressBar* fBar;
    QK_Button* fCancel;
};
