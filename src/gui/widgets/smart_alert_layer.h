#pragma once

#include <array>
#include <vector>

#include "gui/widgets/qk_alert.h"
#include "gui/window/qk_layer.h"
#include "gui/window/qk_wnd.h"

class QK_Button;
class QK_CheckBox;
class QK_Font;
class QK_ScrollingView;
class QK_TextControl;

/// The contents of an alert, laid out from the sizes of its texts.
class SmartAlertLayer : public QK_Layer {
public:
    /// A button sends its index plus the first code.
    enum : int { kFirstButtonMessage = 30000, kCheckBoxMessage = kFirstButtonMessage + QK_SmartAlert::kMaxButtons };

    /// With an image, shows only that and the first button.
    SmartAlertLayer(const QK_SmartAlert& alert, const QK_image* image);

    /// As a wrapping label of that width needs them.
    static int CountLines(const char* text, const QK_Font* font, int width);

    void AttachedToWindow() override;
    void OnKeyDown(int key, unsigned modifiers, int rawKey) override;
    void InitBackground() override;

    // Null when the alert has none.
    std::array<QK_Button*, QK_SmartAlert::kMaxButtons> fButtons{};
    QK_CheckBox* fCheckBox = nullptr;
    QK_TextControl* fField = nullptr;
    /// Holds the texts where they are too tall for the screen; null where they fit.
    QK_ScrollingView* fTextScroller = nullptr;

private:
    void MakeButtons();
    void ChooseLetters();
    void MakeEntryControls();
    int NarrowestWidth() const;
    void LayOutImage(const QK_image* image);
    void LayOutText();
    void Place(QK_View* view, int x, int y);
    /// The height of a wrapping label of the text; 0 for an empty text.
    static int LabelHeight(const char* text, const QK_Font* font, int width);
    /// Of the message and the informative text with the gap between them.
    int TextHeight(int width) const;
    int HeightBelowText() const;
    std::vector<QK_View*> MakeTexts(QK_Point topLeft, int width) const;
    void PlaceScrolledTexts(QK_Point topLeft, QK_Point size);
    void PlaceButtons(int y, int width);
    int ButtonForKey(int key, unsigned modifiers) const;

    const QK_SmartAlert& fAlert;
    /// The lower-case letter that presses each button; 0 for none.
    std::array<char, QK_SmartAlert::kMaxButtons> fLetters{};
};

/// The modal window of an alert, into which it writes the user's answers.
class SmartAlertWnd : public QK_Wnd {
public:
    SmartAlertWnd(QK_SmartAlert& alert, const QK_image* image);

    void HandleMessage(QK_Message* message) override;
    /// A close box, where there is one, acts as Escape; or as the only button.
    bool CloseOK() override;

private:
    QK_SmartAlert& fAlert;
    SmartAlertLayer* fLayer;
};
