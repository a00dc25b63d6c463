#pragma once

#include <array>
#include <optional>
#include <vector>

#include "gfx/image/qk_base_image.h"

/// A 32-bit offscreen image whose cost follows its content. It comes transparent from a pool that belongs to the
/// thread, keeps track of the rectangle that is drawn on, and clears only that when it goes back.
///
/// Whoever writes pixels must say where, with `Touch`. One thread makes, uses and frees an image.
class LayerImage : public QK_BaseImage {
public:
    LayerImage() = default;
    LayerImage(int width, int height) { LayerImage::Initialize(width, height, 32); }
    LayerImage(const LayerImage&) = delete;
    LayerImage& operator=(const LayerImage&) = delete;
    ~LayerImage() override { LayerImage::Free(); }

    /// Always leaves the image transparent.
    int Initialize(int width, int height, int pixelBits) override;
    void Free() override;
    void ClearTouched();
    /// For code that has set every touched byte to 0 itself.
    void ForgetTouched() { fTouched.reset(); }
    /// Clears all that lies outside the rectangle.
    void CropTo(const QK_Rect& kept);

    /// The rectangle may reach outside the image.
    void Touch(QK_Rect pixels);
    void TouchAll() { Touch(fImage.Bounds()); }

    /// For code that has only a descriptor: when `image` is a layer image of this thread, or a view of one, the
    /// rectangle (in `image`'s coordinates) is touched. Any other image needs no record.
    static void Touch(const QK_image* image, QK_Rect pixels);
    static void TouchAll(const QK_image* image) { Touch(image, image->Bounds()); }

    /// Outside it, every byte is 0.
    const std::optional<QK_Rect>& Touched() const { return fTouched; }
    /// Not valid when nothing was touched.
    QK_image TouchedView() const { return fTouched ? View(*fTouched) : QK_image{}; }
    /// The bounds of the pixels whose alpha is not 0.
    std::optional<QK_Rect> VisibleBounds() const;

    /// Frees the images that this thread has in its pool. A thread that ends does so by itself.
    static void TrimPool();

private:
    QK_BaseImage fPixels;
    std::optional<QK_Rect> fTouched;
};

/// Coverage that a layer image meets as it is blended: `fPlane`, 8 bits a pixel, lies over the rectangle `fAt` of the
/// image, which is its size. It scales the image's alphas there, or, when it gathers, each of its bytes is raised by
/// the alpha at its place, up to 255.
struct AlphaPlane {
    QK_image fPlane;
    QK_Rect fAt;
    bool fGathers = false;
};

/// The parts of `all` outside `inner`, which lies inside it: above, left, right and below. Those not normal are empty.
std::array<QK_Rect, 4> MarginsAround(const QK_Rect& all, const QK_Rect& inner);

/// For pools of images whose bytes are all 0: takes one of that size and depth from `pool`, the most recently added
/// first, or makes a new one; where a second of the size can share its mapping (`QK_BaseImage::Pair`), that one is
/// added to the pool.
QK_BaseImage TakeZeroImage(std::vector<QK_BaseImage>& pool, int width, int height, int pixelBits);
