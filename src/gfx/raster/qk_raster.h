#pragma once

#include <cstdint>

#include "base/math/rgb_color.h"
#include "gfx/image/qk_image.h"
#include "gfx/image/qk_palette.h"
#include "gfx/raster/pixel_types.h"
#include "gfx/raster/poly_setup.h"
#include "gfx/raster/qk_poly.h"

class FixedSpan;
class FloatSpan;

/// Fills convex polygons, given in the normalised frame of the destination, with flat, shaded, textured or computed
/// colour. Images and palettes stay the caller's. A fill whose texture is missing or of another depth draws nothing.
class QK_Raster {
public:
    using TextureCallback = rgb_color (*)(float u, float v, void* data);

    /// Palette colours by [index][intensity], from black at 0 through the colour at 128 to white at 255. The first
    /// SetDest of the process builds them from its palette.
    static uint8_t gShadingTable8[256][256];
    static uint16_t gShadingTable15[256][256];
    static uint32_t gShadingTable32[256][256];
    static bool gTablesInit;

    QK_Raster();
    virtual ~QK_Raster();

    /// A null palette is the system palette.
    virtual void SetDest(const QK_image* image, const QK_palette* palette = nullptr);
    virtual void SetColor(uint8_t r, uint8_t g, uint8_t b);
    rgb_color GetColor() const { return fColor; }

    /// Null removes the image; the descriptor that the getter returns then has no bits.
    void SetTexture(const QK_image* texture);
    const QK_image* GetTexture() const { return &fTexture; }
    void SetOpacityMap(const QK_image* map);
    const QK_image* GetOpacityMap() const { return &fOpacityMap; }
    const QK_image& Dest() const { return fDest; }
    void AllowRepeatingTextures(bool repeat) { fRepeat = repeat; }
    void SetTextureCallback(TextureCallback callback, void* data);
    /// When on, only even rows are drawn.
    void SetScanDoubling(bool doubling) { fScanDoubling = doubling; }
    /// When on, the float fill's texel k covers texture coordinates k to k + 1 with its middle at k + ½, as a picture
    /// drawn on the screen does; when off, the texel is sampled whole at k. Only the textured kinds of `DrawPoly_f`.
    void SetTexelCentres(bool centred) { fTexelCentres = centred; }

    /// Fill with 16.16 edges, or with exact float edges (32 bits only). False when the polygon misses the destination.
    virtual bool DrawPoly(QK_poly* poly);
    virtual bool DrawPoly_f(QK_poly* poly);

    /// Fill one row between two edges, whose values are indexed by PolyValue.
    virtual void Scanline(int y, int* left, int* right, uint8_t type);
    virtual void Scanline_f(int y, float* left, float* right, uint8_t type);

    void ClearBBox() { fBBox = PolyBounds::Empty(); }
    /// The extent of what was filled since ClearBBox, within [0, width] and [0, height]. False when there is none.
    bool GetBBox(float* minX, float* minY, float* maxX, float* maxY) const;
    bool GetZRange(float* minZ, float* maxZ) const;

    /// The filtered texel of a 32-bit texture at 16.16 coordinates.
    void SampleTexture(int u, int v, rgb_color* out) const;

protected:
    /// Whether there is a texture with this many bytes a pixel.
    bool HasTexture(int pixelBytes) const { return fTexture.IsValid() && fTexture.pixelBytes == pixelBytes; }
    /// The entry of the shading table for pixels of this type.
    template <class Pixel>
    static Pixel Shaded(uint8_t colorIndex, uint8_t intensity) {
        return ByPixelType<Pixel>(gShadingTable8, gShadingTable15, gShadingTable32)[colorIndex][intensity];
    }

    QK_image fDest{};
    QK_palette fPalette;
    QK_image fTexture{};
    QK_image fOpacityMap{};
    bool fRepeat = false;
    rgb_color fColor{255, 255, 255, 255};
    uint32_t fColor32 = 0xFFFFFFFF;
    uint16_t fColor16 = 0xFFFF;
    uint16_t fColor15 = 0xFFFF;
    uint8_t fColorIndex = 0;

private:
    static void BuildShadingTables(const QK_palette& palette);

    template <class Value>
    bool Fill(QK_poly& poly, bool textured);
    template <class Pixel>
    void FillSpan(Pixel* row, const FixedSpan& span, uint8_t type) const;
    template <class Pixel>
    void FillTexturedSpan(Pixel* row, const FixedSpan& span, uint8_t type) const;
    void FillTexturedSpan_f(uint32_t* row, const FloatSpan& span, uint8_t type) const;

    bool fScanDoubling = false;
    bool fTexelCentres = false;
    PolyBounds fBBox = PolyBounds::Empty();
    TextureCallback fCallback = nullptr;
    void* fCallbackData = nullptr;
};
