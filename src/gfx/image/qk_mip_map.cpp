#include "gfx/image/qk_mip_map.h"

#include "gfx/image/qk_image_ops.h"

namespace {

constexpr int kSmallestHalvedSide = 5;
constexpr float kSmoothingSigma = 0.75f;

/// Blurs against black, so that the colour of transparent pixels cannot leak, and then halves.
QK_BaseImage Halved(const QK_BaseImage& image) {
    QK_BaseImage smoothed(image.Width(), image.Height());
    if (!smoothed.IsValid())
        return {};
    QK_ImageOps::BlitAlpha(image, smoothed, 0, 0, true);
    QK_ImageOps::BlurFloat(smoothed, kSmoothingSigma);
    QK_ImageOps::PrepForBlackAlpha(smoothed);

    QK_BaseImage half(image.Width() / 2, image.Height() / 2);
    QK_ImageOps::StretchBlit(smoothed, half, 0, 0, half.Width(), half.Height(), true);
    return half;
}

}  // namespace

void QK_MipMap::Initialize(const QK_image* source) {
    // The source may be one of the present levels, so it is copied before they go.
    QK_BaseImage level;
    if (source && source->Is32Bit())
        level.CopyFrom(source);
    Free();

    while (level.IsValid()) {
        const QK_BaseImage& last = fLevels.emplace_back(std::move(level));
        if (last.Width() < kSmallestHalvedSide || last.Height() < kSmallestHalvedSide)
            break;
        level = Halved(last);
    }
}

const QK_image* QK_MipMap::Image(int width, int height) const {
    for (int level = CountLevels() - 1; level > 0; --level) {
        if (fLevels[level].Width() > width && fLevels[level].Height() > height)
            return fLevels[level];
    }
    return FullImage();
}
