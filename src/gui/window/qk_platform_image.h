#pragma once

#include "gfx/image/qk_base_image.h"

class QK_DC;

/// While this is set, what is refreshed reaches the screen at once, so that progress shows during long work.
inline bool QK_ForceImmediateRedraw = false;

/// A 32-bit image that can be drawn into a window or put on the clipboard.
class QK_PlatformImage : public QK_BaseImage {
public:
    /// A copy of `source`; empty without one.
    explicit QK_PlatformImage(const QK_image* source = nullptr, bool hasAlpha = false);

    /// `bits` is ignored. Without alpha the image is drawn opaque.
    int InitializeWithAlpha(int width, int height, int bits, bool hasAlpha);
    int Initialize(int width, int height, int bits) override { return InitializeWithAlpha(width, height, bits, false); }
    bool HasAlpha() const { return fHasAlpha; }

    /// One pixel to a device pixel. Outside the window's paint event these ask for one instead.
    void Draw(QK_DC* dc, int x, int y) const;
    void Draw(QK_DC* dc, int x, int y, int width, int height) const;

private:
    bool fHasAlpha = false;
};
