#include "gui/widgets/qk_spinner.h"

#include <algorithm>
#include <cmath>

#include "base/math/numeric.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/widget_paint.h"

namespace {

constexpr float kFrameRate = 30;
constexpr int kSpokes = 12;
constexpr unsigned kDefaultSpeed = 2;

/// From the dimmest spoke, 0, to the brightest.
uint8_t AlphaOfRank(int rank) {
    constexpr float kDimmest = 0.18f;
    return RoundToByte(255 * (std::pow(rank / (kSpokes - 1.0f), 1.8f) * (1 - kDimmest) + kDimmest));
}

}  // namespace

QK_Spinner::QK_Spinner(unsigned sizeMultiple, unsigned speed, unsigned resizingMode)
    : QK_AnimatedWidget(kFrameRate, true, false, true, resizingMode),
      fSizeMultiple(std::max(1u, sizeMultiple)),
      fStepSeconds(1.0f / (speed == 0 ? kDefaultSpeed : speed) / kSpokes),
      fSide(fSizeMultiple * WidgetHeight()),
      fColor(QK_ColorOps::WidgetOutline) {
    SetShape(fSide, fSide);
}

void QK_Spinner::DrawFrame(QK_Graphics*, int, float seconds, float) {
    fSteps = TruncateToInt(seconds / fStepSeconds) % kSpokes;
}

void QK_Spinner::RedrawMe(QK_Graphics* g) {
    const float radius = fSide / 2.0f - 2;
    const float width = 2.0f * fSizeMultiple;
    // The round ends of a spoke stay between its inner and outer radius.
    const float inner = std::ceil(radius * 0.58f) + width / 4;
    const float outer = radius * 0.96133f - width / 4;
    const QK_Vector2 center = CenterOf(Bounds());
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        const float angle = spoke * kTwoPiF / kSpokes - kPiF / 2;
        const QK_Vector2 direction(std::cos(angle), std::sin(angle));
        PaintStroke(g, center + direction * inner, center + direction * outer, width,
                    WithAlpha(fColor, AlphaOfRank(PositiveModulo(spoke - fSteps, kSpokes))));
    }
}
