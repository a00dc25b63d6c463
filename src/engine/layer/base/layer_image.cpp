#include "engine/layer/base/layer_image.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "base/result_codes.h"
#include "gfx/image/qk_image_ops.h"

namespace {

/// Enough for effects on a layer inside a panel inside a page in transition.
constexpr size_t kMostSpareImages = 8;

thread_local std::vector<QK_BaseImage> gSpareImages;  // All transparent; the most recently used comes last.
thread_local std::vector<LayerImage*> gLiveImages;

}  // namespace

std::array<QK_Rect, 4> MarginsAround(const QK_Rect& all, const QK_Rect& inner) {
    return {{{all.left, all.top, all.right, inner.top - 1},
             {all.left, inner.top, inner.left - 1, inner.bottom},
             {inner.right + 1, inner.top, all.right, inner.bottom},
             {all.left, inner.bottom + 1, all.right, all.bottom}}};
}

QK_BaseImage TakeZeroImage(std::vector<QK_BaseImage>& pool, int width, int height, int pixelBits) {
    for (auto spare = pool.end(); spare != pool.begin();) {
        --spare;
        if (spare->Width() == width && spare->Height() == height && spare->PixelBits() == pixelBits) {
            QK_BaseImage image = std::move(*spare);
            pool.erase(spare);
            return image;
        }
    }
    // Where two images can share the huge page between them, the second waits in the pool for the next image of the
    // size: a frame often has two of the canvas's size at once, a layer's and its group's.
    auto [image, twin] = QK_BaseImage::Pair(width, height, pixelBits);
    if (twin.IsValid())
        pool.push_back(std::move(twin));
    return std::move(image);
}

int LayerImage::Initialize(int width, int height, int pixelBits) {
    Free();
    if (pixelBits != 32 || width <= 0 || height <= 0)
        return kResultBadArgument;
    fPixels = TakeZeroImage(gSpareImages, width, height, 32);
    if (!fPixels.IsValid())
        return kResultNoMemory;
    fImage = *fPixels.Image();
    gLiveImages.push_back(this);
    return kResultOk;
}

void LayerImage::Free() {
    if (!IsValid())
        return;
    ClearTouched();
    fImage = {};
    std::erase(gLiveImages, this);
    // A twin that the pool was given may have filled it already.
    while (gSpareImages.size() >= kMostSpareImages)
        gSpareImages.erase(gSpareImages.begin());
    gSpareImages.push_back(std::move(fPixels));
}

void LayerImage::ClearTouched() {
    const QK_image touched = TouchedView();
    QK_ImageOps::Clear(&touched, rgb_color{});
    fTouched.reset();
}

void LayerImage::CropTo(const QK_Rect& kept) {
    if (!fTouched || !fTouched->Intersection(kept).IsNormal())
        return ClearTouched();
    const QK_Rect inner = fTouched->Intersection(kept);
    for (const QK_Rect& margin : MarginsAround(*fTouched, inner)) {
        const QK_image view = View(margin);
        QK_ImageOps::Clear(&view, rgb_color{});
    }
    fTouched = inner;
}

void LayerImage::Touch(QK_Rect pixels) {
    if (!IsValid() || pixels.right < pixels.left || pixels.bottom < pixels.top || !fImage.Bounds().Clip(pixels))
        return;
    if (fTouched)
        fTouched->Accumulate(pixels);
    else
        fTouched = pixels;
}

void LayerImage::Touch(const QK_image* image, QK_Rect pixels) {
    if (!image->IsValid() || pixels.right < pixels.left || pixels.bottom < pixels.top || !image->Bounds().Clip(pixels))
        return;
    for (LayerImage* owner : gLiveImages) {
        if (std::less<>()(image->bits, owner->Bits()) || !std::less<>()(image->bits, owner->RowPtr(owner->Height())))
            continue;
        const ptrdiff_t offset = image->bits - owner->Bits();
        pixels.OffsetBy(int(offset % owner->RowBytes()) / owner->PixelBytes(), int(offset / owner->RowBytes()));
        return owner->Touch(pixels);
    }
}

std::optional<QK_Rect> LayerImage::VisibleBounds() const {
    const QK_image touched = TouchedView();
    QK_Rect bounds;
    if (!touched.IsValid() || !QK_ImageOps::HasNonZeroAlpha(&touched, &bounds))
        return std::nullopt;
    bounds.OffsetBy(fTouched->left, fTouched->top);
    return bounds;
}

void LayerImage::TrimPool() {
    gSpareImages.clear();
}
