#pragma once

#include "gui/widgets/qk_base_widget.h"

/// A round knob whose pointer follows the mouse; with Shift, in steps of 45 degrees. Angles are in radians, from the
/// right and counter-clockwise.
class QK_AngleKnob : public QK_BaseWidget {
public:
    QK_AngleKnob(bool crosshair, int message, unsigned resizingMode = FOLLOW_LEFT_TOP);

    static int WidgetHeight();
    /// An angle that is not finite is 0.
    void SetValue(float radians);
    float Value() const;
    /// Lets the angle run over several turns; otherwise it stays in [0, 2π).
    void AllowWrapAround(bool allow) { fAllowsWrapAround = allow; }
    /// Turns the pointer towards a point, without redrawing.
    void CalcNewAngle(QK_Point where, unsigned modifiers);

    void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) override;
    void OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseWheel(float distance, QK_Point where, unsigned modifiers, QK_Message* message) override;
    void RedrawMe(QK_Graphics* g) override;

private:
    QK_Rect Square() const;
    void FollowPointer(QK_Point where, unsigned modifiers);
    void PaintCrosshair(QK_Graphics* g, const QK_Rect& disc) const;

    bool fHasCrosshair;
    bool fAllowsWrapAround = false;
    int fMessage;
    float fAngle = 0;
};
