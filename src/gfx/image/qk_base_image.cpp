#include "gfx/image/qk_base_image.h"

#include <sys/mman.h>

#include <climits>
#include <cstdint>
#include <utility>

#include "gfx/image/qk_image_ops.h"

namespace {

constexpr int kRowAlignment = 4;

// Every byte offset within an image fits an int.
constexpr int64_t kMaxImageBytes = INT_MAX;

// A picture's rows each lie in a page of their own, so drawing a shape looks up as many pages as it has rows, and in
// 4 KB pages most of those lookups miss the processor's cache of them. An image of at least two huge pages starts on
// one and asks for them; the pages stay untouched zero pages until drawn on, as before.
constexpr size_t kHugePage = size_t{2} << 20;

uint8_t* HugePageStart(uint8_t* block, size_t blockBytes) {
    const auto address = reinterpret_cast<uintptr_t>(block);
    const uintptr_t start = (address + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    const uintptr_t end = (address + blockBytes) & ~uintptr_t(kHugePage - 1);
#ifdef MADV_HUGEPAGE
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);  // only advice: may be refused
#endif
    return block + (start - address);
}

}  // namespace

QK_BaseImage::QK_BaseImage(QK_BaseImage&& other) noexcept
    : fImage(std::exchange(other.fImage, {})), fStorage(std::move(other.fStorage)) {}

QK_BaseImage& QK_BaseImage::operator=(QK_BaseImage&& other) noexcept {
    fImage = std::exchange(other.fImage, {});
    fStorage = std::move(other.fStorage);
    return *this;
}

int QK_BaseImage::Initialize(int width, int height, int pixelBits) {
    if (IsValid() && width == fImage.width && height == fImage.height && pixelBits == fImage.pixelBits)
        return kResultOk;
    Free();

    const int pixelBytes = QK_image::BytesForDepth(pixelBits);
    if (width < 1 || height < 1 || pixelBytes == 0)
        return kResultBadArgument;
    const int64_t rowBytes = (int64_t{width} * pixelBytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    if (rowBytes > kMaxImageBytes / height)
        return kResultNoMemory;

    // calloc hands out large blocks as untouched zero pages, which cost nothing until they are drawn on.
    const size_t bytes = size_t(rowBytes) * size_t(height);
    const bool huge = bytes >= 2 * kHugePage;
    fStorage.reset(static_cast<uint8_t*>(std::calloc(bytes + (huge ? kHugePage : 0), 1)));
    uint8_t* bits = fStorage && huge ? HugePageStart(fStorage.get(), bytes + kHugePage) : fStorage.get();
    fImage = {bits, width, height, pixelBits, pixelBytes, static_cast<int32_t>(rowBytes)};
    return IsValid() ? kResultOk : kResultNoMemory;
}

void QK_BaseImage::Free() {
    fStorage.reset();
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
