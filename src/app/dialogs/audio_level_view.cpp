/*
 * Draws a level meter on a logarithmic scale. SetLevels only stores the values, so the caller must
 * ask for the redraw; RedrawMe then uses BarRight to turn each level into a pixel edge.
 */
#include "app/dialogs/audio_level_view.h"

#include <algorithm>
#include <cmath>

#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_static_text.h"

namespace {

/// The scale: a level of 1 fills the width, and each tenth of it takes three quarters of the width away.
constexpr float kWidthPerDecade = 0.75f;

}  // namespace

AudioLevelView::AudioLevelView(int width) : QK_BaseWidget(false) {
    SetShape(width, QK_StaticText::WidgetHeight());
}

void AudioLevelView::SetLevels(float rms, float peak, bool recording) {
    fRMS = rms;
    fPeak = peak;
    fRecording = recording;
}

int AudioLevelView::BarRight(int left, int right, float level) {
    // The negated test also catches NaN, along with zero and negative levels, whose logarithm is
    // not finite.
    if (!(level > 0))
        return left;
    // With left 0 and right 200, a level of 0.1 gives -150 and so the edge 50. Levels below about
    // 0.046 would pass the left edge and are clamped to it.
    const double offset = std::round(double(right - left) * kWidthPerDecade * std::log10(level));
    return int(std::clamp<double>(right + offset, left, right));
}

void AudioLevelView::RedrawMe(QK_Graphics* g) {
    const QK_Rect bounds = Bounds();
    const int left = bounds.left;
    const int right = bounds.right;
    g->SetColor(QK_ColorOps::WidgetFill);
    g->FillRect(bounds);
    const auto bar = [&](float level, rgb_color color) {
        QK_Rect filled = bounds;
        filled.right = BarRight(left, right, level);
        g->SetColor(color);
        g->FillRect(filled);
    };
    bar(fPeak, fRecording ? rgb_color{192, 64, 64, 255} : rgb_color{64, 192, 64, 255});
    // Painted after the peak bar, which starts at the same left edge and would otherwise cover it.
    bar(fRMS, fRecording ? rgb_color{255, 64, 64, 255} : rgb_color{64, 255, 64, 255});
    g->SetColor(QK_ColorOps::WidgetOutline);
    g->FrameRect(bounds);
}
