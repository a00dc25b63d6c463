#pragma once

#include <optional>

#include "base/math/rgb_color.h"
#include "gfx/draw/qk_text_alignment.h"
#include "gui/widgets/qk_base_widget.h"

/// A label that the program changes. It keeps its size, and can wrap its text and report clicks.
class QK_DynamicText : public QK_BaseWidget {
public:
    explicit QK_DynamicText(const char* text, int minWidth = 0, QK_textAlignment alignment = kTextLeft,
                            unsigned resizingMode = FOLLOW_LEFT_TOP, bool wrap = false, QK_Font* font = nullptr);

    const char* Value() const { return fText; }
    void SetValue(const char* text);
    void SetValue(int value);
    /// With two decimals.
    void SetValue(float value);
    void SetColor(rgb_color color);
    /// From now on a click sends this.
    void SetMessage(int message) { fClickMessage = message; }

    void OnMouseMove(QK_Point where, unsigned, QK_Message*) override { OfferToolTip(where); }
    void OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void RedrawMe(QK_Graphics* g) override;

    /// What wrapped text can use beyond the height of its lines: above the first, the accents of capitals.
    static constexpr int kRoomForAccents = 2;
    /// Below the last line, what hangs under it: underscores and the tails of "g" and "p" reach a row past its band.
    static constexpr int kRoomForDescenders = 2;
    /// The height that `lines` lines of wrapped text in `font` take, with that room above and below.
    static int WrappedHeight(const QK_Font& font, int lines);

private:
    QK_String fText;
    QK_textAlignment fTextAlignment;
    bool fWraps;
    rgb_color fColor;
    std::optional<int> fClickMessage;
};
