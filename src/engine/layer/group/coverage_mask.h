#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "engine/layer/base/layer_image.h"

/// An 8-bit plane, zero when made, whose bytes the thread keeps for the next plane when it is freed, up to a size.
/// Masks are made anew for every frame: freeing a plane would let a worker's heap give the pages back to the system,
/// and the next frame's plane would fault in fresh ones.
class MaskPlane : public QK_BaseImage {
public:
    MaskPlane() = default;
    MaskPlane(MaskPlane&& other) noexcept { *this = std::move(other); }
    MaskPlane& operator=(MaskPlane&& other) noexcept;
    ~MaskPlane() override { MaskPlane::Free(); }

    int Initialize(int width, int height, int pixelBits) override;
    void Free() override;

private:
    std::vector<uint8_t> fBytes;
};

/// How far each pixel of a target lets masked layers through, from 0 to 255. Only the rectangle that layers have
/// changed is stored, so a small panel costs little in a large frame.
class CoverageMask {
public:
    CoverageMask(int width, int height, bool open);

    /// False when memory was short. Such a mask lets everything through.
    bool IsValid() const { return fValid; }
    void Close();

    // An image of another size than the mask's is centred on it.

    /// With `expand`, the image's alpha first spreads by a pixel.
    void Add(const LayerImage& image, bool expand = false);
    /// Add's work (without `expand`) left to a blend that adds the alphas as it lays the image down: makes room, and
    /// gives the part of the plane that gathers them, with where it lies in the image; nothing when none would.
    std::optional<AlphaPlane> IncludeForAdding(const LayerImage& image);
    void Subtract(const LayerImage& image);
    /// Clears those parts of the image that lie outside the mask's open rectangle.
    void Crop(LayerImage& image) const;
    /// Scales the alpha of an image in straight colour.
    void Apply(LayerImage& image) const;
    /// Apply's work left to a blend that scales the alphas as it lays the image down: crops the image, and gives the
    /// part of the plane that would scale them with where it lies in the image; nothing when they stay as they are.
    std::optional<AlphaPlane> CropForScaling(LayerImage& image) const;

private:
    QK_Point CornerIn(const LayerImage& image) const;
    QK_Rect TouchedBy(const LayerImage& image) const;
    void Include(QK_Rect pixels);
    /// The plane where the stored rectangle and the image's touched one meet, and where that lies in the image.
    std::optional<AlphaPlane> SharedPlane(const LayerImage& image) const;
    /// The plane and the image where the stored rectangle and the image's touched one meet; empty when they do not.
    std::pair<QK_image, QK_image> SharedViews(const LayerImage& image) const;

    const QK_Rect fBounds;
    uint8_t fOutside;  ///< The value of every pixel outside fArea.
    QK_Rect fArea;     ///< Of fPlane, while that is valid.
    MaskPlane fPlane;
    bool fValid = true;
};
