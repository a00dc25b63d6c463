/*
 * Couples a button to a dialog through weak pointers and the dialog's fPopupButton, the back link
 * that decides who deletes it. A press sends the message, sets fOpen and opens the dialog;
 * DialogDismissed clears fOpen and sends the message again.
 */
#include "gui/widgets/qk_popup_dialog.h"

#include <algorithm>
#include <utility>

#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_dialog.h"
#include "gui/widgets/widget_paint.h"

QK_PopupDialog::QK_PopupDialog(const char* label, bool cancelCloses, int message, int minWidth, unsigned resizingMode)
    : PopupButton(resizingMode), fLabel(label), fCancelCloses(cancelCloses), fMessage(message) {
    const int height = WidgetHeight();
    SetShape(std::max(minWidth, height + Font()->StringWidth(fLabel) + 3 * height / 4), height);
}

QK_PopupDialog::~QK_PopupDialog() {
    // Replaced dialogs are deleted here too, but one that was detached or taken by another button
    // no longer points back and is left alone.
    for (QK_Dialog* dialog : fOwnedDialogs) {
        if (dialog && dialog->fPopupButton == this)
            delete dialog;
    }
}

QK_Dialog* QK_PopupDialog::Dialog() const {
    return fDialog;
}

void QK_PopupDialog::SetDialog(QK_Dialog* dialog) {
    fDialog = dialog;
    // The back link also marks a dialog as listed, so setting it again adds no second entry.
    if (!dialog || dialog->fPopupButton == this)
        return;
    dialog->fPopupButton = this;
    fOwnedDialogs.emplace_back(dialog);
}

void QK_PopupDialog::DetachDialog() {
    if (QK_Dialog* dialog = std::exchange(fDialog, {}))
        dialog->fPopupButton = {};
}

void QK_PopupDialog::Stop() {
    if (fDialog)
        fDialog->DismissDialog();
}

void QK_PopupDialog::DialogDismissed() {
    fOpen = false;
    fReopenGuard.NoteClosed();
    Redraw();
    SendMessage(fMessage);
}

void QK_PopupDialog::OnMouseDown(QK_Point, unsigned, unsigned, QK_Message*) {
    if (!IsEnabled() || fReopenGuard.BlocksPress())
        return;
    if (fOpen || !fDialog) {
        fOpen = false;
        Redraw();
        return;
    }
    // Whoever receives the message may delete this button or remove the dialog, so both are
    // checked again before the dialog opens.
    const WeakPtr<QK_PopupDialog> self = this;
    SendMessage(fMessage);
    if (!self || !fDialog)
        return;
    fOpen = true;
    Redraw();
    fDialog->DoPopup(Window(), OpeningPoint(0), fCancelCloses);
}

void QK_PopupDialog::RedrawMe(QK_Graphics* g) {
    PaintButton(g, fLabel, TinyCornerRadius(), fOpen, QK_ColorOps::WidgetOutline);
}
