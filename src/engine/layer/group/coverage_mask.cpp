#include "engine/layer/group/coverage_mask.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "engine/layer/base/layer_image.h"
#include "gfx/image/alpha_rows.h"
#include "gfx/image/qk_image_ops.h"

namespace {

constexpr uint8_t kOpen = 255;

/// Storage of freed planes, the most recently freed last. One is enough for the masks of a frame, which follow each
/// other; more would only sit in memory.
thread_local std::vector<std::vector<uint8_t>> gSparePlanes;
constexpr size_t kMostSparePlanes = 1;
/// Larger planes are kept by nobody, as a spare as large as a 4K panel would only raise the job's peak. A worker of
/// four maps blocks from 1 MB from the system and gives them back whole when they are freed, so a plane over a whole
/// 720p frame and its margin (1.2 MB), made again for every frame, would otherwise fault in fresh pages each time.
constexpr size_t kLargestSparePlane = size_t{2} << 20;

/// The smallest spare that holds `bytes`, else the largest, which then grows.
std::vector<uint8_t> TakeSpareBytes(size_t bytes) {
    auto chosen = gSparePlanes.end();
    for (auto spare = gSparePlanes.begin(); spare != gSparePlanes.end(); ++spare) {
        const bool holds = spare->capacity() >= bytes;
        const bool better = chosen == gSparePlanes.end() ||
                            (holds ? chosen->capacity() < bytes || spare->capacity() < chosen->capacity()
                                   : chosen->capacity() < bytes && spare->capacity() > chosen->capacity());
        if (better)
            chosen = spare;
    }
    if (chosen == gSparePlanes.end())
        return {};
    std::vector<uint8_t> taken = std::move(*chosen);
    gSparePlanes.erase(chosen);
    return taken;
}

/// Gives each pixel of `to` the greatest alpha of the 3 × 3 pixels around it in `from`.
void SpreadAlpha(const LayerImage& from, LayerImage& to) {
    QK_Rect reach = *from.Touched();
    reach.InsetBy(-1, -1);
    to.Touch(reach);
    const QK_image source = from.View(*to.Touched());
    const QK_image spread = to.TouchedView();
    const int last = source.width - 1;
    for (int y = 0; y < source.height; ++y) {
        const Pixel32* above = source.Row32(std::max(y - 1, 0));
        const Pixel32* level = source.Row32(y);
        const Pixel32* below = source.Row32(std::min(y + 1, source.height - 1));
        const auto column = [=](int x) { return std::max({above[x].a, level[x].a, below[x].a}); };
        for (int x = 0; x <= last; ++x)
            spread.Row32(y)[x].a = std::max({column(std::max(x - 1, 0)), column(x), column(std::min(x + 1, last))});
    }
}

}  // namespace

MaskPlane& MaskPlane::operator=(MaskPlane&& other) noexcept {
    if (this != &other) {
        Free();
        fBytes = std::move(other.fBytes);
        fImage = std::exchange(other.fImage, {});
    }
    return *this;
}

int MaskPlane::Initialize(int width, int height, int pixelBits) {
    Free();
    QK_image layout;
    if (const int result = QK_BaseImage::Layout(width, height, pixelBits, layout); result != kResultOk)
        return result;
    const size_t bytes = size_t(layout.rowBytes) * size_t(height);
    fBytes = TakeSpareBytes(bytes);
    try {
        fBytes.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        fBytes = {};
        return kResultNoMemory;
    }
    fImage = layout;
    fImage.bits = fBytes.data();
    return kResultOk;
}

void MaskPlane::Free() {
    if (!IsValid())
        return;
    fImage = {};
    if (fBytes.capacity() > kLargestSparePlane) {
        fBytes = {};
        return;
    }
    if (gSparePlanes.size() == kMostSparePlanes)
        gSparePlanes.erase(gSparePlanes.begin());
    gSparePlanes.push_back(std::move(fBytes));
}

CoverageMask::CoverageMask(int width, int height, bool open)
    : fBounds(0, 0, width - 1, height - 1), fOutside(open ? kOpen : 0) {}

void CoverageMask::Close() {
    fOutside = 0;
    fPlane.Free();
}

/// Where the mask's top left corner lies in the image.
QK_Point CoverageMask::CornerIn(const LayerImage& image) const {
    return {(image.Width() - fBounds.Width()) / 2, (image.Height() - fBounds.Height()) / 2};
}

/// In the mask's coordinates; not normal when there is nothing.
QK_Rect CoverageMask::TouchedBy(const LayerImage& image) const {
    if (!image.Touched())
        return {0, 0, -1, -1};
    QK_Rect pixels = *image.Touched();
    pixels.OffsetBy(-CornerIn(image).x, -CornerIn(image).y);
    return pixels.Intersection(fBounds);
}

void CoverageMask::Include(QK_Rect pixels) {
    if (!pixels.IsNormal() || (fPlane.IsValid() && fArea.Intersection(pixels) == pixels))
        return;
    if (fPlane.IsValid())
        pixels.Accumulate(fArea);
    MaskPlane plane;
    fValid = fValid && plane.Initialize(pixels.Width(), pixels.Height(), 8) == kResultOk;
    if (plane.IsValid() && fOutside != 0)
        std::memset(plane.Bits(), fOutside, size_t(plane.RowBytes()) * plane.Height());
    QK_ImageOps::Blit(fPlane, plane, fArea.left - pixels.left, fArea.top - pixels.top);
    fPlane = std::move(plane);
    fArea = pixels;
}

std::optional<AlphaPlane> CoverageMask::SharedPlane(const LayerImage& image) const {
    QK_Rect inPlane = TouchedBy(image).Intersection(fArea);
    if (!fPlane.IsValid() || !inPlane.IsNormal())
        return std::nullopt;
    QK_Rect inImage = inPlane;
    inImage.OffsetBy(CornerIn(image).x, CornerIn(image).y);
    inPlane.OffsetBy(-fArea.left, -fArea.top);
    return AlphaPlane{fPlane.View(inPlane), inImage};
}

std::pair<QK_image, QK_image> CoverageMask::SharedViews(const LayerImage& image) const {
    const std::optional<AlphaPlane> shared = SharedPlane(image);
    if (!shared)
        return {};
    return {shared->fPlane, image.View(shared->fAt)};
}

void CoverageMask::Add(const LayerImage& image, bool expand) {
    if (expand && image.Touched()) {
        if (LayerImage spread(image.Width(), image.Height()); spread.IsValid()) {
            SpreadAlpha(image, spread);
            return Add(spread);
        }
    }
    if (const std::optional<AlphaPlane> gathering = IncludeForAdding(image))
        AddAlphasToPlane(image.View(gathering->fAt), gathering->fPlane);
}

std::optional<AlphaPlane> CoverageMask::IncludeForAdding(const LayerImage& image) {
    if (fOutside != kOpen)
        Include(TouchedBy(image));
    std::optional<AlphaPlane> shared = SharedPlane(image);
    if (shared)
        shared->fGathers = true;
    return shared;
}

void CoverageMask::Subtract(const LayerImage& image) {
    if (fOutside != 0)
        Include(TouchedBy(image));
    const auto [plane, pixels] = SharedViews(image);
    SubtractAlphasFromPlane(pixels, plane);
}

void CoverageMask::Crop(LayerImage& image) const {
    if (!fValid || fOutside == kOpen)
        return;
    if (!fPlane.IsValid())
        return image.ClearTouched();
    QK_Rect open = fArea;
    open.OffsetBy(CornerIn(image).x, CornerIn(image).y);
    image.CropTo(open);
}

std::optional<AlphaPlane> CoverageMask::CropForScaling(LayerImage& image) const {
    if (!fValid)
        return std::nullopt;
    Crop(image);
    return SharedPlane(image);
}

void CoverageMask::Apply(LayerImage& image) const {
    if (!fValid)
        return;
    Crop(image);
    const auto [plane, pixels] = SharedViews(image);
    QK_ImageOps::BlitAlphaScale(&plane, &pixels, 0, 0);
}
