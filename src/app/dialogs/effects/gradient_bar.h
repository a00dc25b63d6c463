#pragma once

#include "base/thread/qk_stopwatch.h"
#include "gui/widgets/qk_base_widget.h"

class QK_ColorSwatch;
class SS_Gradient2;
struct GradientEntry;

/// A gradient with a marker under it for each stop. A click adds a stop, a drag moves one (with Alt, a copy), and a
/// double click picks its colour. Every change sends the message.
class GradientBar : public QK_BaseWidget {
public:
    /// The swatch shows and sets the selected stop's colour. Changes are keyed at `frame`.
    GradientBar(SS_Gradient2& gradient, QK_ColorSwatch& swatch, int frame, int message);

    /// Gives the selected stop the swatch's colour.
    void TakeSwatchColor();
    /// Two stops always stay.
    void DeleteSelectedStop();

    /// The middle of the marker of a stop at this location.
    QK_Point MarkerAt(float location) const;

    void RedrawMe(QK_Graphics* g) override;
    void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) override;
    void OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;

private:
    GradientEntry* StopNear(int x) const;
    GradientEntry* AddStop(float location, rgb_color color);
    void Select(const GradientEntry* chosen);
    void CountClick(const GradientEntry* stop);
    void DrawMarker(QK_Graphics& g, const GradientEntry& stop) const;
    void Changed();

    SS_Gradient2& fGradient;
    QK_ColorSwatch& fSwatch;
    int fKeyFrame;
    int fChangeMessage;
    GradientEntry* fGrabbed = nullptr;
    const GradientEntry* fLastClicked = nullptr;
    int fClickCount = 0;
    QK_Stopwatch fClickTimer;
};
