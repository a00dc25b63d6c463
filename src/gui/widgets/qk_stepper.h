#pragma once

#include "gui/widgets/range_widget.h"

/// Two arrows that step a value, of the range 0 to 10 at first: by one, or with Option to the next multiple of ten.
/// Every release sends the message.
class QK_Stepper : public RangeWidget {
public:
    QK_Stepper(int message, bool vertical, unsigned resizingMode = FOLLOW_LEFT_TOP);

    void SetValue(int value) { ShowValue(value); }
    /// Kept for the owner.
    void SetDefaultValue(int value) { fDefaultValue = Clamped(value); }
    int DefaultValue() const { return fDefaultValue; }

    void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) override;
    void OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void RedrawMe(QK_Graphics* g) override;

private:
    /// The first is at the left or the top.
    enum class Half { kNeither, kFirst, kSecond };

    Half HalfAt(QK_Point where) const;
    void ShowPressed(QK_Point where);
    void Step(bool up, int step);
    void PaintArrow(QK_Graphics* g, Half half) const;

    int fDefaultValue = 0;
    Half fPressed = Half::kNeither;
};
