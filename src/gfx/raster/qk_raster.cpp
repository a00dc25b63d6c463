/*
 * Sets up the state of a fill and drives it from polygon to rows. DrawPoly and DrawPoly_f both go
 * through Fill, which converts the polygon in place, drops it if it misses the destination, adds
 * its extent to the running bounds and hands each scanned row to the virtual Scanline or
 * Scanline_f. SetDest comes before SetColor, whose palette index depends on the current palette.
 * The shading tables are static and shared by all rasterizers.
 */
#include "gfx/raster/qk_raster.h"

#include <algorithm>
#include <mutex>
#include <type_traits>

#include "gfx/raster/poly_scan.h"
#include "gfx/raster/texture_sampling.h"

uint8_t QK_Raster::gShadingTable8[256][256];
uint16_t QK_Raster::gShadingTable15[256][256];
uint32_t QK_Raster::gShadingTable32[256][256];
bool QK_Raster::gTablesInit = false;

namespace {

constexpr int kNeutralIntensity = 128;

uint8_t ShadeChannel(int channel, int intensity) {
    // Two ramps meet at 128: a channel of 100 gives 50 at intensity 64, 100 at 128, 178 at 192 and
    // 255 at 255.
    if (intensity <= kNeutralIntensity)
        return static_cast<uint8_t>(channel * intensity / kNeutralIntensity);
    return static_cast<uint8_t>(channel +
                                (255 - channel) * (intensity - kNeutralIntensity) / (255 - kNeutralIntensity));
}

}  // namespace

QK_Raster::QK_Raster() = default;
QK_Raster::~QK_Raster() = default;

void QK_Raster::BuildShadingTables(const QK_palette& palette) {
    for (int index = 0; index < QK_palette::kMaxColors; ++index) {
        const rgb_color color = UnpackPixel32(palette.colors[index]);
        for (int intensity = 0; intensity < 256; ++intensity) {
            const rgb_color shaded = {ShadeChannel(color.r, intensity), ShadeChannel(color.g, intensity),
                                      ShadeChannel(color.b, intensity), 255};
            gShadingTable8[index][intensity] = PackPolyPixel<uint8_t>(shaded, palette);
            gShadingTable15[index][intensity] = PackPixel15(shaded);
            gShadingTable32[index][intensity] = PackPixel32(shaded);
        }
    }
    gTablesInit = true;
}

void QK_Raster::SetDest(const QK_image* image, const QK_palette* palette) {
    // A null or invalid image becomes an empty descriptor, which Fill turns away.
    fDest = image && image->IsValid() ? *image : QK_image{};
    fPalette = QK_Palette::OrSystem(palette && palette->colors ? palette : nullptr);
    // Runs once for the process, even with several threads; a later SetDest with another palette
    // leaves the tables as they are.
    static std::once_flag tablesBuilt;
    std::call_once(tablesBuilt, BuildShadingTables, fPalette);
}

void QK_Raster::SetColor(uint8_t r, uint8_t g, uint8_t b) {
    fColor = {r, g, b, 255};
    fColor32 = PackPixel32(fColor);
    fColor16 = PackPixel16(fColor);
    fColor15 = PackPixel15(fColor);
    // Looked up now and not again in SetDest, so after a change of palette the colour has to be
    // set anew.
    fColorIndex = fPalette.IndexFromColor(r, g, b);
}

void QK_Raster::SetTexture(const QK_image* texture) {
    fTexture = texture ? *texture : QK_image{};
}

void QK_Raster::SetOpacityMap(const QK_image* map) {
    fOpacityMap = map ? *map : QK_image{};
}

void QK_Raster::SetTextureCallback(TextureCallback callback, void* data) {
    fCallback = callback;
    fCallbackData = data;
}

bool QK_Raster::GetBBox(float* minX, float* minY, float* maxX, float* maxY) const {
    const auto within = [](float value, int size) { return std::clamp(value, 0.0f, static_cast<float>(size)); };
    *minX = within(fBBox.minX, fDest.width);
    *minY = within(fBBox.minY, fDest.height);
    *maxX = within(fBBox.maxX, fDest.width);
    *maxY = within(fBBox.maxY, fDest.height);
    // Tests the unclamped bounds. When nothing was filled, the outputs are still written, with
    // each minimum at the full size and each maximum at 0.
    return fBBox.minX <= fBBox.maxX && fBBox.minY <= fBBox.maxY;
}

bool QK_Raster::GetZRange(float* minZ, float* maxZ) const {
    *minZ = fBBox.minZ;
    *maxZ = fBBox.maxZ;
    return fBBox.minZ <= fBBox.maxZ;
}

void QK_Raster::SampleTexture(int u, int v, rgb_color* out) const {
    *out = SampleFilteredTexel(fTexture, u, v);
}

bool QK_Raster::DrawPoly(QK_poly* poly) {
    // The perspective kinds are left out because QK_Raster3D::Project has already scaled their u
    // and v by the texture's size and 1 / w.
    const bool filled = Fill<int>(*poly, poly->type >= kPolyTextureShaded && poly->type <= kPolyTextureAlphaTest);
    // A Gouraud polygon with a valid count reports true even when it misses the destination.
    return filled || (poly->type == kPolyGouraud && poly->HasValidCount());
}

bool QK_Raster::DrawPoly_f(QK_poly* poly) {
    return Fill<float>(*poly, poly->type >= kPolyTextureShaded);
}

template <class Value>
bool QK_Raster::Fill(QK_poly& poly, bool textured) {
    constexpr bool kFixedEdges = std::is_same_v<Value, int>;
    std::optional<PolyBounds> bounds = ConvertPolyToPixels(poly, fDest);
    if (!bounds || !fDest.IsValid())
        return false;
    if (textured)
        ConvertPolyToTexels(poly, fTexture, fRepeat, !kFixedEdges && fTexelCentres);
    // Comes before Accumulate, so a polygon that misses leaves the running bounds untouched.
    if (bounds->Misses(fDest))
        return false;
    if (kFixedEdges && poly.type == kPolyGouraud) {  // these do not count toward the range of depths
        bounds->minZ = fBBox.minZ;
        bounds->maxZ = fBBox.maxZ;
    }
    fBBox.Accumulate(*bounds);

    for (PolyScanner<Value> rows(poly, fDest.height); rows.NextRow();) {
        // Skipped only after NextRow, because the edges must still step through the odd rows.
        if (fScanDoubling && rows.Y() % 2 != 0)
            continue;
        if constexpr (kFixedEdges)
            Scanline(rows.Y(), rows.Left(), rows.Right(), poly.type);
        else
            Scanline_f(rows.Y(), rows.Left(), rows.Right(), poly.type);
    }
    return true;
}
