#pragma once

#include <vector>

#include "gfx/image/qk_base_image.h"

/// An image with smoothed copies of half its size, a quarter, and so on, for drawing it small.
class QK_MipMap {
public:
    /// Copies a 32-bit image and builds the levels. When memory runs out there are fewer levels, or none.
    void Initialize(const QK_image* source);
    void Free() { fLevels.clear(); }
    bool IsValid() const { return !fLevels.empty(); }
    int CountLevels() const { return static_cast<int>(fLevels.size()); }

    /// Of the full image; 0 when there is none.
    int Width() const { return IsValid() ? fLevels.front().Width() : 0; }
    int Height() const { return IsValid() ? fLevels.front().Height() : 0; }

    /// The smallest level that is larger than the drawing both ways, else the full image; null when there is none.
    const QK_image* Image(int width, int height) const;
    const QK_image* FullImage() const { return IsValid() ? fLevels.front().Image() : nullptr; }

private:
    std::vector<QK_BaseImage> fLevels;
};
