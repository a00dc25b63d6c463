#pragma once

#include "gfx/image/qk_base_image.h"

/// An image with a twin of twice its size, which widgets draw in its place on a high-resolution screen. It is passed
/// around as any image is. Resource images are of this kind. For the main thread only.
class DualImage : public QK_BaseImage {
public:
    DualImage();
    DualImage(const DualImage&) = delete;
    DualImage& operator=(const DualImage&) = delete;
    ~DualImage() override;

    /// The twin of the dual image that has these pixels; null when there is none.
    static const QK_image* TwinOf(const QK_image* image);

    /// May stay empty.
    QK_BaseImage fTwin;
};
