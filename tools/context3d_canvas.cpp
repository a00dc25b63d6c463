#include "tools/context3d_canvas.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <map>
#include <vector>

#include "engine/mesh3d/m_material3d.h"
#include "gfx/image/qk_image.h"
#include "gfx/raster/poly_scan.h"
#include "gfx/raster/poly_setup.h"
#include "gfx/raster/qk_poly.h"
#include "gfx/raster/qk_raster3d.h"
#include "media/support/pb_offscreen.h"
#include "raster3d/pb_context.h"
#include "raster3d/pb_scanner_gouraud.h"
#include "raster3d/pb_scanner_texture.h"
#include "raster3d/pb_span_template.h"

namespace {

/// Eye depth runs from 1 (nearest, z = 1) to 2 (farthest, z = -1), all in front of the context's clip plane. The
/// context interpolates the reciprocal, (3 + z) / 4, which is linear in z as QK_Raster3D's depth is, so that each
/// depth the context stores gives back the z that QK_Raster3D would hold there (DepthOf).
float EyeDepth(float z) {
    return 4 / (3 + std::clamp(z, -1.0f, 1.0f));
}

/// QK_Raster3D's depth, in its 16.16 units, of a value in the context's z-buffer, which holds 2^27 over the eye
/// depth.
int32_t DepthOf(int32_t stored) {
    constexpr double kStoredPerInverseDepth = 134217728.0;
    const double z = 4 * (stored / kStoredPerInverseDepth) - 3;
    return ToFixed(float(z * kPolyDepthRange));
}

/// Colour factors of QK_Raster3D's shaded and three-tone fills, per corner. A textured face multiplies its texels
/// by the factor; others their colour.
float ShadeOf(uint8_t type, float intensity) {
    constexpr float kBright = 192 / 255.0f, kMiddle = 128 / 255.0f;
    switch (type) {
        case kPolyFlatShaded:
        case kPolyTextureShaded: return std::clamp(intensity, 0.0f, 1.0f);
        case kPolyFlatThreeTone:
        case kPolyTextureThreeTone: return intensity >= kBright ? 1.0f : intensity >= kMiddle ? 0.75f : 0.5f;
        default: return 1;
    }
}

struct ContextRelease {
    void operator()(CPB_Context3d* c) const { c->RemoveRef(); }
};

class Context3dCanvas final : public ModelCanvas {
public:
    Context3dCanvas(QK_Raster3D& raster, const QK_image& target) : ModelCanvas(raster), fTarget(target) {
        fContext->AllocInternalOffscreen(uint32_t(target.width), uint32_t(target.height), 32);
        fContext->AllocInternalZBuffer();
        fContext->SetRenderHint(1u, 1u);  // clearing depth fills it, so that 0 marks a pixel not drawn
        fContext->SetBackFaceCulling(0);
        fContext->SetLightCache(CPB_Context3d::kLightCacheNone);
        // The eye depths here are not the projection's, so textures are spread evenly, as the default renderer
        // spreads them over the pieces that ModelCanvas::DrawPoly cuts.
        fContext->SetPerspectiveCorrect(0);
        // The context writes depth under texels that its alpha test leaves out, so pixels still in this colour
        // count as not drawn too.
        fContext->SetClearColor({1 / 255.0f, 2 / 255.0f, 3 / 255.0f});
        ClearDepths();
        std::memcpy(&fNotDrawn, fContext->GetBucket()->PixelPtr(0, 0), 4);
    }

    void ClearDepths() override {
        fContext->ClearZBuffer(nullptr);
        fContext->ClearBucket(nullptr);
    }
    void SetBackfaceRemoval(bool remove, bool clockwise) override {
        fRemoveBackfaces = remove;
        fClockwise = clockwise;
    }
    /// A material's 32-bit texture, bound in the context's pixel order; other pictures bind none.
    void SetImages(M_Material3D* material) override {
        ModelCanvas::SetImages(material);
        const QK_image* image = material ? material->textureImage.Image() : nullptr;
        if (!image || !image->Is32Bit() || image->width < 1 || image->height < 1) {
            fContext->SetTexture(nullptr, 0, 0, CPB_Context3d::kChannelTexture);
            return;
        }
        Texture& texture = fTextures[image];
        if (texture.texels.empty())
            texture = TextureOf(*image);
        CPB_PixelBucket bucket;
        PB_DescribeBucket(&bucket, reinterpret_cast<uint8_t*>(texture.texels.data()), texture.width * 4, texture.width,
                          texture.height, 32, 32, 4, true, 0);
        fContext->SetTexture(&bucket, 0, 0, CPB_Context3d::kChannelTexture);
    }
    void SetColor(rgb_color color) override {
        fColor = {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f};
        ModelCanvas::SetColor(color);
    }
    float HalfHeightInPixels() const override { return float(fTarget.height) / 2; }

    void Draw(QK_poly& poly) override {
        if (poly.count == 2) {
            Finish();  // lines go over the faces drawn so far
            return ModelCanvas::Draw(poly);
        }
        fRaster.ClipHomogeneous(&poly);
        if (poly.count < 3 || !poly.HasValidCount())
            return;
        CPB_Point3d corners[QK_poly::kMaxVertices], colours[QK_poly::kMaxVertices];
        CPB_Point2d uvs[QK_poly::kMaxVertices];
        CPB_Point3d mean;
        const float halfHeight = HalfHeightInPixels(), halfWidth = float(fTarget.width) / 2;
        for (int i = 0; i < poly.count; ++i) {
            const QK_polyVertex& v = poly.vertices[i];
            const float w = 1 / v.w;
            corners[i] = {halfWidth + v.x * w * halfHeight, halfHeight - v.y * w * halfHeight, EyeDepth(v.z * w)};
            uvs[i] = {v.u, v.v};  // both as fractions of the texture
            const float k = ShadeOf(poly.type, v.intensity);
            // The lit texture mode multiplies texels by twice the lit colour, so 0.5 leaves them as they are.
            const CPB_Point3d base = TexelsShaded(poly.type) ? CPB_Point3d{0.5f, 0.5f, 0.5f} : fColor;
            colours[i] = {base.x * k, base.y * k, base.z * k};
            mean = {mean.x + colours[i].x / float(poly.count), mean.y + colours[i].y / float(poly.count),
                    mean.z + colours[i].z / float(poly.count)};
        }
        if (fRemoveBackfaces && Removed(corners))
            return;
        fContext->SetVerticesArray(corners, 3, uint32_t(poly.count));
        fContext->SetColorsArray(colours, 3, uint32_t(poly.count));
        fContext->SetTextureCoordsArray(uvs, 2, uint32_t(poly.count));
        const bool shaded = mean.x != fColor.x || mean.y != fColor.y || mean.z != fColor.z;
        const bool textured = poly.type >= kPolyTextureShaded && fContext->GetTexture();
        if (textured && TexelsShaded(poly.type))
            fContext->SetRenderMode(CPB_Context3d::kRenderTextureLit);
        else if (textured)
            fContext->SetRenderMode(CPB_Context3d::kRenderTexture);
        else
            fContext->SetRenderMode(shaded && HasGouraudSpans() ? CPB_Context3d::kRenderGouraud
                                                                : CPB_Context3d::kRenderFlat);
        SetAlphaTest(textured && poly.type == kPolyTextureAlphaTest);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // With the near plane at 1/8, a depth scale of 1/8 keeps eye depths as they are.
        fContext->TransformVertices(identity, {1, 1, 0.125f}, {}, 0);
        fContext->TransformUV();
        const uint32_t indices[QK_poly::kMaxVertices] = {0, 1, 2, 3, 4, 5, 6, 7};
        fContext->RenderPolygon(indices, uint32_t(poly.count), &mean);
        fDrawn = true;
    }

    /// Copies the pixels the context drew into the target, as opaque Pixel32 (alpha, red, green, blue bytes), and
    /// their depths into QK_Raster3D's, so that the lines drawn there next are hidden behind these faces.
    void Finish() override {
        if (!fDrawn || !fContext->GetInternalZBuffer() || !fTarget.Is32Bit())
            return;
        const CPB_PixelBucket& from = *fContext->GetBucket();
        const int32_t* depths = fContext->GetInternalZBuffer();
        const bool sameSize = fRaster.Dest().width == fTarget.width && fRaster.Dest().height == fTarget.height;
        for (int y = 0; y < std::min(fTarget.height, from.mHeight); ++y) {
            int32_t* lineDepths = sameSize ? fRaster.GetZRow(y) : nullptr;
            for (int x = 0; x < std::min(fTarget.width, from.mWidth); ++x) {
                const int32_t depth = depths[ptrdiff_t{y} * from.mWidth + x];
                uint32_t word;
                std::memcpy(&word, from.PixelPtr(x, y), 4);
                if (depth == 0 || word == fNotDrawn)
                    continue;
                const uint8_t pixel[4] = {0xFF, uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word)};
                std::memcpy(fTarget.PixelPtr(x, y), pixel, 4);
                if (lineDepths)
                    lineDepths[x] = DepthOf(depth);
            }
        }
        fDrawn = false;
    }

private:
    /// Texels in the context's pixel order.
    struct Texture {
        int width = 0, height = 0;
        std::vector<uint32_t> texels;
    };

    /// The picture's texels. The context finds a texel by masking its coordinates, so sides that are not powers of
    /// two are resampled, nearest texel, to the nearest powers of two.
    static Texture TextureOf(const QK_image& image) {
        const auto side = [](int pixels) {
            const uint32_t below = std::bit_floor(uint32_t(pixels)), above = std::bit_ceil(uint32_t(pixels));
            return int(uint32_t(pixels) - below <= above - uint32_t(pixels) ? below : above);
        };
        Texture texture{side(image.width), side(image.height), {}};
        texture.texels.resize(size_t(texture.width) * size_t(texture.height));
        for (int y = 0; y < texture.height; ++y)
            for (int x = 0; x < texture.width; ++x) {
                const int64_t column = int64_t{x} * image.width / texture.width;
                const int64_t row = int64_t{y} * image.height / texture.height;
                const uint8_t* p = image.PixelPtr(int(column), int(row));  // alpha, red, green, blue
                texture.texels[size_t(y) * size_t(texture.width) + size_t(x)] =
                    uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
            }
        return texture;
    }
    static bool TexelsShaded(uint8_t type) { return type == kPolyTextureShaded || type == kPolyTextureThreeTone; }
    /// An alpha-tested face draws its texels filtered, and leaves out those whose filtered alpha is below
    /// QK_Raster3D's limit: the texel-alpha spans read the alpha through a table that is 0 below it and 255 above.
    void SetAlphaTest(bool on) {
        fContext->SetRenderHint(CPB_Context3d::kHintTexelAlpha, on ? 1u : 0u);
        fContext->SetRenderHint(CPB_Context3d::kHintFiltering, on ? 1u : 0u);
        if (!on)
            return;
        static constexpr std::array<uint8_t, 256> kAlphaTest = [] {
            constexpr int kAlphaTestLimit = 129;
            std::array<uint8_t, 256> table{};
            for (int i = kAlphaTestLimit; i < 256; ++i)
                table[size_t(i)] = 255;
            return table;
        }();
        fContext->textureScanner->mAlphaTable = kAlphaTest.data();
        fContext->textureScanner->UpdateScanner();
    }
    /// As QK_Raster3D decides it, from the winding on the screen (whose y runs down).
    bool Removed(const CPB_Point3d* c) const {
        const float winding = -((c[0].x - c[1].x) * (c[2].y - c[1].y) - (c[0].y - c[1].y) * (c[2].x - c[1].x));
        return fClockwise ? !(winding > 0) : !(winding < 0);
    }
    /// Until the Gouraud spans exist the Gouraud scanner draws nothing, and shaded faces take their mean colour.
    bool HasGouraudSpans() const {
        fContext->gouraudScanner->UpdateScanner();
        return fContext->gouraudScanner->mScanProc != LocalScanTwoEdgesNULL;
    }

    const QK_image& fTarget;
    std::unique_ptr<CPB_Context3d, ContextRelease> fContext{new CPB_Context3d};
    std::map<const QK_image*, Texture> fTextures;
    CPB_Point3d fColor{1, 1, 1};
    bool fRemoveBackfaces = false;
    bool fClockwise = false;
    bool fDrawn = false;
    uint32_t fNotDrawn = 0;  ///< the context's pixel word where nothing was drawn
};

}  // namespace

std::unique_ptr<ModelCanvas> MakeContext3dCanvas(QK_Raster3D& raster, const QK_image& target) {
    return std::make_unique<Context3dCanvas>(raster, target);
}
