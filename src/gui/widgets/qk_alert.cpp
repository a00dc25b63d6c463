/*
 * Runs the standard alerts. The simpler entry points fill in a QK_SmartAlert, whose Run picks a
 * parent and shows a modal window built on that object. Answers beyond the button index, such as
 * the check box and the entered text, are read back from the same object afterwards, so it must
 * outlive the modal run.
 */
#include "gui/widgets/qk_alert.h"

#include "base/text/app_strings.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_wnd.h"

#include "gui/widgets/smart_alert_layer.h"

namespace {

const char* OKLabel() {
    return AppString("/Strings/OK=OK");
}

}  // namespace

QK_AlertInfo::QK_AlertInfo() : fButton1(OKLabel()) {}

QK_SmartAlert::QK_SmartAlert() : fButtons{OKLabel()} {}

// Resets only the members of this class, fParent included. A subclass with fields of its own has
// to override this to reset them.
void QK_SmartAlert::RestoreDefaults() {
    *this = QK_SmartAlert();
}

int QK_SmartAlert::Run(QK_Wnd* parent, const QK_image* image) {
    fParent = parent ? parent : QK_App::ActiveWindow();
    if (!fParent)
        fParent = QK_App::gApp->MainWnd();
    return (new SmartAlertWnd(*this, image))->DoModal();
}

int QK_SmartAlert::DoAlert(QK_Wnd* parent) {
    return fMessage.IsEmpty() || fButtons.front().IsEmpty() ? -1 : Run(parent, nullptr);
}

int QK_SmartAlert::QuickAlert(QK_Wnd* parent, const char* message, int kind, const char* informative,
                              const char* button1, const char* button2) {
    QK_SmartAlert alert;
    alert.fKind = kind;
    alert.fMessage = message;
    alert.fInformativeText = informative;
    // The labels not listed here become empty, so there are at most two buttons.
    alert.fButtons = {button1 ? button1 : OKLabel(), button2};
    return alert.DoAlert(parent);
}

int QK_SmartAlert::DoImageAlert(QK_Wnd* parent, const QK_image* image, bool halfway) {
    QK_SmartAlert alert;
    alert.fKind = ALERT_INFO;
    // The only button also answers Escape.
    alert.fCancelIndex = 0;
    alert.fHalfway = halfway;
    // Calls Run directly, because DoAlert would return -1 for the empty message.
    return image ? alert.Run(parent, image) : -1;
}

int QK_DoAlert(QK_Wnd* parent, QK_AlertInfo& info) {
    QK_SmartAlert alert;
    alert.fKind = info.fKind;
    alert.fMessage = info.fMessage;
    const bool hasBothTexts = !info.fInformativeText.IsEmpty() && !info.fExtraText.IsEmpty();
    alert.fInformativeText = info.fInformativeText + (hasBothTexts ? " " : "") + info.fExtraText;
    alert.fButtons = {info.fButton1, info.fButton2, info.fButton3};
    alert.fCheckBoxLabel = info.fCheckBoxLabel;
    alert.fCheckValue = info.fCheckValue;
    // Turns a count from 1 into an index from 0: 3 becomes 2, and -1 becomes -2, which still means
    // none. Zero leaves the alert's own defaults, 0 for Return and 1 for Escape.
    if (info.fDefaultButton != 0)
        alert.fDefaultIndex = info.fDefaultButton - 1;
    if (info.fCancelButton != 0)
        alert.fCancelIndex = info.fCancelButton - 1;
    const int result = alert.DoAlert(parent);
    // Copied back whichever button was pressed, so a caller sees the box's state after a cancel
    // too.
    info.fCheckValue = alert.fCheckValue;
    return result;
}

int QK_DoAlert(QK_Wnd* parent, unsigned kind, const char* message, const char* informative, const char* extra,
               const char* button1, const char* button2, const char* button3) {
    QK_AlertInfo info;
    info.fKind = static_cast<int>(kind);
    info.fMessage = message;
    info.fInformativeText = informative;
    info.fExtraText = extra;
    info.fButton1 = button1;
    info.fButton2 = button2;
    info.fButton3 = button3;
    info.fCancelButton = info.fButton3.IsEmpty() ? 2 : 3;
    return QK_DoAlert(parent, info);
}

int QK_DoImageAlert(QK_Wnd* parent, const QK_image* image) {
    return QK_SmartAlert::DoImageAlert(parent, image, false);
}

bool QK_DoTextEntryAlert(QK_Wnd* parent, const char* message, QK_String& text, bool multiLine) {
    QK_SmartAlert alert;
    alert.fKind = ALERT_NO_ICON;
    alert.fMessage = message;
    // Index 1 is the default fCancelIndex, so Escape presses this button.
    alert.fButtons[1] = AppString("/Strings/Cancel=Cancel");
    alert.fHasTextEntry = true;
    alert.fEntryText = text;
    alert.fMultiLineEntry = multiLine;
    alert.fBeep = false;
    // Catches the -1 of an alert that was not shown as well as Cancel; in both cases the caller's
    // text stays as it was.
    if (alert.DoAlert(parent) != 0)
        return false;
    text = alert.fEntryText;
    return true;
}
