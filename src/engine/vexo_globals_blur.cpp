// Between the blur unit of old documents and the present one.

#include <iterator>

#include "base/math/qk_math.h"
#include "engine/vexo_globals.h"

namespace {

/// The frame height at which the factors were measured.
constexpr float kReferenceHeight = 486;

/// An old radius in pixels, and what it is multiplied by. Beyond the last the factor stays the same.
struct Breakpoint {
    float radius;
    float factor;
};
constexpr Breakpoint kBreakpoints[] = {{0, 1},      {4, 0.2f},    {8, 0.25f},  {16, 0.25f},
                                       {64, 0.25f}, {128, 0.25f}, {256, 0.25f}};

float FactorFor(float blur, bool isNewUnit) {
    const auto place = [isNewUnit](const Breakpoint& point) { return point.radius * (isNewUnit ? point.factor : 1); };
    const float radius = kReferenceHeight * blur;
    for (size_t i = 1; i < std::size(kBreakpoints); ++i) {
        const Breakpoint& below = kBreakpoints[i - 1];
        const Breakpoint& above = kBreakpoints[i];
        if (place(above) > radius)
            return QK_Math::Lerp((radius - place(below)) / (place(above) - place(below)), below.factor, above.factor);
    }
    return std::rbegin(kBreakpoints)->factor;
}

}  // namespace

float VexoGlobals::ConvertOldBlurToNew(float blur) {
    return blur * FactorFor(blur, false);
}

float VexoGlobals::ConvertNewBlurToOld(float blur) {
    return blur / FactorFor(blur, true);
}
