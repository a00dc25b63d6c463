/*
 * Runs a dialog as a modal window, a modeless window or a pop-up layer in another window. Each way
 * calls OnPreModal, lays the dialog out, and then fills its controls through UpdateData(false);
 * accepting runs ValidateData and then UpdateData(true). fDialogWnd and fIsPopup decide how keys,
 * dismissal and background are treated. Validation, updates and button presses can destroy the
 * dialog, so methods that go on afterwards first test a weak pointer to it.
 */
#include "gui/widgets/qk_dialog.h"

#include <algorithm>
#include <climits>

#include "base/message/qk_message.h"
#include "base/text/app_strings.h"
#include "base/text/number_text.h"
#include "base/thread/main_thread.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_popup_dialog.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/widgets/widget_paint.h"
#include "gui/window/event_scope.h"
#include "gui/window/qk_layer.h"
#include "gui/window/qk_layout_view.h"
#include "gui/window/qk_wnd.h"

#include "gui/widgets/dialog_window.h"
#include "gui/widgets/layer_placement.h"

namespace {

constexpr QK_Point kFirstPlace(64, 64);
constexpr int kStandardButtonWidth = 64;

/// The number that the field's text holds. Its value stops at the field's own limits, which a range may reach, and a
/// number typed beyond them would then pass and go on showing.
template <class Number>
Number TypedNumber(QK_TextControl* field) {
    Number number = 0;
    NumberScanner(field->Value()).Read(&number);
    return number;
}

// Puts the nearer limit into the field when the value is outside: for 0 to 255, a typed 300
// becomes 255 and the result is false.
template <class Number, class Bound>
bool KeepInRange(QK_TextControl* field, Number value, Bound min, Bound max) {
    if (value >= min && value <= max)
        return true;
    field->SetValue(value < min ? min : max);
    return false;
}

}  // namespace

QK_Dialog::QK_Dialog(const char* title, QK_Wnd* owner, unsigned resizingMode)
    : QK_Layer(resizingMode), fTitle(title), fOwnerWnd(owner) {}

QK_Dialog::~QK_Dialog() {
    EndWatches();
    // Deleted by somebody other than its window, which has nothing to show now.
    if (DialogWindow* window = fDialogWnd; window && Window() == window) {
        window->RemoveLayer(this);
        window->End(0);
    }
}

QK_Wnd* QK_Dialog::DialogWnd() const {
    return fDialogWnd;
}

QK_Wnd* QK_Dialog::OwnerWnd() const {
    return fOwnerWnd;
}

void QK_Dialog::FillControls() {
    // UpdateData is the derived dialog's code and may destroy it, so the focus is looked up only
    // if the dialog is still there.
    const WeakPtr<QK_Dialog> self = this;
    UpdateData(false);
    // The field got the focus while it was empty. Typing is to replace what it holds now.
    if (auto* field = self ? dynamic_cast<QK_TextControl*>(FocusView()) : nullptr)
        field->SelectAll();
}

// In a window of its own

QK_Rect QK_Dialog::PrepareForWindow(bool modal) {
    fIsModal = modal;
    fIsPopup = false;
    // Comes before the layout, so that whatever it changes in the contents counts towards the
    // shape.
    OnPreModal();
    DoLayout();
    SetLocation(0, 0);
    return RectAt(kFirstPlace, Shape());
}

void QK_Dialog::MoveInto(DialogWindow* window) {
    if (!fLocationKey.IsEmpty())
        window->RestoreLocation(fLocationKey);
    window->CenterOnParentScreen(false);
    FillControls();
}

int QK_Dialog::DoModal() {
    // A dialog that is already in a window is not run a second time; the result is then 0.
    if (Window())
        return 0;
    const QK_Rect rect = PrepareForWindow(true);
    auto* window = new QK_DialogWnd(this, fTitle, rect, fOwnerWnd);
    MoveInto(window);
    return window->Run();
}

void QK_Dialog::DoModeless(bool validateOnClose) {
    if (Window()) {
        SetFocusDlogWin();
        return;
    }
    const QK_Rect rect = PrepareForWindow(false);
    auto* window = new QK_ModelessDialogWnd(this, fTitle, rect, fOwnerWnd, validateOnClose);
    const EventScope scope(window);
    MoveInto(window);
    window->Show();
}

void QK_Dialog::SetFocusDlogWin() {
    if (fDialogWnd)
        fDialogWnd->SetFocus();
}

void QK_Dialog::RelayoutWindow() {
    if (!fDialogWnd)
        return;
    fDialogWnd->DoLayout();
    InitBackground();
    fDialogWnd->Invalidate();
}

// Takes ownership of the message at once, so it is freed even if the dialog is gone by the time
// the main thread gets to it.
void QK_Dialog::PostMessageToQueue(QK_Message* message, bool wait) {
    // Only the main thread may look for the window.
    const auto post = [self = WeakPtr<QK_Dialog>(this), owned = std::shared_ptr<QK_Message>(message)] {
        if (self && self->fDialogWnd && owned)
            self->fDialogWnd->PostMessageToQueue(new QK_Message(std::move(*owned)), true);
    };
    if (wait)
        RunOnMainThread(post);
    else
        PostToMainThread(post);
}

// As a pop-up

void QK_Dialog::DoPopup(QK_Wnd* window, QK_Point where, bool keepOpen) {
    if (Window() || !window)
        return;
    fIsModal = false;
    fIsPopup = true;
    fKeepOpen = keepOpen;
    // Cleared because the window is somebody else's: DismissDialog then takes the pop-up's path,
    // and RelayoutWindow and SetFocusDlogWin do nothing.
    fDialogWnd = {};
    OnPreModal();
    DoLayout();
    const QK_Rect frame = PulledInside(RectAt(where, Shape()), UsableScreenAround(*window, where));
    SetLocation(frame.left, frame.top);
    window->AddLayer(this, true, false);
    FillControls();
}

void QK_Dialog::AttachedToWindow() {
    QK_Layer::AttachedToWindow();
    // DoPopup has fitted the frame to the screen; this fits it to the window that it is now in.
    if (const QK_Rect frame = PulledInside(Frame(), Window()->Bounds()); fIsPopup && frame != Frame())
        SetLocation(frame.left, frame.top);
    if (fPreFocusView && !FocusView())
        fPreFocusView->Focus(true);
}

void QK_Dialog::ClosePopup() {
    // Copied before the removal, which may destroy this dialog and its members.
    const WeakPtr<QK_PopupDialog> button = fPopupButton;
    if (Window())
        Window()->RemoveLayer(this);
    if (button)
        button->DialogDismissed();
}

void QK_Dialog::RemoveMe() {
    if (!Window())
        return;
    // What a button has dropped down is stored however it closes, if it is valid.
    const WeakPtr<QK_Dialog> self = this;
    if (fPopupButton)
        Accept();
    // Closes even if Accept refused the values; the test is only for a dialog that is gone by now.
    if (self)
        ClosePopup();
}

void QK_Dialog::OnMouseDownOutside(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    QK_Layer::OnMouseDownOutside(where, button, modifiers, message);
    if (fIsPopup)
        AcceptPopup();
}

void QK_Dialog::AcceptPopup() {
    // With invalid values the pop-up stays open, and one that is kept open stores its values and
    // stays too. Accept is false for a dialog that was destroyed, so fKeepOpen is read only while
    // it exists. The window is asked for again because Accept may have led to the removal.
    if (Window() && Accept() && !fKeepOpen && Window())
        ClosePopup();
}

void QK_Dialog::HandleMessage(QK_Message* message) {
    // OK and Cancel go no further when the free-floating window is a DialogWindow, which they
    // would end. Cancel in a pop-up that is kept open is dealt with first and removes the pop-up.
    const bool endsDialogs = message->fWhat == MSG_OK || message->fWhat == MSG_CANCEL;
    const bool wouldEndHost = endsDialogs && dynamic_cast<DialogWindow*>(FreeFloatingWnd()) != nullptr;
    if (message->fWhat == MSG_CANCEL && fIsPopup && fKeepOpen)
        RemoveMe();
    else if (!wouldEndHost)
        QK_Layer::HandleMessage(message);
}

// Ending

bool QK_Dialog::Accept() {
    // True means that the values were valid and stored and that the dialog still exists, so the
    // caller may go on using it.
    const WeakPtr<QK_Dialog> self = this;
    if (!ValidateData() || !self)
        return false;
    UpdateData(true);
    return self != nullptr;
}

void QK_Dialog::DismissDialog() {
    const WeakPtr<QK_Dialog> self = this;
    // Taking the focus away can run code that closes or destroys the dialog, hence the test that
    // follows.
    if (FocusView())
        SetFocus(nullptr);
    if (!self || !Window())
        return;
    // A window of the dialog's own is told to end with 0. A pop-up closes only if its values are
    // accepted, but then even if it was to be kept open.
    if (fDialogWnd)
        fDialogWnd->End(0);
    else if (fIsPopup && Accept())
        ClosePopup();
}

bool QK_Dialog::ValidateInt(QK_TextControl* field, int min, int max) {
    // A null field counts as valid. The number is read as long long, so that one beyond int is
    // compared whole and not wrapped into the range.
    return !field || KeepInRange(field, TypedNumber<long long>(field), min, max);
}

int QK_Dialog::TypedInt(QK_TextControl* field) {
    // A typed 3000000000 gives INT_MAX instead of wrapping in the cast.
    return static_cast<int>(std::clamp<long long>(TypedNumber<long long>(field), INT_MIN, INT_MAX));
}

bool QK_Dialog::ValidateFloat(QK_TextControl* field, float min, float max) {
    // Compared as the float that the field gives, so that a bound such as 0.1 takes the text "0.1".
    return !field || KeepInRange(field, static_cast<float>(TypedNumber<double>(field)), min, max);
}

void QK_Dialog::InitBackground() {
    if (QK_Graphics* g = LayerGraphics(); g && fIsPopup) {
        PaintGradient(g, Bounds(), QK_ColorOps::ButtonGradient1, QK_ColorOps::ButtonGradient2);
        PaintFrame(g, Bounds(), QK_ColorOps::WidgetOutline);
    } else if (g) {
        g->Clear(QK_ColorOps::WindowBackground);
    }
    QK_Layer::InitBackground();
}

// Buttons and keys

void QK_Dialog::AddStandardOKAndCancelButtons(QK_LayoutView* layout) {
    auto* cancel = new QK_Button(AppString("/Strings/Cancel=Cancel"), MSG_CANCEL, kStandardButtonWidth);
    auto* ok = new QK_Button(AppString("/Strings/OK=OK"), MSG_OK, kStandardButtonWidth, true);
    layout->PushH(ALIGN_RIGHT);
    layout->AddChildWithOptions(cancel, ALIGN_BOTTOM);
    layout->AddChildWithOptions(ok, ALIGN_BOTTOM);
    layout->Pop();
    SetKeyButtons(ok, cancel);
}

void QK_Dialog::SetKeyButtons(QK_Button* defaultButton, QK_Button* cancelButton, QK_View* view) {
    fDefaultButton = defaultButton;
    fCancelButton = cancelButton;
    AddKeyButtonsToView(defaultButton, cancelButton, view);
}

void QK_Dialog::AddKeyButtonsToView(QK_Button* defaultButton, QK_Button* cancelButton, QK_View* view) {
    if (!defaultButton || !cancelButton || !view)
        return;
    view->AddChild(cancelButton);
    view->AddChild(defaultButton);
}

QK_Button* QK_Dialog::DefaultButton() const {
    return fDefaultButton;
}

QK_Button* QK_Dialog::CancelButton() const {
    return fCancelButton;
}

void QK_Dialog::SetAltEnterButton(QK_Button* button) {
    fAlternateButton = button;
}

void QK_Dialog::SetPreFocusView(QK_View* view) {
    fPreFocusView = view;
}

bool QK_Dialog::FocusKeepsReturn() const {
    QK_View* focus = FocusView();
    return focus && (focus->AcceptsReturnKey() || focus->IgnoreReturnKey());
}

QK_Button* QK_Dialog::ButtonForKey(int key, unsigned modifiers) const {
    // Tested before the focus, so that a view which keeps Return does not block cancelling.
    if (key == KEY_ESCAPE || (key == '.' && modifiers == MODIFIER_COMMAND))
        return fCancelButton;
    if (FocusKeepsReturn())
        return nullptr;
    // Wants Option and no other modifier. Return with other modifiers falls through to the default
    // button.
    if (fAlternateButton && modifiers == MODIFIER_OPTION && (key == KEY_RETURN || key == 'a'))
        return fAlternateButton;
    return key == KEY_RETURN ? DefaultButton() : nullptr;
}

void QK_Dialog::PopupKeyDown(int key, unsigned modifiers) {
    const bool cancels = key == KEY_ESCAPE;
    if (!cancels && (key != KEY_RETURN || FocusKeepsReturn()))
        return;
    // Option counts here whatever else is held, unlike in ButtonForKey, and the values are not
    // accepted by this method afterwards.
    if (!cancels && fAlternateButton && (modifiers & MODIFIER_OPTION)) {
        fAlternateButton->PressVisibly();
        return;
    }
    const WeakPtr<QK_Dialog> self = this;
    if (QK_Button* button = cancels ? fCancelButton : fDefaultButton)
        button->PressVisibly();
    // Escape goes by way of RemoveMe, which still stores valid values if a button dropped the
    // dialog down. Return leaves a pop-up with invalid values open.
    if (self && cancels)
        RemoveMe();
    else if (self)
        AcceptPopup();
}

void QK_Dialog::OnKeyDown(int key, unsigned modifiers, int rawKey) {
    const WeakPtr<QK_Dialog> self = this;
    // The base gets the key first and may close the dialog in doing so; then no button is left to
    // press.
    QK_Layer::OnKeyDown(key, modifiers, rawKey);
    if (!self || !Window())
        return;
    if (fIsPopup)
        PopupKeyDown(key, modifiers);
    else if (QK_Button* button = ButtonForKey(key, modifiers))
        button->PressVisibly();
}
