#include "engine/style/effects/ss_halo.h"

#include <algorithm>

#include "engine/style/effects/effect_support.h"
#include "gfx/image/qk_image_ops.h"

namespace {

using enum EffectField::Control;
using enum EffectField::Storage;

// clang-format off
constexpr EffectField kFields[] = {
    {Member<&SS_Halo::fInsetRadius>, "/Dialogs/Styles/Halo/InsetRadius=Inset radius", kWholePixels, 1, 30, kOnceUnkeyed},
    {Member<&SS_Halo::fBlurRadius>, "/Dialogs/Styles/Halo/BlurRadius=Blur radius", kPixels, 0, 256,
     kOnceUnkeyed | kBlurUnit},
    {.fValue = Member<&SS_Halo::fColor>, .fLabel = "/Dialogs/Styles/Halo/HaloColor=Halo color", .fStorage = kOnceUnkeyed},
    {Member<&SS_Halo::fHaloOnly>, "/Dialogs/Styles/Halo/HaloOnly=Halo only"},
};
// clang-format on

/// Replaces each value by the least of `count` that lie `stride` apart, starting with itself. The run that a value
/// stands for doubles with each pass.
void TakeLeastOfRuns(std::vector<uint8_t>& values, size_t stride, int count) {
    for (int covered = 1; covered < count;) {
        const int step = std::min(covered, count - covered);
        const size_t distance = stride * step;
        for (size_t i = 0; i + distance < values.size(); ++i)
            values[i] = std::min(values[i], values[i + distance]);
        covered += step;
    }
}

/// Gives `rim` the alpha that is left when the shape, worn away by a square of this radius, is taken from a full one.
void MakeRim(const QK_image& shape, const QK_image& rim, int radius) {
    QK_ImageOps::SetAlpha(&rim, 255);
    if (radius > (std::min(shape.width, shape.height) - 1) / 2)
        return;

    std::vector<uint8_t> least;
    least.reserve(size_t(shape.width) * shape.height);
    ForEachPixel(&shape, [&](const Pixel32& pixel) { least.push_back(pixel.a); });
    TakeLeastOfRuns(least, 1, 2 * radius + 1);
    TakeLeastOfRuns(least, shape.width, 2 * radius + 1);

    for (int y = radius; y + radius < shape.height; ++y) {
        const uint8_t* squares = &least[size_t(y - radius) * shape.width];
        Pixel32* row = rim.Row32(y);
        for (int x = radius; x + radius < shape.width; ++x)
            row[x].a = 255 - squares[x - radius];
    }
}

}  // namespace

EffectDescription SS_Halo::Description() const {
    return {"/Dialogs/Styles/Halo/Title=Halo", kFields};
}

void SS_Halo::Process2(XGraphics* g, const QK_image*, QK_Rect rect, QK_BBox, const QK_image* scratch, VexoDoc* doc,
                       MeshLayer* layer, float scale, M_Shape*, bool) {
    FollowLayer(layer);
    const auto window = ShapeWindow::At(g, scratch, rect);
    if (!window)
        return;
    MakeRim(window->fShape, window->fScratch, std::max(0, RoundToInt(EffectPixels(fInsetRadius.value, doc, scale))));
    PaintCoverage(&window->fScratch, fColor.value);
    SoftenAlpha(&window->fScratch, EffectPixels(fBlurRadius.value, doc, scale), false);
    window->Composite(true, fHaloOnly);
}
