#include "gui/window/dual_image.h"

#include <vector>

namespace {

/// Never destroyed, so that static images can leave it at any time.
std::vector<const DualImage*>& AllImages() {
    static auto* const images = new std::vector<const DualImage*>;
    return *images;
}

}  // namespace

DualImage::DualImage() {
    AllImages().push_back(this);
}

DualImage::~DualImage() {
    std::erase(AllImages(), this);
}

const QK_image* DualImage::TwinOf(const QK_image* image) {
    for (const DualImage* dual : AllImages()) {
        // A view of the top left corner has the same first pixel, but not the size.
        const QK_BaseImage& twin = dual->fTwin;
        if (dual->Bits() == image->bits && twin.Width() == 2 * image->width && twin.Height() == 2 * image->height)
            return twin;
    }
    return nullptr;
}
