#pragma once

#include "base/math/rgb_color.h"
#include "base/text/qk_string.h"
#include "gui/widgets/qk_animated_widget.h"

/// Shows how much of some work is done. The rest of the bar pulses for as long as it is in a window.
class QK_ProgressBar : public QK_AnimatedWidget {
public:
    explicit QK_ProgressBar(int width, unsigned resizingMode = FOLLOW_LEFT_TOP);

    /// From 0 to 1. The next frame shows it.
    void SetValue(float fraction) { fValue = fraction; }
    float Value() const { return fValue; }
    /// Says what the bar measures, over its middle.
    void SetLabel(const QK_String& label) { fLabel = label; }
    const QK_String& Label() const { return fLabel; }

    void DrawFrame(QK_Graphics* g, int frame, float seconds, float measuredFrameRate) override;
    void RedrawMe(QK_Graphics* g) override;

private:
    float fValue = 0;
    QK_String fLabel;
    rgb_color fEmptyColor;
};
