#pragma once

#include <cstdlib>
#include <memory>

#include "media/support/pb_memory.h"
#include "media/support/pb_types.h"

/// Owns pixels, with the top row first. What it draws into, and is drawn into by, is any pixel bucket of 8, 24 or
/// 32 bits.
class CPB_Offscreen : public CPB_BaseObject {
public:
    enum EBlitType { kBlitNoEnlarging = 0, kBlitScaled = 1 };

    CPB_Offscreen() = default;
    /// Each constructor calls the matching `Alloc`.
    CPB_Offscreen(unsigned width, unsigned height, unsigned depth, unsigned char = 0, unsigned char = 0) {
        Alloc(width, height, depth);
    }
    explicit CPB_Offscreen(const CPB_Offscreen* other) { Alloc(other); }
    CPB_Offscreen(const CPB_PixelBucket* source, const CPB_Rect* rect, unsigned depth) { Alloc(source, rect, depth); }

    /// Cleared pixels. Depths 8 and 1 give a byte of grey, 24 three bytes, and all others four.
    bool Alloc(unsigned width, unsigned height, unsigned depth, unsigned char = 0, unsigned char = 0);
    /// A copy.
    bool Alloc(const CPB_Offscreen* other);
    /// Of the rectangle's size, and with what the source, if any, has there.
    bool Alloc(const CPB_PixelBucket* source, const CPB_Rect* rect, unsigned depth);
    void Free();

    bool Valid() const { return fBucket.mValid; }
    const CPB_PixelBucket& Bucket() const { return fBucket; }
    CPB_Rect GetRect() const { return {0, 0, fBucket.mWidth, fBucket.mHeight}; }
    bool GetRect(CPB_Rect* rect) const;

    /// Unchecked. A pixel without a fourth byte reads as having 255 there.
    void GetPixel(int x, int y, PB_Pixel32& pixel) const;
    void SetPixel(int x, int y, const PB_Pixel32& pixel);
    /// These take the nearest pixel inside.
    void GetPixel_(int x, int y, PB_Pixel32& pixel) const;
    void SetPixel_(int x, int y, const PB_Pixel32& pixel);

    bool SetBlitType(EBlitType type);
    EBlitType BlitType() const { return fBlitType; }
    /// A null rectangle stands for all of this offscreen.
    bool Blit(const CPB_PixelBucket* target, const CPB_Rect* to = nullptr, const CPB_Rect* from = nullptr) const;
    bool Blit(CPB_Offscreen* target, const CPB_Rect* to = nullptr, const CPB_Rect* from = nullptr) const;
    /// Puts the given anchor of this offscreen on a point.
    bool BlitAtPoint(const CPB_PixelBucket* target, const CPB_Point* point, CPB_Rect::EPosition anchor) const;
    bool BlitAtPoint(CPB_Offscreen* target, const CPB_Point* point, CPB_Rect::EPosition anchor) const;

    /// The pixels to draw into, null without any. They are always at hand, so ending has nothing to do.
    const CPB_PixelBucket* BeginPlatformDrawing() { return Valid() ? &fBucket : nullptr; }
    bool EndPlatformDrawing() { return true; }

    /// Whether 32-bit offscreens made from now on are composited by their fourth byte, as premultiplied alpha.
    static bool GetMakeQuartzContextsWithAlpha() { return sMakeQuartzWithAlpha; }
    static void SetMakeQuartzContextsWithAlpha(bool withAlpha) { sMakeQuartzWithAlpha = withAlpha; }

private:
    struct FreeMemory {
        void operator()(uint8_t* memory) const { std::free(memory); }
    };

    static inline bool sMakeQuartzWithAlpha = false;

    std::unique_ptr<uint8_t, FreeMemory> fPixels;
    CPB_PixelBucket fBucket;
    EBlitType fBlitType = kBlitNoEnlarging;
    bool fHasAlpha = false;
};
