#pragma once

#include "gui/widgets/range_widget.h"
#include "gui/widgets/widget_timer.h"

/// Two arrows, and between them a thumb of fixed length, over the range 0 to 100 at first. The arrows and the track
/// step for as long as they are held.
class QK_ScrollBar : public RangeWidget {
public:
    /// "Up" is left in a horizontal bar.
    enum Target : int { kNothing = 0, kUpArrow = 1, kDownArrow = 2, kThumb = 4, kPageUp = 8, kPageDown = 16 };

    QK_ScrollBar(int length, bool vertical, int message, unsigned resizingMode = FOLLOW_LEFT_TOP);

    /// The thickness.
    static int WidgetHeight();
    void SetValue(int value) { ShowValue(value); }
    void SetValueWithMessage(int value);
    void SetStepSize(int smallStep, int pageStep);

    Target PickTarget(QK_Point where) const;
    /// The value that has the thumb's middle at a point.
    int DragThumb(QK_Point where) const;
    QK_Rect UpRect() const;
    QK_Rect DownRect() const;
    /// Where the thumb's middle can be.
    QK_Rect InnerRect() const;
    QK_Rect ThumbRect() const;

    void HandleMessage(QK_Message* message) override;
    void DetachedFromWindow() override;
    void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) override;
    void OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void RedrawMe(QK_Graphics* g) override;

private:
    int Thickness() const { return OrientedBounds().Height(); }
    bool IsPressed(Target target) const { return fPressed == target && fHovered == target; }
    void Step();
    void EndPress();

    // qk_scroll_bar_drawing.cpp
    void PaintTrack(QK_Graphics* g) const;
    void PaintButton(QK_Graphics* g, Target arrow) const;
    void PaintArrow(QK_Graphics* g, Target arrow) const;
    void PaintThumb(QK_Graphics* g) const;

    int fSmallStep = 5;
    int fPageStep = 20;
    Target fPressed = kNothing;
    Target fHovered = kNothing;
    QK_Point fLastPoint;
    WidgetTimer fRepeatTimer{this};
};
