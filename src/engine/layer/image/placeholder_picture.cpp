#include "engine/layer/image/placeholder_picture.h"

#include <algorithm>

#include "engine/engine_host.h"
#include "gfx/image/qk_base_image.h"

namespace {

QK_BaseImage CrossedCard(rgb_color ink) {
    constexpr int kSide = 128;
    constexpr int kLineWidth = 4;
    constexpr rgb_color kPaper = {224, 224, 224, 255};

    QK_BaseImage card(kSide, kSide);
    for (int y = 0; y < card.Height(); ++y) {
        for (int x = 0; x < kSide; ++x) {
            const int mirroredX = kSide - 1 - x;
            // The distance to the nearest of the four sides and two diagonals. Pixel (10, 12) is 2
            // from a diagonal and gets ink; (64, 20) is 20 from the top side and stays paper.
            const int fromLine = std::min({x, y, mirroredX, kSide - 1 - y, std::abs(x - y), std::abs(mirroredX - y)});
            card.Row32(y)[x] = Pixel32::FromColor(fromLine < kLineWidth ? ink : kPaper);
        }
    }
    return card;
}

}  // namespace

const QK_image* PlaceholderPicture(bool fileExists) {
    const QK_BaseImage* resource = EngineHost::Current().ResourceImage(fileExists ? "unreadable_img" : "missing_img");
    if (resource && resource->IsValid())
        return resource->Image();
    static const QK_BaseImage missing = CrossedCard({128, 128, 128, 255});
    static const QK_BaseImage unreadable = CrossedCard({200, 48, 48, 255});
    return (fileExists ? unreadable : missing).Image();
}
