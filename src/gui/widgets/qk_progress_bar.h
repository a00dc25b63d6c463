#pragma once

#include "base/math/rgb_color.h"
#include "gui/widgets/qk_animated_widget.h"

/// Shows how much of some work is done. The rest of the bar pulses for as long as it is in a window.
class QK_ProgressBar : public QK_AnimatedWidget {
public:
    explicit QK_ProgressBar(int width, unsigned resizingMode = FOLLOW_LEFT_TOP);

    /// From 0 to 1. The next frame shows it.
    void SetValue(float fraction) { fValue = fraction; }
    float Value() const { return fValue; }

    void DrawFrame(QK_Graphics* g, int frame, float seconds, float measuredFrameRate) override;
    void RedrawMe(QK_Graphics* g) override;

private:
    float fValue = 0;
    rgb_color fEmptyColor;
};
