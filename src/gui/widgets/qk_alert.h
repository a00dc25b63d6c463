#pragma once

// The standard message boxes. Each is modal, and gives the index of the button that was pressed, counting from 0; or -1
// at once when there is no message or no first button. A null parent is the active window, or else the main one.

#include <array>

#include "base/text/qk_string.h"

class QK_Wnd;
struct QK_image;

/// The kinds of alert, which differ in their icon.
enum : int { ALERT_INFO = 0, ALERT_WARNING = 1, ALERT_QUESTION = 2, ALERT_NO_ICON = 3 };

/// An alert as most callers need it.
struct QK_AlertInfo {
    QK_AlertInfo();

    int fKind = ALERT_INFO;
    QK_String fMessage;
    QK_String fInformativeText;
    QK_String fExtraText;  ///< Follows the informative text after a space.
    QK_String fButton1;    ///< "OK" at first.
    QK_String fButton2;
    QK_String fButton3;
    QK_String fCheckBoxLabel;
    bool fCheckValue = false;  ///< Also an answer.
    /// The buttons for Return and Escape, counting from 1. Zeros are the first and the second; below that, none.
    int fDefaultButton = 0;
    int fCancelButton = 0;
};

/// An alert with all that one can have. An empty label means that there is no such button or check box.
class QK_SmartAlert {
public:
    static constexpr int kMaxButtons = 4;
    static constexpr int kDefaultEntryWidth = 256;

    QK_SmartAlert();
    virtual ~QK_SmartAlert() = default;
    virtual void RestoreDefaults();

    int DoAlert(QK_Wnd* parent);
    /// A null first button is "OK".
    static int QuickAlert(QK_Wnd* parent, const char* message, int kind = ALERT_WARNING,
                          const char* informative = nullptr, const char* button1 = nullptr,
                          const char* button2 = nullptr);
    static int DoImageAlert(QK_Wnd* parent, const QK_image* image, bool halfway);

    int fKind = ALERT_WARNING;
    QK_String fMessage;
    QK_String fInformativeText;
    std::array<QK_String, kMaxButtons> fButtons;  ///< The first is "OK" at first.
    /// The buttons for Return, Escape and Option+Return, counting from 0; negative for none.
    int fDefaultIndex = 0;
    int fCancelIndex = 1;
    int fAlternateIndex = -1;
    QK_String fCheckBoxLabel;
    bool fCheckValue = false;  ///< Also an answer.
    bool fHasTextEntry = false;
    bool fMultiLineEntry = false;
    int fEntryWidth = kDefaultEntryWidth;  ///< Below 1, as wide as the alert's text may be.
    QK_String fEntryText;                  ///< Also an answer, unless the alert is cancelled.
    bool fBeep = true;
    bool fHalfway = false;  ///< Halfway down the screen, and not a third.
    QK_Wnd* fParent = nullptr;

private:
    int Run(QK_Wnd* parent, const QK_image* image);
};

int QK_DoAlert(QK_Wnd* parent, QK_AlertInfo& info);
/// Return presses the first button, and Escape the last of two or three. Null texts are empty.
int QK_DoAlert(QK_Wnd* parent, unsigned kind, const char* message, const char* informative, const char* extra,
               const char* button1, const char* button2 = nullptr, const char* button3 = nullptr);
int QK_DoImageAlert(QK_Wnd* parent, const QK_image* image);
/// Asks for a text, starting from `text`. False after Cancel, which leaves `text` alone.
bool QK_DoTextEntryAlert(QK_Wnd* parent, const char* message, QK_String& text, bool multiLine = false);
