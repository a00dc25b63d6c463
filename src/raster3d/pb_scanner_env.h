#pragma once

#include "raster3d/pb_scanner_texture.h"
#include "raster3d/pb_span_families.h"

/// Environment-mapped polygons: every vertex carries a pair of coordinates into the environment map, which the
/// spans look up (s and t ride in the red and green planes), optionally tinted and optionally under an ordinary
/// texture. Its spans come from the environment families; a polygon draws nothing when a map or texture that its
/// span reads is missing, is not 32-bit, or is smaller than the masks it is read with.
class CPB_ScannerEnv : public CPB_ScannerTexture {
public:
    CPB_ScannerEnv();

    /// Fills the plain, perspective and affine slots from the environment families.
    void UpdateScanner() override;
    /// Draws nothing and returns end: every environment span goes through `mScanProc`.
    int ScanTwoEdges(unsigned a, unsigned b, int first, int end) override;

    /// The tint, channels 0..255 and their 16-bit rows; nothing for null.
    virtual void SetColor(const CPB_Point3d* color);
    /// The environment map alone. Null environment indices mean `indices`.
    virtual void ScanPlaneEnv(const CPB_Point3d* points, const CPB_Point2d* env, const unsigned* indices,
                              const unsigned* envIndices, unsigned count);
    /// As a fan of triangles around the first vertex.
    virtual void ScanPlaneEnv_NP(const CPB_Point3d* points, const CPB_Point2d* env, const unsigned* indices,
                                 const unsigned* envIndices, unsigned count);
    /// The environment map under the texture; the texture coordinates pick the mip level.
    virtual void ScanPlaneEnvUV(const CPB_Point3d* points, const CPB_Point2d* env, const CPB_Point2d* uvs,
                                const unsigned* indices, const unsigned* envIndices, const unsigned* uvIndices,
                                unsigned count);
    virtual void ScanPlaneEnvUV_NP(const CPB_Point3d* points, const CPB_Point2d* env, const CPB_Point2d* uvs,
                                   const unsigned* indices, const unsigned* envIndices, const unsigned* uvIndices,
                                   unsigned count);

    /// Binds the environment map (null removes it) and its size's shift together, so that the two never disagree:
    /// `mEnvShift` is floor(log2 width), 0 without a map.
    void SetEnvMap(const CPB_PixelBucket* map);

    /// Whether the environment map can be read: valid, 32-bit, with pixels and a size.
    bool EnvMapUsable() const;
    /// Whether the bump map can be read: 8-bit, with pixels and a size. It is read within its own size.
    bool BumpMapUsable() const;
    /// Whether a texture can be read with the current masks: 32-bit, and at least as large as they reach.
    bool TextureUsable(const CPB_PixelBucket* texture) const;
};

/// The light-map spans: the bilinear texel-alpha set when `mBilinear` is set, else the point-sampled one. Stores
/// all three slots, as an environment factory does, and returns the last.
PB_SpanProc LightMapFunc(CPB_ScannerEnv* scanner);

/// An environment factory: `mScanProc` from the family's word, `mPerspectiveProc` from the word with the textured
/// group and perspective (0x8D00), `mAffineProc` with the textured group (0xD00); returns the last.
PB_SpanProc PB_EnvFactory(CPB_ScannerTexture* scanner, EPB_Sampler sampler, uint32_t word);

// The environment families' base words.
inline constexpr uint32_t kPB_EnvWord = kPB_EnvSetWord, kPB_EnvAlphaWord = 0x614021,
                          kPB_EnvLightMapWord = kPB_EnvMapAlphaWord;
inline constexpr uint32_t kPB_EnvTwoTextureWord = 0x434D01, kPB_EnvTwoTexturePerspWord = 0x43CD01;
inline constexpr uint32_t kPB_EnvTwoTextureBilerpWord = 0x474D01, kPB_EnvTwoTextureBilerpPerspWord = 0x47CD01;
