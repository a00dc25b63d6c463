#include "gui/widgets/qk_button.h"

#include <algorithm>

#include "base/math/numeric.h"
#include "base/message/qk_message.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"
#include "gui/widgets/widget_paint.h"
#include "gui/window/qk_app.h"

namespace {

constexpr QK_Point kLabelPadding(4, 4);
constexpr int kGapAfterImage = 4;
constexpr int kDisabledAlphaOffset = -160;

void StretchInto(QK_BaseImage& copy, const QK_image* source, int width, int height) {
    QK_BaseImage stretched(width, height, source->pixelBits);
    QK_ImageOps::StretchBlit(source, stretched, 0, 0, width, height, false);
    copy = std::move(stretched);
}

}  // namespace

QK_Button::QK_Button(const char* label, const QK_image* image, int message, bool isDefault, unsigned resizingMode,
                     QK_Point padding)
    : PressableWidget(resizingMode),
      fLabel(label),
      fImage(image),
      fMessage(message),
      fAlternateMessage(message),
      fIsDefault(isDefault),
      fPadding(padding) {
    SetFont(QK_App::gBoldFont);
    SetupWidgetColors();
}

QK_Button::QK_Button(const char* label, int message, int minWidth, bool isDefault, unsigned resizingMode)
    : QK_Button(label, nullptr, message, isDefault, resizingMode, kLabelPadding) {
    SetShape(std::max(minWidth, InteriorWidth() + WidgetHeight()),
             std::max(WidgetHeight(), Font()->LineToLineHeight() + 2 * fPadding.y));
}

QK_Button::QK_Button(const QK_image* image, const char* toolTip, bool toggle, int message, bool isDefault,
                     unsigned resizingMode)
    : QK_Button("", image, message, isDefault, resizingMode, QK_Point()) {
    fIsToggle = toggle;
    SetToolTip(toolTip);
    AdjustSize();
}

QK_Button::QK_Button(const char* label, const QK_image* image, int message, int, bool isDefault, unsigned resizingMode)
    : QK_Button(label, image, message, isDefault, resizingMode, kLabelPadding) {
    AdjustSize();
}

int QK_Button::WidgetHeight() {
    return RoundToInt(BaseWidgetHeight() * 1.222);
}

int QK_Button::InteriorWidth() const {
    const int imageWidth = fImage ? fImage->width : 0;
    if (fLabel.IsEmpty())
        return imageWidth;
    return imageWidth + (fImage ? kGapAfterImage : 0) + Font()->StringWidth(fLabel);
}

void QK_Button::AdjustSize() {
    const int height = std::max(fImage ? fImage->height : 0, fLabel.IsEmpty() ? 0 : WidgetHeight());
    SetShapeForced(InteriorWidth() + 2 * fPadding.x, height + 2 * fPadding.y);
}

void QK_Button::SetLabel(const char* label, bool resize) {
    fLabel = label;
    if (resize)
        AdjustSize();
    Redraw();
}

void QK_Button::SetImage(const QK_image* image, int width, int height, bool redraw) {
    const bool keepsSize = width == 0 && height == 0 && fScaledImage.IsValid();
    if (keepsSize) {
        width = fScaledImage.Width();
        height = fScaledImage.Height();
    }
    fImage = image;
    if (image && image->IsValid() && width > 0 && height > 0) {
        const QK_image* twin = DualImage::TwinOf(image);
        StretchInto(fScaledImage.fTwin, twin ? twin : image, 2 * width, 2 * height);
        StretchInto(fScaledImage, image, width, height);
        fImage = fScaledImage;
    }
    if (!keepsSize)
        AdjustSize();
    if (redraw)
        Redraw();
}

void QK_Button::SetValue(bool value) {
    fValue = value;
    Redraw();
}

void QK_Button::SetColors(rgb_color gradientTop, rgb_color gradientBottom, rgb_color shadow, rgb_color toggledOutline,
                          rgb_color outline, rgb_color text, rgb_color disabledText) {
    fColors = {gradientTop, gradientBottom, shadow, toggledOutline, outline, text, disabledText};
}

void QK_Button::SetupWidgetColors() {
    using Theme = QK_ColorOps;
    SetColors(Theme::ButtonGradient1, Theme::ButtonGradient2, Theme::WidgetShadow, Theme::WidgetMark,
              Theme::WidgetOutline, Theme::Text, Theme::DisabledText);
}

void QK_Button::HandleMessage(QK_Message* message) {
    if (message->fWhat != MSG_TIMER)
        PressableWidget::HandleMessage(message);
    else if (!IsMouseDragging())
        fRepeatTimer.Stop();
    else if (IsPressed() && IsEnabled() && fRepeatInterval > 0)
        SendMessage(fMessage);
}

void QK_Button::OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    PressableWidget::OnMouseDown(where, button, modifiers, message);
    if (IsEnabled() && fRepeatInterval > 0)
        fRepeatTimer.Start(Window(), fRepeatInterval);
}

void QK_Button::OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    fRepeatTimer.Stop();
    PressableWidget::OnMouseUp(where, button, modifiers, message);
}

void QK_Button::DetachedFromWindow() {
    fRepeatTimer.Stop();
    PressableWidget::DetachedFromWindow();
}

void QK_Button::OnClick(unsigned modifiers) {
    if (fIsToggle)
        fValue = !fValue;
    ReportChange(modifiers & MODIFIER_OPTION ? fAlternateMessage : fMessage);
}

void QK_Button::PaintFace(QK_Graphics* g, bool down) const {
    const int radius = fImage ? TinyCornerRadius() : SmallCornerRadius();
    PaintGradient(g, Inset(Bounds(), 1, 1), down ? fColors.gradientBottom : fColors.gradientTop,
                  down ? fColors.gradientTop : fColors.gradientBottom, radius);
    const rgb_color outline = fIsToggle && fValue ? fColors.toggledOutline : fColors.outline;
    PaintRing(g, Bounds(), radius, fColors.shadow, IsEnabled() ? outline : QK_ColorOps::Clear);
    if (fIsDefault && IsEnabled())
        PaintFrame(g, Inset(Bounds(), 0, 1), outline, radius, 2);
}

void QK_Button::RedrawMe(QK_Graphics* g) {
    const bool down = IsPressed() != (fIsToggle && fValue);
    PaintFace(g, down);

    QK_Rect content = down ? Shifted(Bounds(), {1, 1}) : Bounds();
    if (fImage) {
        const bool centered = fLabel.IsEmpty() && Width() >= fImage->width;
        const QK_Point inset(centered ? Width() / 2 - fImage->width / 2 : fPadding.x,
                             Height() / 2 - fImage->height / 2);
        PaintImage(g, fImage, content.LeftTop() + inset, IsEnabled() ? 0 : kDisabledAlphaOffset);
        content.left += fPadding.x + fImage->width + kGapAfterImage;
    }
    PaintText(g, fLabel, content, fImage ? kTextLeft : kTextCenter, IsEnabled() ? fColors.text : fColors.disabledText);
}
