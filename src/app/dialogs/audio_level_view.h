#pragma once

#include "gui/widgets/qk_base_widget.h"

/// A level meter: the peak and, over it, the RMS level of a sound, on a logarithmic scale. Red while recording.
class AudioLevelView : public QK_BaseWidget {
public:
    explicit AudioLevelView(int width);

    void SetLevels(float rms, float peak, bool recording);
    void RedrawMe(QK_Graphics* g) override;

    /// The right edge of a bar for a level, between the left and right edges, inclusive.
    static int BarRight(int left, int right, float level);

private:
    float fRMS = 0;
    float fPeak = 0;
    bool fRecording = false;
};
