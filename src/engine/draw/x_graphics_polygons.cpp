// Textured polygons.

#include "engine/draw/textured_spans.h"
#include "engine/draw/x_graphics.h"
#include "gfx/gl/opengl.h"
#include "gfx/gl/texture_tint.h"
#include "gfx/image/qk_mip_map.h"
#include "gfx/raster/poly_scan.h"
#include "gfx/raster/poly_setup.h"
#include "gfx/raster/texture_sampling.h"

/// `Value` is int for edges in fixed point, or float.
template <class Value>
bool XGraphics::FillPoly(QK_poly* poly, bool inViewSpace) {
    if (!poly->HasValidCount() || (!inViewSpace && !PolyToScreen(poly)))
        return false;
    // Larger polygons go on to the software path even in OpenGL mode. The tint lasts until the
    // base call has returned, and true is passed because the polygon is in view space by now.
    if (OpenGLMode() && (poly->count == 3 || poly->count == 4)) {
        std::optional<ScopedTextureTint> tinted;
        if (fTint && glIsEnabled(GL_TEXTURE_2D))
            tinted.emplace(*fTint);
        return QK_Graphics_OpenGL_Fixed::DrawPoly(poly, true);
    }

    const std::optional<PolyBounds> bounds = ConvertPolyToPixels(*poly, fImage);
    if (!bounds || !fImage.IsValid() || bounds->Misses(fImage))
        return false;
    // Other types count as handled once they are known to touch the target, though nothing is
    // drawn for them here.
    if (poly->type != kPolyTextureKeyed && poly->type != kPolyTextureFiltered)
        return true;

    // Fixed-point edges take the full image. Float edges ask for a level by the polygon's size in
    // pixels, so bounds of 40.7 by 30.2 ask for 40 by 30. Either way the choice stays behind as
    // the current texture.
    if (fMipMap && std::is_same_v<Value, int>)
        SetTexture(fMipMap->FullImage());
    else if (fMipMap)
        SetTexture(
            fMipMap->Image(TruncateToInt(bounds->maxX - bounds->minX), TruncateToInt(bounds->maxY - bounds->minY)));
    // Tested after the mip map has had its turn, since that may have replaced the texture. The
    // conversion to texels below needs its final size.
    if (!fTexture.IsValid())
        return false;
    // Edges in fixed point, or mixed, the picture spans its texels whole, to the far side of the last one.
    ConvertPolyToTexels(*poly, fTexture, false, std::is_same_v<Value, int> || fTexelsMixed);

    const bool blended = poly->type == kPolyTextureFiltered;
    const TexturedSpans spans{fImage, fTexture, blended, fColorBrush, fTint, fColor.a, fDrawMode, fMask, fTexelsMixed};
    // The type of the edge arrays selects the Scanline overload, and with it whether the mask and
    // selection look apply.
    for (PolyScanner<Value> rows(*poly, fImage.height); rows.NextRow();)
        spans.Scanline(rows.Y(), rows.Left(), rows.Right());
    Touch(bounds->Pixels());
    return true;
}

bool XGraphics::DrawPoly(QK_poly* poly, bool inViewSpace) {
    return FillPoly<int>(poly, inViewSpace);
}

bool XGraphics::DrawPoly_f(QK_poly* poly, bool inViewSpace) {
    return FillPoly<float>(poly, inViewSpace);
}

void XGraphics::SampleTexture(int u, int v, rgb_color* out) const {
    *out = fTexture.Is32Bit() ? SampleFilteredTexel(fTexture, u, v) : rgb_color{};
}
