#pragma once

#include "base/text/qk_string.h"
#include "gui/window/framework_messages.h"
#include "gui/window/qk_layer.h"

class DialogWindow;
class QK_Button;
class QK_LayoutView;
class QK_PopupDialog;
class QK_TextControl;

/// The base of every dialog: a layer of controls that a subclass fills, checks and reads back.
///
/// Make one with new. Shown in a window of its own, it is deleted with that window, and so before DoModal returns:
/// hand results over in UpdateData or OnEndDialog. A pop-up stays its owner's, and can be shown again.
class QK_Dialog : public QK_Layer {
public:
    QK_Dialog(const char* title, QK_Wnd* owner, unsigned resizingMode = FOLLOW_LEFT_TOP);
    ~QK_Dialog() override;

    /// Returns MSG_OK or MSG_CANCEL, or 0 after DismissDialog.
    virtual int DoModal();
    /// With `validateOnClose` the close box checks and stores as OK does. Closing posts NOTIFY_DIALOG_CLOSED.
    virtual void DoModeless(bool validateOnClose);
    /// `where` is in the window's coordinates. With `keepOpen`, only Escape and MSG_CANCEL close the pop-up.
    virtual void DoPopup(QK_Wnd* window, QK_Point where, bool keepOpen);
    /// Closes a window without a word to the subclass. A pop-up is checked and stored, and stays if it is not valid.
    virtual void DismissDialog();
    /// Takes the dialog out of the window that it is in.
    void RemoveMe();

    /// Before the dialog is laid out and shown.
    virtual void OnPreModal() {}
    /// Fills the controls from the data, or with `save` the data from the controls.
    virtual void UpdateData(bool /*save*/) {}
    /// False keeps the dialog open.
    virtual bool ValidateData() { return true; }
    /// A window dialog ends with MSG_OK or MSG_CANCEL.
    virtual void OnEndDialog(int /*code*/) {}
    /// When its window ends, however it ends (from code, by quitting too), before the window's views go. It may come
    /// twice.
    virtual void OnWindowEnding() {}
    virtual void OnActivateWindow() {}
    virtual void OnDeactivateWindow() {}
    /// A value out of range is replaced by the bound that it passes, and the answer is false.
    static bool ValidateInt(QK_TextControl* field, int min, int max);
    static bool ValidateFloat(QK_TextControl* field, float min, float max);
    /// The whole number typed in the field, also past the field's own limits, which a range such as a long story's
    /// frames may pass.
    static int TypedInt(QK_TextControl* field);

    /// Adds a row with Cancel and OK at its right end, and makes them the key buttons.
    virtual void AddStandardOKAndCancelButtons(QK_LayoutView* layout);
    /// The buttons for Return and Escape. Given a view, this also adds them to it.
    void SetKeyButtons(QK_Button* defaultButton, QK_Button* cancelButton, QK_View* view = nullptr);
    void AddKeyButtonsToView(QK_Button* defaultButton, QK_Button* cancelButton, QK_View* view);
    QK_Button* DefaultButton() const;
    QK_Button* CancelButton() const;
    /// The button for Option+Return.
    void SetAltEnterButton(QK_Button* button);
    /// The view that has the focus at first.
    void SetPreFocusView(QK_View* view);
    /// Names the preference that keeps the window's place.
    void RestoreLocation(const char* name) { fLocationKey = name; }
    void SetNoBeepIfValidateDataFalse(bool noBeep) { fNoBeep = noBeep; }

    /// The dialog's own window; null for a pop-up, and while it is not shown.
    QK_Wnd* DialogWnd() const;
    QK_Wnd* OwnerWnd() const;
    virtual void SetFocusDlogWin();
    /// After views have been added, removed or resized.
    virtual void RelayoutWindow();
    /// From any thread, as QK_Wnd's. Without a window the message is dropped.
    void PostMessageToQueue(QK_Message* message, bool wait = false);

    void HandleMessage(QK_Message* message) override;
    void AttachedToWindow() override;
    void OnMouseDownOutside(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnKeyDown(int key, unsigned modifiers, int rawKey) override;
    void InitBackground() override;
    bool IsModal() override { return fIsModal; }
    bool HasOwner() override { return fIsPopup; }
    bool TabAdvance() override { return true; }

private:
    friend class DialogWindow;
    friend class QK_PopupDialog;

    QK_Rect PrepareForWindow(bool modal);
    void FillControls();
    void MoveInto(DialogWindow* window);
    /// Validates and then stores. False also when the dialog has not survived that.
    bool Accept();
    void AcceptPopup();
    void ClosePopup();
    bool FocusKeepsReturn() const;
    void PopupKeyDown(int key, unsigned modifiers);
    QK_Button* ButtonForKey(int key, unsigned modifiers) const;

    QK_String fTitle;
    QK_String fLocationKey;
    WeakPtr<QK_Wnd> fOwnerWnd;
    WeakPtr<DialogWindow> fDialogWnd;
    WeakPtr<QK_PopupDialog> fPopupButton;
    WeakPtr<QK_Button> fDefaultButton;
    WeakPtr<QK_Button> fCancelButton;
    WeakPtr<QK_Button> fAlternateButton;
    WeakPtr<QK_View> fPreFocusView;
    bool fIsModal = true;
    bool fIsPopup = false;
    bool fKeepOpen = false;
    bool fNoBeep = false;
};
