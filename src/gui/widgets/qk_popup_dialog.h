#pragma once

#include <vector>

#include "gui/widgets/popup_button.h"

class QK_Dialog;

/// A button that drops a dialog down. It sends its message before the dialog opens, and again when that has closed.
class QK_PopupDialog : public PopupButton {
public:
    /// With `cancelCloses` the dialog stays open after Return and a press beside it, until it is cancelled.
    QK_PopupDialog(const char* label, bool cancelCloses, int message, int minWidth = 0,
                   unsigned resizingMode = FOLLOW_LEFT_TOP);
    ~QK_PopupDialog() override;

    /// Takes the dialog over; one that it replaces lives on, as a script may bring it back.
    void SetDialog(QK_Dialog* dialog);
    QK_Dialog* Dialog() const;
    /// The caller takes the dialog back.
    void DetachDialog();
    /// Dismisses the dialog.
    void Stop();
    /// The dialog has closed.
    void DialogDismissed();

    void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void RedrawMe(QK_Graphics* g) override;

private:
    QK_String fLabel;
    bool fCancelCloses;
    int fMessage;
    bool fOpen = false;
    WeakPtr<QK_Dialog> fDialog;
    std::vector<WeakPtr<QK_Dialog>> fOwnedDialogs;
};
