#pragma once

#include "base/math/rgb_color.h"
#include "gui/widgets/qk_animated_widget.h"

/// A wheel of spokes that turns while work of unknown length goes on.
class QK_Spinner : public QK_AnimatedWidget {
public:
    /// The side is `sizeMultiple` widget heights, and `speed` is in turns a second. Zeros give 1 and 2.
    explicit QK_Spinner(unsigned sizeMultiple = 0, unsigned speed = 0, unsigned resizingMode = FOLLOW_LEFT_TOP);

    void DrawFrame(QK_Graphics* g, int frame, float seconds, float measuredFrameRate) override;
    void RedrawMe(QK_Graphics* g) override;

private:
    int fSizeMultiple;
    float fStepSeconds;
    int fSide;
    rgb_color fColor;
    int fSteps = 0;  ///< How many spokes the pattern has moved on.
};
