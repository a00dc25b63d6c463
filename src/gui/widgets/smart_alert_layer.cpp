#include "gui/widgets/smart_alert_layer.h"

#include <algorithm>

#include "base/math/numeric.h"
#include "base/message/qk_message.h"
#include "base/text/ascii.h"
#include "base/thread/qk_thread.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_alert.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/widgets/qk_static_picture.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/widgets/widget_paint.h"
#include "gui/widgets/word_lines.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layer.h"
#include "gui/window/qk_layout_view.h"
#include "gui/window/qk_screen.h"
#include "gui/window/qk_wnd.h"

namespace {

constexpr int kMargin = 16;
constexpr int kButtonGap = 8;
constexpr int kSpaceAroundButtonLabel = 32;
constexpr int kNarrowestButton = 48;
constexpr int kNarrowestAlert = 400;
constexpr int kTopOfTextBesideIcon = 24;
constexpr int kMultiLineEntryHeight = 128;

/// Text is wrapped to keep the alert within this.
int PreferredWidthLimit(const QK_Wnd* parent) {
    constexpr int kLeast = 600;
    constexpr float kShareOfScreen = 0.33f;
    QKScreenInfo screen;
    if (!QK_Screen::ScreenInfoForWnd(parent, screen))
        return kLeast;
    return std::max(kLeast, RoundToInt(kShareOfScreen * screen.fSafeFrame.Width()));
}

const QK_image* IconFor(int kind) {
    constexpr const char* kNames[] = {"information", "exclamation", "question"};
    return kind >= ALERT_INFO && kind <= ALERT_QUESTION ? QK_App::gApp->ResourceImage(kNames[kind]) : nullptr;
}

}  // namespace

SmartAlertLayer::SmartAlertLayer(const QK_SmartAlert& alert, const QK_image* image)
    : QK_Layer(FOLLOW_ALL), fAlert(alert) {
    MakeButtons();
    if (image) {
        LayOutImage(image);
        return;
    }
    ChooseLetters();
    MakeEntryControls();
    LayOutText();
    if (alert.fBeep)
        QK_Beep();
}

void SmartAlertLayer::MakeButtons() {
    int width = kNarrowestButton;
    for (const QK_String& label : fAlert.fButtons)
        width = std::max(width, QK_App::gBoldFont->StringWidth(label) + kSpaceAroundButtonLabel);
    for (int index = 0; index < QK_SmartAlert::kMaxButtons; ++index) {
        if (const QK_String& label = fAlert.fButtons[index]; !label.IsEmpty())
            fButtons[index] = new QK_Button(label, kFirstButtonMessage + index, width, index == fAlert.fDefaultIndex);
    }
}

void SmartAlertLayer::ChooseLetters() {
    std::ranges::transform(fAlert.fButtons, fLetters.begin(),
                           [](const QK_String& label) { return ToAsciiLower(label.GetAt(0)); });
    const auto isShared = [this](char letter) { return letter != 0 && std::ranges::count(fLetters, letter) > 1; };
    if (std::ranges::any_of(fLetters, isShared))
        fLetters = {fLetters.front()};
}

void SmartAlertLayer::MakeEntryControls() {
    if (fAlert.fHasTextEntry) {
        const int width = fAlert.fEntryWidth > 0 ? fAlert.fEntryWidth : QK_SmartAlert::kDefaultEntryWidth;
        fField = new QK_TextControl(width, fAlert.fEntryText, 0, fAlert.fMultiLineEntry ? FIELD_MULTILINE : FIELD_TEXT);
        fField->SetShapeForced(width, fAlert.fMultiLineEntry ? kMultiLineEntryHeight : fField->Height());
    }
    if (!fAlert.fCheckBoxLabel.IsEmpty()) {
        fCheckBox = new QK_CheckBox(fAlert.fCheckBoxLabel, kCheckBoxMessage);
        fCheckBox->SetValue(fAlert.fCheckValue);
    }
}

/// What the buttons and the check box need.
int SmartAlertLayer::NarrowestWidth() const {
    int buttonRow = -kButtonGap;
    for (const QK_Button* button : fButtons)
        buttonRow += button ? button->Width() + kButtonGap : 0;
    return std::max(buttonRow, fCheckBox ? fCheckBox->Width() : 0) + 2 * kMargin;
}

int SmartAlertLayer::CountLines(const char* text, const QK_Font* font, int width) {
    return static_cast<int>(WrapWords(text, *font, width, LongWords::Cut).size());
}

void SmartAlertLayer::Place(QK_View* view, int x, int y) {
    view->SetLocation(x, y);
    AddChild(view);
}

/// Returns the height that the text takes, with the gap below it.
int SmartAlertLayer::PlaceText(const char* text, QK_Font* font, QK_Point topLeft, int width) {
    const int lines = CountLines(text, font, width);
    if (lines == 0)
        return 0;
    auto* label = new QK_DynamicText(text, width, kTextLeft, FOLLOW_LEFT_TOP, true, font);
    label->SetShapeForced(width, std::max(label->Height(), QK_DynamicText::WrappedHeight(*font, lines)));
    Place(label, topLeft.x, topLeft.y);
    return label->Height() + kMargin;
}

/// From the right edge leftwards, but for the last, which stands apart at the left edge.
void SmartAlertLayer::PlaceButtons(int y, int width) {
    int right = width - kMargin;
    for (QK_Button* button : fButtons) {
        if (!button)
            continue;
        Place(button, button == fButtons.back() ? kMargin : right - button->Width(), y);
        right -= button->Width() + kButtonGap;
    }
}

void SmartAlertLayer::LayOutText() {
    const QK_image* icon = IconFor(fAlert.fKind);
    QK_Point pen(kMargin, kMargin);
    if (icon) {
        Place(new QK_StaticPicture(icon, ""), kMargin, kMargin);
        pen = {icon->width + 2 * kMargin, kTopOfTextBesideIcon};
    }
    const int besideText = pen.x + kMargin;
    const bool stretchesField = fField && fAlert.fEntryWidth < 1;
    const int narrowest = std::max(NarrowestWidth(), fField && !stretchesField ? fField->Width() + besideText : 0);
    const int textWidth = std::max(QK_App::gBoldLargeFont->StringWidthWithNewlines(fAlert.fMessage),
                                   QK_App::gRegularFont->StringWidthWithNewlines(fAlert.fInformativeText));
    const int column = std::min(textWidth, std::max(narrowest, PreferredWidthLimit(fAlert.fParent)) - besideText);
    const int width = std::max({column + besideText, narrowest, kNarrowestAlert});

    pen.y += PlaceText(fAlert.fMessage, QK_App::gBoldLargeFont, pen, column + 1);
    pen.y += PlaceText(fAlert.fInformativeText, QK_App::gRegularFont, pen, column + 1);
    if (icon)
        pen.y = std::max(pen.y, icon->height + kTopOfTextBesideIcon);
    if (stretchesField)
        fField->SetShapeForced(width - besideText, fField->Height());
    if (fField) {
        Place(fField, pen.x, pen.y);
        pen.y += fField->Height() + kMargin;
    }
    if (fCheckBox) {
        Place(fCheckBox, kMargin, pen.y);
        pen.y += fCheckBox->Height() + kMargin;
    }
    PlaceButtons(pen.y, width);
    SetShape(width, pen.y + fButtons.front()->Height() + kMargin);
}

void SmartAlertLayer::LayOutImage(const QK_image* image) {
    auto* column = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, {DEFAULT_PADDING, DEFAULT_PADDING});
    column->AddChildWithOptions(new QK_StaticPicture(image, ""), ALIGN_CENTER);
    column->AddChildWithOptions(fButtons.front(), ALIGN_CENTER);
    AddChild(column);
    DoLayout();
}

void SmartAlertLayer::InitBackground() {
    if (QK_Graphics* g = LayerGraphics())
        PaintGradient(g, Bounds(), QK_ColorOps::BoxGradient1, QK_ColorOps::BoxGradient2);
    QK_Layer::InitBackground();
}

void SmartAlertLayer::AttachedToWindow() {
    QK_Layer::AttachedToWindow();
    if (fField && !fField->IsFocused())
        fField->Focus(true);
}

/// Negative for none.
int SmartAlertLayer::ButtonForKey(int key, unsigned modifiers) const {
    if (key == KEY_ESCAPE)
        return fAlert.fCancelIndex;
    if (key == KEY_RETURN) {
        const bool alternate =
            fAlert.fDefaultIndex >= 0 && fAlert.fAlternateIndex >= 0 && (modifiers & MODIFIER_OPTION);
        return alternate ? fAlert.fAlternateIndex : fAlert.fDefaultIndex;
    }
    if (fField || key <= 0)
        return -1;
    const auto letter = std::ranges::find(fLetters, ToAsciiLower(static_cast<char>(key)));
    return letter != fLetters.end() ? static_cast<int>(letter - fLetters.begin()) : -1;
}

void SmartAlertLayer::OnKeyDown(int key, unsigned modifiers, int rawKey) {
    QK_Layer::OnKeyDown(key, modifiers, rawKey);
    const int index = ButtonForKey(key, modifiers);
    if (index >= 0 && index < QK_SmartAlert::kMaxButtons && fButtons[index])
        fButtons[index]->PressVisibly();
}

SmartAlertWnd::SmartAlertWnd(QK_SmartAlert& alert, const QK_image* image)
    : QK_Wnd(QK_App::gApp->Name(), kNewFrame, false, WND_DIALOG, alert.fParent),
      fAlert(alert),
      fLayer(new SmartAlertLayer(alert, image)) {
    SetShape(fLayer->Shape().x, fLayer->Shape().y);
    AddLayer(fLayer);
    CenterOnParentScreen(!alert.fHalfway);
}

bool SmartAlertWnd::CloseOK() {
    const bool hasChoices = std::ranges::count(fLayer->fButtons, nullptr) < QK_SmartAlert::kMaxButtons - 1;
    if (IsRunningModal() && ContinueModal())
        fLayer->OnKeyDown(hasChoices ? KEY_ESCAPE : KEY_RETURN, 0, KEY_NONE);
    return QK_Wnd::CloseOK();
}

void SmartAlertWnd::HandleMessage(QK_Message* message) {
    const int index = message->fWhat - SmartAlertLayer::kFirstButtonMessage;
    if (message->fWhat == SmartAlertLayer::kCheckBoxMessage && fLayer->fCheckBox) {
        fAlert.fCheckValue = fLayer->fCheckBox->Value();
    } else if (index >= 0 && index < QK_SmartAlert::kMaxButtons) {
        if (fLayer->fField && index != fAlert.fCancelIndex)
            fAlert.fEntryText = fLayer->fField->Value();
        EndModal(index);
    } else {
        QK_Wnd::HandleMessage(message);
    }
}
