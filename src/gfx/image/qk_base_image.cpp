/*
 * Allocates, describes, copies and frees the pixels of an image that owns them. Layout works out
 * the row size and rejects what cannot be held, PageMemory supplies the bytes, and fImage
 * describes them with its bits pointing into fStorage. Those two must change together, and null
 * bits are what marks an image as empty.
 */
#include "gfx/image/qk_base_image.h"

#include <climits>
#include <utility>

#include "gfx/image/qk_image_ops.h"

namespace {

constexpr int kRowAlignment = 4;

// Every byte offset within an image fits an int.
constexpr int64_t kMaxImageBytes = INT_MAX;

}  // namespace

QK_BaseImage::QK_BaseImage(QK_BaseImage&& other) noexcept
    : fImage(std::exchange(other.fImage, {})), fStorage(std::move(other.fStorage)) {}

QK_BaseImage& QK_BaseImage::operator=(QK_BaseImage&& other) noexcept {
    // Without emptying the other descriptor, its bits would still point at pixels that this image
    // now owns and may free.
    fImage = std::exchange(other.fImage, {});
    fStorage = std::move(other.fStorage);
    return *this;
}

int QK_BaseImage::Initialize(int width, int height, int pixelBits) {
    if (IsValid() && width == fImage.width && height == fImage.height && pixelBits == fImage.pixelBits)
        return kResultOk;
    // The old pixels go before new ones are requested, so the two blocks are not held at once and
    // any failure below leaves the image empty.
    Free();

    QK_image layout;
    if (const int result = Layout(width, height, pixelBits, layout); result != kResultOk)
        return result;

    // Large blocks come as untouched zero pages, which cost nothing until they are drawn on.
    fStorage = PageMemory(size_t(height) * size_t(layout.rowBytes));
    fImage = layout;
    fImage.bits = fStorage.Bytes();
    return IsValid() ? kResultOk : kResultNoMemory;
}

int QK_BaseImage::Layout(int width, int height, int pixelBits, QK_image& layout) {
    const int pixelBytes = QK_image::BytesForDepth(pixelBits);
    if (width < 1 || height < 1 || pixelBytes == 0)
        return kResultBadArgument;
    // Rounds the row up to a multiple of four bytes: 3 pixels of 2 bytes need 6 and get 8.
    const int64_t rowBytes = (int64_t{width} * pixelBytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    // Dividing the limit cannot overflow, as multiplying by height could. It also ensures that
    // rowBytes fits the cast below.
    if (rowBytes > kMaxImageBytes / height)
        return kResultNoMemory;
    layout = {nullptr, width, height, pixelBits, pixelBytes, static_cast<int32_t>(rowBytes)};
    return kResultOk;
}

std::pair<QK_BaseImage, QK_BaseImage> QK_BaseImage::Pair(int width, int height, int pixelBits) {
    std::pair<QK_BaseImage, QK_BaseImage> pair;
    QK_image layout;
    if (Layout(width, height, pixelBits, layout) != kResultOk)
        return pair;
    auto [first, second] = PageMemory::Pair(size_t(height) * size_t(layout.rowBytes));
    for (auto [image, storage] : {std::pair{&pair.first, &first}, std::pair{&pair.second, &second}}) {
        // A half without memory keeps its default descriptor and so stays empty.
        if (!storage->Bytes())
            continue;
        image->fStorage = std::move(*storage);
        image->fImage = layout;
        image->fImage.bits = image->fStorage.Bytes();
    }
    return pair;
}

void QK_BaseImage::Free() {
    fStorage.Free();
    // Width, height and depth keep their old values, so they mean nothing unless IsValid is true.
    fImage.bits = nullptr;
}

int QK_BaseImage::CopyFrom(const QK_image* source) {
    if (!source || !source->IsValid()) {
        Free();
        return kResultEmptyImage;
    }
    const int result = Initialize(source->width, source->height, source->pixelBits);
    QK_ImageOps::Blit(source, &fImage);
    return result;
}

// The descriptor is copied even when the image is empty, so the caller then gets null bits along
// with the error.
int QK_BaseImage::FillImage(QK_image* out) const {
    *out = fImage;
    return IsValid() ? kResultOk : kResultEmptyImage;
}

int QK_BaseImage::FillImage(QK_image* out, QK_Rect rect) const {
    return IsValid() ? QK_ImageOps::FillImage(&fImage, rect, out) : FillImage(out);
}

void QK_BaseImage::Clear(const rgb_color& color) {
    QK_ImageOps::Clear(&fImage, color);
}
