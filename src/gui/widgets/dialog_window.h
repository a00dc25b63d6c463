#pragma once

#include "gui/window/qk_wnd.h"

class QK_Dialog;

/// The window of a dialog. It turns MSG_OK and MSG_CANCEL into the dialog's hooks, and then ends.
class DialogWindow : public QK_Wnd {
public:
    /// Ends without asking or telling the dialog anything more.
    void End(int code);

    void HandleMessage(QK_Message* message) override;
    void OnClose() override;
    void OnActivateWindow() override;
    void OnDeactivateWindow() override;

protected:
    /// Takes the dialog over.
    DialogWindow(QK_Dialog* dialog, const char* title, QK_Rect rect, unsigned kind, QK_Wnd* owner);
    virtual void Finish(int code) = 0;

    WeakPtr<QK_Dialog> fDialog;
    bool fEnded = false;

private:
    void Answer(int code);
};

/// The window of QK_Dialog::DoModal.
class QK_DialogWnd : public DialogWindow {
public:
    QK_DialogWnd(QK_Dialog* dialog, const char* title, QK_Rect rect, QK_Wnd* owner)
        : DialogWindow(dialog, title, rect, WND_DIALOG, owner) {}

    /// Returns the end code, by when the window and its dialog have been deleted.
    int Run();
    /// Some window managers show a close box all the same. It acts as Escape.
    bool CloseOK() override;

protected:
    void Finish(int code) override;

private:
    int fResult = 0;
};

/// The floating panel of QK_Dialog::DoModeless.
class QK_ModelessDialogWnd : public DialogWindow {
public:
    QK_ModelessDialogWnd(QK_Dialog* dialog, const char* title, QK_Rect rect, QK_Wnd* owner, bool validateOnClose);

    bool CloseOK() override;
    void OnClose() override;

protected:
    void Finish(int) override { CloseWindow(); }

private:
    bool fValidateOnClose;
};
