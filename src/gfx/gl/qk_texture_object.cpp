/*
 * Settles a texture's size once, at construction, and supplies pixels of that size, from the
 * source itself where it fits as it is and otherwise from a copy.
 */
#include "gfx/gl/qk_texture_object.h"

#include <algorithm>
#include <bit>

#include "base/math/numeric.h"
#include "gfx/image/qk_image_ops.h"

namespace {

constexpr int kLargestSide = 2048;
constexpr int kSmallestSide = 8;

/// The side of the largest square texture that takes no more than `cap` bytes.
int LargestSide(uint64_t cap) {
    int side = kLargestSide;
    // A cap of 12 MiB rules out 2048 (16 MiB) and gives 1024 (4 MiB).
    while (side > kSmallestSide && sizeof(Pixel32) * side * side > cap)
        side /= 2;
    return side;
}

}  // namespace

QK_TextureObject::QK_TextureObject(const QK_image* source, bool powerOfTwo, uint64_t cap, bool premultiplied)
    : fPremultiplied(premultiplied), fSource(source) {
    const int imageSide = std::max(source->width, source->height);
    const int side = std::min(LargestSide(cap), imageSide);
    if (powerOfTwo) {
        // A 300 x 200 image becomes 256 x 256, giving up its proportions.
        fWidth = fHeight = static_cast<int>(std::bit_floor<unsigned>(std::max(side, kSmallestSide)));
    } else {
        const double ratio = static_cast<double>(side) / imageSide;
        // A 5000 x 1 image at side 2048 has a ratio of 0.4096, so its height would round to 0
        // without the lower bound.
        fWidth = std::max(RoundToInt(source->width * ratio), 1);
        fHeight = std::max(RoundToInt(source->height * ratio), 1);
    }
    fValid = source->Is32Bit() && Pixels();
}

void QK_TextureObject::UpdatePixels() {
    if (!fCopy.IsValid())
        return;
    if (fSource->width == fWidth && fSource->height == fHeight)
        QK_ImageOps::Blit(fSource, fCopy);
    else
        QK_ImageOps::StretchBlit(fSource, fCopy, 0, 0, fWidth, fHeight, true);
    // The blit has just rewritten the copy from the source, so the alphas are applied once,
    // however often it is refreshed.
    if (fPremultiplied)
        QK_ImageOps::PremultiplyAlpha(fCopy);
}

const QK_image* QK_TextureObject::Pixels() {
    if (fCopy.IsValid())
        return fCopy;
    // OpenGL takes rows from the top down only.
    if (fSource->width == fWidth && fSource->height == fHeight && fSource->rowBytes > 0 && !fPremultiplied)
        return fSource;
    if (fCopy.Initialize(fWidth, fHeight, 32) != kResultOk)
        return nullptr;
    UpdatePixels();
    return fCopy;
}
