#include "gui/widgets/smart_alert_layer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/math/numeric.h"
#include "base/message/qk_message.h"
#include "base/text/ascii.h"
#include "base/thread/qk_thread.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/draw/word_wrap.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_alert.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/widgets/qk_scrolling_view.h"
#include "gui/widgets/qk_static_picture.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/widgets/widget_paint.h"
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

/// The height of the part of the screen that the desktop's own bars leave.
int ScreenHeight(const QK_Wnd* parent) {
    constexpr int kScreenHeightWhenUnknown = 768;
    QKScreenInfo screen;
    return QK_Screen::ScreenInfoForWnd(parent, screen) ? screen.fSafeFrame.Height() : kScreenHeightWhenUnknown;
}

/// The alert is kept within this share of the screen's height, so that its buttons are always seen; a text too
/// tall for that scrolls.
int TallestAlert(const QK_Wnd* parent) {
    constexpr float kShareOfScreen = 0.75f;
    return RoundToInt(kShareOfScreen * ScreenHeight(parent));
}

/// What the screen holds of the alert beside its window's title bar and borders.
int LargestAlert(const QK_Wnd* parent) {
    constexpr int kWindowFrame = 40;
    return ScreenHeight(parent) - kWindowFrame;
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

int SmartAlertLayer::LabelHeight(const char* text, const QK_Font* font, int width) {
    const int lines = CountLines(text, font, width);
    return lines == 0 ? 0 : std::max(QK_DynamicText::WidgetHeight(), QK_DynamicText::WrappedHeight(*font, lines));
}

int SmartAlertLayer::TextHeight(int width) const {
    const int message = LabelHeight(fAlert.fMessage, QK_App::gBoldLargeFont, width);
    const int informative = LabelHeight(fAlert.fInformativeText, QK_App::gRegularFont, width);
    return message + informative + (message && informative ? kMargin : 0);
}

/// The labels of the message and of the informative text, placed one below the other from `topLeft`.
std::vector<QK_View*> SmartAlertLayer::MakeTexts(QK_Point topLeft, int width) const {
    std::vector<QK_View*> labels;
    for (const auto& [text, font] : {std::pair(fAlert.fMessage.Buffer(), QK_App::gBoldLargeFont),
                                     std::pair(fAlert.fInformativeText.Buffer(), QK_App::gRegularFont)}) {
        const int height = LabelHeight(text, font, width);
        if (height == 0)
            continue;
        auto* label = new QK_DynamicText(text, width, kTextLeft, FOLLOW_LEFT_TOP, true, font);
        label->SetShapeForced(width, height);
        label->SetLocation(topLeft.x, topLeft.y);
        labels.push_back(label);
        topLeft.y += height + kMargin;
    }
    return labels;
}

/// The texts in a scrolled box of that size, wrapped to what shows of it.
void SmartAlertLayer::PlaceScrolledTexts(QK_Point topLeft, QK_Point size) {
    fTextScroller = new QK_ScrollingView(size.x, size.y, FOLLOW_LEFT_TOP, SCROLL_VERTICAL);
    const int width = fTextScroller->ScrollingBounds().Width();
    auto* texts = new QK_View(FOLLOW_LEFT_TOP);
    texts->SetShape(width, TextHeight(width));
    for (QK_View* label : MakeTexts({0, 0}, width))
        texts->AddChild(label);
    fTextScroller->AddScrollingChild(texts);
    fTextScroller->UpdateScrollbars();
    Place(fTextScroller, topLeft.x, topLeft.y);
}

/// What goes below the texts: the field, the check box and the buttons, each with the gap below it.
int SmartAlertLayer::HeightBelowText() const {
    int height = fButtons.front()->Height() + kMargin;
    if (fField)
        height += fField->Height() + kMargin;
    if (fCheckBox)
        height += fCheckBox->Height() + kMargin;
    return height;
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

    const int textHeight = TextHeight(column + 1);
    const int besideBox = pen.y + kMargin + HeightBelowText();
    if (const int room = TallestAlert(fAlert.fParent) - besideBox; textHeight > room) {
        // Three lines show, beyond the share of the screen if need be, but not beyond the screen, where one does.
        constexpr int kLeastLinesShown = 3;
        const QK_Font& font = *QK_App::gBoldLargeFont;
        const int onScreen = LargestAlert(fAlert.fParent) - besideBox;
        const int least = std::max(QK_DynamicText::WrappedHeight(font, 1),
                                   std::min(QK_DynamicText::WrappedHeight(font, kLeastLinesShown), onScreen));
        const int height = std::max(room, least);
        PlaceScrolledTexts(pen, {column + 1, height});
        pen.y += height + kMargin;
    } else if (textHeight > 0) {
        for (QK_View* label : MakeTexts(pen, column + 1))
            AddChild(label);
        pen.y += textHeight + kMargin;
    }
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
    // The arrows scroll a text too tall for the screen. A field of one line has no use for them; one of several lines
    // keeps them, for moving between its lines.
    const bool fieldTakesArrows = fField && fAlert.fMultiLineEntry;
    if (fTextScroller && !fieldTakesArrows && (key == KEY_UP || key == KEY_DOWN)) {
        fTextScroller->OnKeyDown(key, modifiers, rawKey);
        return;
    }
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
