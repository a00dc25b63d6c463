#pragma once

#include "base/math/rgb_color.h"
#include "gui/widgets/pressable_widget.h"
#include "gui/widgets/widget_timer.h"
#include "gui/window/dual_image.h"

/// A push button with a label, an image or both. It can also toggle, or repeat its message while it is held.
/// Images stay the caller's.
class QK_Button : public PressableWidget {
public:
    QK_Button(const char* label, int message, int minWidth = 0, bool isDefault = false,
              unsigned resizingMode = FOLLOW_LEFT_TOP);
    QK_Button(const QK_image* image, const char* toolTip, bool toggle, int message, bool isDefault = false,
              unsigned resizingMode = FOLLOW_LEFT_TOP);
    QK_Button(const char* label, const QK_image* image, int message, int unused = 0, bool isDefault = false,
              unsigned resizingMode = FOLLOW_LEFT_TOP);

    static int WidgetHeight();
    /// Takes the size of the image and the label.
    void AdjustSize();
    int InteriorWidth() const;

    const char* Label() const { return fLabel; }
    void SetLabel(const char* label, bool resize = true);
    /// Given a size, shows a copy of that size; given none, keeps the size of an earlier copy.
    void SetImage(const QK_image* image, int width = 0, int height = 0, bool redraw = true);
    /// Whether a toggle is on.
    bool Value() const { return fValue; }
    void SetValue(bool value);
    /// The interval at which a held button repeats its message; 0 or less for never.
    void SetContinuousMessages(float seconds) { fRepeatInterval = seconds; }
    /// Sent in place of the message for a click with Option.
    void SetAlternateMessage(int message) { fAlternateMessage = message; }

    void SetColors(rgb_color gradientTop, rgb_color gradientBottom, rgb_color shadow, rgb_color toggledOutline,
                   rgb_color outline, rgb_color text, rgb_color disabledText);
    /// Takes the theme's colours again.
    void SetupWidgetColors();

    void HandleMessage(QK_Message* message) override;
    void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void DetachedFromWindow() override;
    void RedrawMe(QK_Graphics* g) override;

protected:
    void OnClick(unsigned modifiers) override;

private:
    struct Colors {
        rgb_color gradientTop;
        rgb_color gradientBottom;
        rgb_color shadow;
        rgb_color toggledOutline;
        rgb_color outline;
        rgb_color text;
        rgb_color disabledText;
    };

    QK_Button(const char* label, const QK_image* image, int message, bool isDefault, unsigned resizingMode,
              QK_Point padding);
    void PaintFace(QK_Graphics* g, bool down) const;

    QK_String fLabel;
    const QK_image* fImage;
    DualImage fScaledImage;
    int fMessage;
    int fAlternateMessage;
    bool fIsDefault;
    bool fIsToggle = false;
    bool fValue = false;
    float fRepeatInterval = -1;
    WidgetTimer fRepeatTimer{this};
    QK_Point fPadding;
    Colors fColors;
};
