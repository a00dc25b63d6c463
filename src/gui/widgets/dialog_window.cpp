/*
 * Ties a dialog to its window and decides how the two end. OK and Cancel go through Answer, which
 * lets the dialog refuse OK and tells it of the end; End skips both steps. Either way leads to
 * Finish, which ends the modal loop or closes the modeless panel. The dialog is held weakly and
 * may vanish during its own hooks, hence the repeated tests.
 */
#include "gui/widgets/dialog_window.h"

#include <utility>

#include "base/message/qk_message.h"
#include "base/message/qk_notification_center.h"
#include "base/thread/qk_thread.h"
#include "gfx/draw/qk_graphics.h"
#include "gui/widgets/qk_dialog.h"
#include "gui/window/event_scope.h"
#include "gui/window/qk_wnd.h"

DialogWindow::DialogWindow(QK_Dialog* dialog, const char* title, QK_Rect rect, unsigned kind, QK_Wnd* owner)
    : QK_Wnd(title, rect, false, kind, owner), fDialog(dialog) {
    dialog->fDialogWnd = this;
    AddLayer(dialog);
}

void DialogWindow::End(int code) {
    fEnded = true;
    if (fDialog)
        fDialog->OnWindowEnding();
    Finish(code);
}

void DialogWindow::Answer(int code) {
    const EventScope scope(this);
    if (fEnded || !fDialog)
        return;
    // Cancel is never refused. Accept may have destroyed the dialog, so it is tested again before
    // the beep.
    if (code == MSG_OK && !fDialog->Accept()) {
        if (fDialog && !fDialog->fNoBeep)
            QK_Beep();
        return;
    }
    // Set before the hook, so that another answer arriving from within it returns at once.
    fEnded = true;
    fDialog->OnEndDialog(code);
    Finish(code);
}

void DialogWindow::HandleMessage(QK_Message* message) {
    if (message->fWhat == MSG_OK || message->fWhat == MSG_CANCEL)
        Answer(message->fWhat);
    else
        QK_Wnd::HandleMessage(message);
}

void DialogWindow::OnClose() {
    if (fDialog)
        fDialog->OnWindowEnding();
    if (fDialog)
        fDialog->fDialogWnd = {};
}

void DialogWindow::OnActivateWindow() {
    QK_Wnd::OnActivateWindow();
    if (fDialog)
        fDialog->OnActivateWindow();
}

void DialogWindow::OnDeactivateWindow() {
    QK_Wnd::OnDeactivateWindow();
    if (fDialog)
        fDialog->OnDeactivateWindow();
}

int QK_DialogWnd::Run() {
    if (!fEnded)
        return DoModal();
    // The dialog ended while it was being filled.
    const int result = fResult;
    // May delete this window, so the result has been copied out first.
    CloseWindow();
    return result;
}

bool QK_DialogWnd::CloseOK() {
    if (IsRunningModal() && !fEnded)
        OnKeyDown(KEY_ESCAPE, 0, KEY_ESCAPE);
    return DialogWindow::CloseOK();
}

void QK_DialogWnd::Finish(int code) {
    fResult = code;
    EndModal(code);
}

QK_ModelessDialogWnd::QK_ModelessDialogWnd(QK_Dialog* dialog, const char* title, QK_Rect rect, QK_Wnd* owner,
                                           bool validateOnClose)
    : DialogWindow(dialog, title, rect, WND_PANEL, owner), fValidateOnClose(validateOnClose) {
    fForwardReturnEscape = false;
}

bool QK_ModelessDialogWnd::CloseOK() {
    return fEnded || !fValidateOnClose || !fDialog || fDialog->ValidateData();
}

void QK_ModelessDialogWnd::OnClose() {
    // If fEnded was still clear, neither Answer nor End led here. Such a close counts as OK, not
    // as Cancel.
    const bool byCloseBox = !std::exchange(fEnded, true);
    if (byCloseBox && fDialog && fValidateOnClose)
        fDialog->UpdateData(true);
    if (byCloseBox && fDialog)
        fDialog->OnEndDialog(MSG_OK);
    DialogWindow::OnClose();
    if (!fDialog)
        return;
    QK_Message notice(NOTIFY_DIALOG_CLOSED);
    notice.SetPtr("Dialog", fDialog.Get());
    QK_NotificationCenter::SharedCenter()->PostNotification(notice);
}
