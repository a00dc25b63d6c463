#pragma once

#include <optional>

#include "base/math/rgb_color.h"
#include "gui/widgets/qk_base_widget.h"

/// A well of colour that opens the colour picker when it is clicked. Its messages hold the colour under "color".
class QK_ColorSwatch : public QK_BaseWidget {
public:
    QK_ColorSwatch(rgb_color color, int message, bool allowAlpha, unsigned resizingMode = FOLLOW_LEFT_TOP);

    void SetValue(rgb_color color);
    rgb_color Value() const { return fColor; }
    /// Reports every change while the picker is open, and the old colour again after Cancel.
    void SetConstantMessages(bool constant) { fConstantMessages = constant; }
    /// Lets the owner make one undo step of a pick. `before` is sent before the picker opens. OK then sends the old
    /// colour, `after`, and the new colour; Cancel only `after`.
    void SetModalMessages(int before, int after) { fModalMessages = {before, after}; }
    /// Runs the picker. The swatch may be gone afterwards.
    void DoGetColor();

    void HandleMessage(QK_Message* message) override;
    void OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void RedrawMe(QK_Graphics* g) override;

private:
    class Relay;
    struct ModalMessages {
        int before;
        int after;
    };

    void ReportColor(rgb_color color);
    void ReplayPick(rgb_color oldColor, int afterMessage);

    rgb_color fColor;
    int fMessage;
    bool fAllowsAlpha;
    bool fConstantMessages = false;
    std::optional<ModalMessages> fModalMessages;
};
