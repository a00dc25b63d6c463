/*
 * Works on finished frames in place and keeps no state between calls: one step merges two stereo
 * views into the right one's image, the other rewrites colours and leaves alpha alone.
 */
#include "engine/render/frame_finishing.h"

#include "engine/document/vexo_doc.h"
#include "gfx/image/alpha_math.h"
#include "gfx/image/qk_base_image.h"
#include "gfx/image/qk_image_ops.h"

namespace {

// Green and blue stay those of the right view. The loops run over its size, so `left` must be at
// least as large.
void CombineAsAnaglyph(const QK_BaseImage& left, QK_BaseImage& right) {
    for (int y = 0; y < right.Height(); ++y) {
        for (int x = 0; x < right.Width(); ++x) {
            right.Row32(y)[x].a = 255;
            right.Row32(y)[x].r = left.Row32(y)[x].r;
        }
    }
}

}  // namespace

void CombineStereoViews(QK_BaseImage& left, QK_BaseImage& right, int mode, rgb_color background, bool transparent) {
    if (mode == kStereoModeAnaglyph)
        return CombineAsAnaglyph(left, right);
    // `right` is also the target, so its view is copied before the clearing; with another mode or
    // a failed copy it stays as it was.
    QK_BaseImage rightView;
    if ((mode != kStereoModeSideBySide && mode != kStereoModeCrossed) || rightView.CopyFrom(right) != 0)
        return;

    right.Clear(background);
    // At an odd width the right half gets the spare column: 5 splits into 2 and 3.
    const int half = right.Width() / 2;
    const auto place = [&](const QK_BaseImage& view, bool onTheLeft) {
        const int x = onTheLeft ? 0 : half;
        const int width = onTheLeft ? half : right.Width() - half;
        if (transparent) {
            QK_ImageOps::PrepForBlackAlpha(view);
            QK_ImageOps::StretchBlitAlpha(view, right, x, 0, width, right.Height(), true, true);
        } else {  // The view has the background in it already.
            QK_ImageOps::SetAlpha(view, 255);
            QK_ImageOps::StretchBlit(view, right, x, 0, width, right.Height(), true);
        }
    };
    place(left, mode == kStereoModeSideBySide);
    place(rightView, mode == kStereoModeCrossed);
}

void LimitToStudioRange(QK_BaseImage& image) {
    // 0 becomes 16 and 255 becomes 235, so a second pass would narrow the range again.
    const auto limit = [](uint8_t value) { return uint8_t(MulAlpha(219, value) + 16); };
    for (int y = 0; y < image.Height(); ++y) {
        for (Pixel32 *pixel = image.Row32(y), *end = pixel + image.Width(); pixel != end; ++pixel)
            *pixel = {pixel->a, limit(pixel->r), limit(pixel->g), limit(pixel->b)};
    }
}
