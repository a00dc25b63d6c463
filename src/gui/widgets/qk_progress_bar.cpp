/*
 * Draws a bar whose filled part follows fValue while the background pulses between two colours.
 * DrawFrame paints nothing itself: it only picks the background colour that RedrawMe uses.
 */
#include "gui/widgets/qk_progress_bar.h"

#include <algorithm>
#include <cmath>

#include "base/math/numeric.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/widget_paint.h"

namespace {

constexpr float kFrameRate = 30;
constexpr float kPulseSeconds = 2;

}  // namespace

QK_ProgressBar::QK_ProgressBar(int width, unsigned resizingMode)
    : QK_AnimatedWidget(kFrameRate, true, false, true, resizingMode), fEmptyColor(QK_ColorOps::ProgressBackground1) {
    SetShape(width, WidgetHeight());
}

void QK_ProgressBar::DrawFrame(QK_Graphics*, int, float seconds, float) {
    // A triangle wave between 1 and 0 with a period of two seconds: 0 s gives 1, 0.5 s gives 0.5,
    // 1 s gives 0, and 2 s is back at 1 without a jump.
    const float wave = std::abs(2 * std::fmod(seconds / kPulseSeconds, 1.0f) - 1);
    fEmptyColor = QK_ColorOps::BlendColors(wave, QK_ColorOps::ProgressBackground1, QK_ColorOps::ProgressBackground2);
}

void QK_ProgressBar::RedrawMe(QK_Graphics* g) {
    const int radius = TinyCornerRadius();
    PaintRect(g, Inset(Bounds(), 1, 0), fEmptyColor, radius);
    if (fValue > 0) {
        QK_Rect done = Bounds();
        // Values above 1 fill the bar and no more; zero and negative ones skip this block.
        done.right = RoundToInt(std::min(fValue, 1.0f) * done.right);
        g->SetClipRect(Inset(Bounds(), 2, 0));
        PaintGradient(g, done, QK_ColorOps::ProgressGradient1, QK_ColorOps::ProgressGradient2, radius);
        PaintRing(g, done, radius, true);
        // The outer ring and the label need the full width again.
        g->ClearClipRect();
    }
    PaintRing(g, Bounds(), radius, true);
    // A label too long for the bar keeps its start in view.
    if (!fLabel.IsEmpty()) {
        const QK_Rect room = Inset(Bounds(), 4, 0);
        PaintText(g, fLabel, room, StartInView(*Font(), fLabel, room.Width(), kTextCenter), QK_ColorOps::Text);
    }
}
