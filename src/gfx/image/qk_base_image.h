#pragma once

#include <cstdlib>
#include <memory>
#include <utility>

#include "base/result_codes.h"
#include "base/util/page_memory.h"
#include "gfx/image/qk_image.h"

/// An image that owns its pixels. Descriptors and views of it stay good until it is freed or changes size.
class QK_BaseImage {
public:
    QK_BaseImage() = default;
    /// Calls Initialize; IsValid tells whether that worked.
    QK_BaseImage(int width, int height, int pixelBits = 32) { QK_BaseImage::Initialize(width, height, pixelBits); }
    /// Moving keeps the pixels where they are and leaves `other` empty.
    QK_BaseImage(QK_BaseImage&& other) noexcept;
    QK_BaseImage& operator=(QK_BaseImage&& other) noexcept;
    virtual ~QK_BaseImage() = default;

    /// Makes zero-filled pixels, but keeps the present ones, uncleared, when size and depth are unchanged.
    /// Returns 0, -3 for a bad size or depth, or -1 when the pixels do not fit in memory; a failure leaves it empty.
    virtual int Initialize(int width, int height, int pixelBits);
    /// The layout of an image of this size and depth, its `bits` left null: 0, or -3 for a bad size or depth, or -1
    /// for one whose bytes an int cannot count. Images of every kind lay out their rows so.
    static int Layout(int width, int height, int pixelBits, QK_image& layout);
    /// Two zero-filled images of this size and depth whose pixels are a `PageMemory::Pair`; the second is empty where
    /// the pair would not share a mapping, and both are when the first cannot be had.
    static std::pair<QK_BaseImage, QK_BaseImage> Pair(int width, int height, int pixelBits);
    virtual void Free();
    /// Becomes a copy of `source`, which must not be a view of this image. Returns as Initialize, or -4 for no pixels.
    int CopyFrom(const QK_image* source);

    bool IsValid() const { return fImage.bits != nullptr; }

    // Each is -1 for an empty image.
    int Width() const { return IsValid() ? fImage.width : -1; }
    int Height() const { return IsValid() ? fImage.height : -1; }
    int PixelBits() const { return IsValid() ? fImage.pixelBits : -1; }
    int PixelBytes() const { return IsValid() ? fImage.pixelBytes : -1; }
    int RowBytes() const { return IsValid() ? fImage.rowBytes : -1; }

    /// Never null.
    const QK_image* Image() const { return &fImage; }
    operator const QK_image*() const { return &fImage; }

    uint8_t* Bits() const { return fImage.bits; }
    uint8_t* RowPtr(int y) const { return fImage.RowPtr(y); }
    uint8_t* PixelPtr(int x, int y) const { return fImage.PixelPtr(x, y); }
    Pixel32* Row32(int y) const { return fImage.Row32(y); }
    QK_image View(const QK_Rect& rect) const { return fImage.View(rect); }

    /// Copies the descriptor. Returns 0, or -4 for an empty image.
    int FillImage(QK_image* out) const;
    /// Describes the part of `rect` inside the image. Returns 0, -3 when there is none, or -4 for an empty image.
    int FillImage(QK_image* out, QK_Rect rect) const;

    void Clear(const rgb_color& color);

protected:
    /// A subclass may point `bits` at storage of its own.
    QK_image fImage;

private:
    PageMemory fStorage;
};
