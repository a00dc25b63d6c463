#pragma once

#include "gui/widgets/qk_base_widget.h"

class QK_AngleKnob;
class QK_TextControl;

/// A knob and a field of degrees that show one angle. The value is in radians.
class QK_AngleWidget : public QK_BaseWidget {
public:
    explicit QK_AngleWidget(int message, bool crosshair = true, unsigned resizingMode = FOLLOW_LEFT_TOP,
                            bool sideBySide = true);

    void SetValue(float radians);
    float Value() const;
    /// Lets the angle be negative, and run over several turns.
    void AllowWrapAround(bool allow);
    QK_AngleKnob* Knob() const { return fKnob; }
    QK_TextControl* Field() const { return fField; }

    void SetValueChanged(bool changed) override;
    bool HasValueChanged() override;
    void HandleMessage(QK_Message* message) override;

private:
    int fMessage;
    QK_AngleKnob* fKnob;
    QK_TextControl* fField;
};
