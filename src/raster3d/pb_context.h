#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "media/support/pb_context_3d.h"
#include "raster3d/pb_array.h"
#include "raster3d/pb_cache_buffer.h"
#include "raster3d/pb_light.h"
#include "raster3d/pb_matrix3d.h"

class CPB_LightMap;
class CPB_LineScanner;
class CPB_LineScannerEnv;
class CPB_MipMap;
class CPB_Offscreen;
class CPB_Scanner;
class CPB_ScannerEnv;
class CPB_ScannerGouraud;
class CPB_ScannerIntensity;
class CPB_ScannerPick;
class CPB_ScannerSketch;
class CPB_ScannerTexture;
class CPB_ScannerTextureRGB;
class CPB_TextureManager;
class Decoder_Base;
struct SLightSum;

/// The software rasterizer's immediate-mode 3D context: it holds every rendering setting, owns the span scanners
/// and the primitive decoders that drive them, the lights, material tables and per-vertex work arrays, and draws
/// into a colour bucket and a depth buffer that it owns or has been given. One thread at a time.
///
/// The usual sequence: attach or allocate the buffers, give the arrays and settings, ValidateSettings,
/// TransformVertices, the Render operations. The context is reference counted; the creator holds one reference.
class CPB_Context3d : public IPB_Context3d {
public:
    enum ERender : uint32_t {
        kRenderSmooth = 0,
        kRenderIntensity = 1,
        kRenderSketch = 2,
        kRenderFlat = 3,
        kRenderTexture = 4,
        kRenderGouraud = 5,
        kRenderTextureLit = 6,
        kRenderWireframe = 7,
        kRenderPoints = 8,
        kRenderPick = 9,
        kRenderEnvironment = 10,
        kRenderEnvironmentTexture = 11,
        kRenderEnvironmentTextureAlt = 12,
        kRenderShadow = 13,
        kRenderModeCount = 14,
    };
    /// The render hints the context answers.
    enum EHint : uint32_t {
        kHintFillZOnClear = 1,
        kHintPerspective = 2,
        kHintClamping = 3,
        kHintFiltering = 4,
        kHintPlanarPolygons = 5,
        kHintTexelAlpha = 6,
        kHintFlatTexel = 7,
        kHintEnvFactor = 8,
        kHintEnvDither = 9,
        kHintBumpStrength = 10,
        kHintMipBias = 11,
        kHintAlphaTableInvert = 12,
        kHintLightMap = 13,
        kHintKept = 14,
        kHintAlwaysOne = 15,
        kHintPickByPosition = 16,
        kHintBackgroundPick = 1000,
        kHintLineZOffset = 1002,
    };
    enum EDrawFlags : uint32_t { kDrawColor = 2, kDrawZRead = 4, kDrawZWrite = 8, kDrawDither = 16 };
    enum ELightCache : uint32_t {
        kLightCacheStrict = 0,
        kLightCacheVertex = 1,
        kLightCacheNone = 2,
        kLightCacheOff = 4
    };
    enum EFog : uint32_t { kFogExponential = 0, kFogLinear = 2 };
    enum EChannel : uint32_t { kChannelTexture = 0, kChannelBump = 1, kChannelEnvironment = 2 };
    enum ETextureFlag : uint32_t { kTextureRebuild = 1, kTextureManaged = 2 };
    /// The decoder pairs, each a plain decoder and its near-plane clipping twin.
    enum EDecoderPair : int {
        kPairFlat,
        kPairGouraud,
        kPairIntensity,
        kPairSketch,
        kPairWireframe,
        kPairPoints,
        kPairTexture,
        kPairEnvironment,
        kPairEnvironmentTexture,
        kPairPick,
        kPairCount,
    };
    /// The four-character type code 'soft'.
    static constexpr uint32_t kTypeSoftware = 0x736F6674;
    static constexpr int32_t kZFrameRange = 1 << 27;
    static constexpr int32_t kZTranslationLimit = 1 << 30;

    CPB_Context3d();
    ~CPB_Context3d() override;
    CPB_Context3d(const CPB_Context3d&) = delete;
    CPB_Context3d& operator=(const CPB_Context3d&) = delete;

    // Life cycle.
    virtual uint32_t AddRef();
    /// Destroys the context when the count goes from 1 to 0; nothing at 0.
    virtual uint32_t RemoveRef();
    virtual uint32_t Release() { return RemoveRef(); }
    virtual uint32_t CountRef() const { return refCount; }
    /// 0 when construction stopped for want of memory.
    virtual uint8_t IsValid() const { return constructed; }
    virtual uint32_t Type() const { return kTypeSoftware; }
    virtual uint8_t BeginRender();
    virtual void EndRender();
    virtual const CPB_PixelBucket* BeginPlatformDrawing();
    virtual void EndPlatformDrawing();
    virtual uint8_t BeginBucket() { return BeginRender(); }
    virtual void EndBucket() { EndRender(); }
    virtual uint8_t HWAccelerated() const { return 0; }

    // Render mode and decoders.
    virtual uint8_t ValidateSettings();
    virtual uint32_t GetRenderMode() const { return renderMode; }
    virtual void SetRenderMode(uint32_t mode);
    /// Negative means the current mode. Null for a family whose scanner this build lacks.
    virtual Decoder_Base* GetDecoder(int mode);
    virtual Decoder_Base* GetDecoderClipped(int mode);
    virtual Decoder_Base* GetDecoderBase(int mode) { return zClipped ? GetDecoderClipped(mode) : GetDecoder(mode); }
    virtual void UpdateScanners(uint32_t kind);
    virtual void UpdateDecoders(CPB_Point3d offset, uint32_t kind);

    // Planes, projection and transform.
    virtual float GetNearPlane() const { return nearPlane; }
    virtual float GetFarPlane() const { return farPlane; }
    virtual void SetNearPlane(float nearDistance);
    virtual void SetFarPlane(float farDistance) { farPlane = farDistance; }
    virtual float GetClipZ() const { return clipZ; }
    virtual void Project(const CPB_Point3d* in, CPB_Point3d* out) const;
    virtual void ProjectTranslate(const CPB_Point3d* in, float dx, float dy, CPB_Point3d* out) const;
    /// m is 16 floats in row order applied to row vectors.
    virtual uint8_t TransformVertices(const float* m, CPB_Point3d scale, CPB_Point3d translate, uint8_t keepOneEye);
    virtual uint8_t TransformVertices(const CPB_Matrix3d& m, CPB_Point3d scale, CPB_Point3d translate,
                                      uint8_t keepOneEye);
    virtual CPB_Point3d* TransformedVertices() { return transformed; }
    virtual CPB_Point3d* ProjectedVertices() { return projected; }
    virtual CPB_Point3d* OriginalVertices() { return vertices; }
    virtual uint8_t GetOrthographic() const { return orthographic; }
    virtual void SetOrthographic(uint8_t on) { orthographic = on; }
    virtual bool TransformLights(const CPB_Matrix3d* m);
    virtual bool TransformLights(const float* m);
    virtual void TransformView(const CPB_Matrix3d* m, uint8_t negateDirection);
    virtual void TransformView(const float* m, uint8_t negateDirection);
    virtual void SetVPScale(CPB_Point3d p) { vpScale = p; }
    virtual void SetVPTranslate(CPB_Point3d p) { vpTranslate = p; }
    virtual CPB_Point3d GetVPScale() const { return vpScale; }
    virtual CPB_Point3d GetVPTranslate() const { return vpTranslate; }
    virtual void SetPortScale(float scale);
    virtual float GetPortScale() const { return portScale; }
    virtual float ProjectZ(float depth) const;
    virtual uint8_t ProjectBBox(const float* m, const CPB_Point3d& scale, const CPB_Point3d& translate,
                                const CPB_Point3d& min, const CPB_Point3d& max, CPB_Rect3d* out);
    virtual uint8_t ProjectBBox(const CPB_Matrix3d& m, const CPB_Point3d& scale, const CPB_Point3d& translate,
                                const CPB_Point3d& min, const CPB_Point3d& max, CPB_Rect3d* out);
    /// 0 hidden, 1 possibly visible, 2 no colour bucket.
    virtual int ZVisible(const CPB_Rect* rect, float depth, uint8_t testZ, int finestLevel);
    void ComputeOrigin();
    bool PB_NormalizeMatrix(const float* src, float* dst);
    bool PB_NormalizeMatrix(const CPB_Matrix3d* src, CPB_Matrix3d* dst);

    // Back faces.
    virtual void SetBackFaceDirection(uint8_t direction);
    virtual void SetBackFaceCulling(uint8_t on);
    virtual uint8_t GetBackFaceDirection() const { return backFaceDirection; }
    virtual uint8_t GetBackFaceCulling() const { return !backFaceCullingOff; }
    virtual uint8_t SetBackFaceArrayOffset(uint32_t offset);
    virtual uint32_t GetBackFaceArrayOffset() const { return backFaceArrayOffset; }
    virtual bool ResetBackFaceArray(uint32_t triangles);
    virtual SPB_BitArrayInfo* GetBackFaceArray();
    virtual bool BackFaceTriangles(const uint32_t* indices, uint32_t count);

    // Buffers.
    /// Draws into the bucket from now on. The 16-bit layout is the process's: a 16-bit bucket of another layout than
    /// one that another context draws into is refused (0, with no bucket attached, and `LastError()` says why).
    virtual uint8_t AttachBucket(const CPB_PixelBucket& bucket);
    /// Why the last refused call was refused; empty when nothing was.
    const char* LastError() const { return lastError; }
    virtual uint8_t AttachZBuffer(const CPB_PixelBucket& bucket);
    virtual uint8_t AttachZBuffer(const CPB_PixelBucket* bucket);
    virtual uint8_t AllocInternalOffscreen(uint32_t width, uint32_t height, uint32_t depth, void* view = nullptr,
                                           int unused = 0);
    virtual uint8_t AllocInternalZBuffer();
    virtual void FreeInternalOffscreen();
    virtual void FreeInternalZBuffer();
    virtual CPB_PixelBucket* GetBucket() { return &colorBucket; }
    virtual const CPB_PixelBucket* GetZBuffer() const { return zBuffer ? &zBucket : nullptr; }
    virtual CPB_Offscreen* GetInternalOffscreen() { return internalOffscreen.get(); }
    virtual int32_t* GetInternalZBuffer() { return internalZBuffer.get(); }
    virtual int32_t Width() const { return colorBucket.mWidth; }
    virtual int32_t Height() const { return colorBucket.mHeight; }
    virtual int32_t Depth() const { return colorBucket.mDepth; }
    virtual CPB_Rect Rect() const { return {0, 0, Width(), Height()}; }
    virtual void SetClearColor(CPB_Point3d colour);
    virtual CPB_Point3d GetClearColor() const { return {clearColor[0], clearColor[1], clearColor[2]}; }
    virtual void SetZTranslation(int32_t z) { zTranslation = z; }
    virtual int32_t GetZTranslation() const { return zTranslation; }
    virtual void ClearBucket(const CPB_Rect* rect);
    virtual void ClearZBuffer(const CPB_Rect* rect);
    virtual void ClearColorAndZ(const CPB_Rect* rect);
    /// Whether the internal offscreen blits with its second blit type; 0 without one.
    virtual uint8_t GetDitherBlit() const;
    /// 0 without an internal offscreen.
    virtual uint8_t SetDitherBlit(uint8_t on);
    virtual void SetBlitOffset(int32_t x, int32_t y);
    /// Copies the clip rectangle of the internal offscreen, moved by the blit offset, into `target`.
    virtual uint8_t BlitDC(const CPB_PixelBucket* target);
    virtual void SetBlendSource(const CPB_PixelBucket* bucket);
    virtual uint8_t AllocAccum();
    virtual uint8_t ClearAccum();
    virtual void FreeAccum();
    virtual uint8_t Accum(float weight);
    virtual uint8_t AccumToColorBuffer(float weight);
    virtual CPB_Point3d GetBestOffset(int pass) const;
    virtual float GetBestWeight(int pass) const;
    virtual CPB_Point3d GetAccumOffset() const { return accumOffset; }
    virtual void SetAccumOffset(const CPB_Point3d& p) { accumOffset = p; }
    virtual void SetAccumType(uint32_t type) { accumType = type; }
    virtual uint32_t GetAccumType() const { return accumType; }
    virtual uint8_t AllocShadowBuffer();
    virtual uint8_t ClearShadowBuffer();
    virtual void FreeShadowBuffer();
    virtual const CPB_PixelBucket* GetShadowBucket() const { return shadowBucket.get(); }

    // Settings.
    virtual void SetAntiAlias(uint8_t on);
    virtual uint8_t GetAntiAlias() const { return antiAlias; }
    virtual void SetZBufferActive(uint8_t on);
    virtual uint8_t GetZBufferActive() const { return zBufferActive; }
    void SetRenderHint(int hint, int value) override { SetRenderHint(uint32_t(hint), uint32_t(value)); }
    virtual void SetRenderHint(uint32_t hint, uint32_t value);
    virtual uint32_t GetRenderHint(uint32_t hint) const;
    virtual void SetRenderHintf(uint32_t hint, float value);
    virtual float GetRenderHintf(uint32_t hint) const;
    virtual void SetRenderHint2f(uint32_t, CPB_Point2d) {}
    virtual CPB_Point2d GetRenderHint2f(uint32_t) const { return {}; }
    virtual void SetRenderHint3f(uint32_t, CPB_Point3d) {}
    virtual CPB_Point3d GetRenderHint3f(uint32_t) const { return {}; }
    virtual void SetDrawFlags(uint32_t flags);
    virtual uint32_t GetDrawFlags() const { return drawFlags; }
    virtual void SetDrawFlag(uint32_t flag, uint8_t on) { SetDrawFlags(on ? drawFlags | flag : drawFlags & ~flag); }
    virtual uint8_t GetDrawFlag(uint32_t flag) const { return (drawFlags & flag) != 0; }
    /// Null means the whole bucket. With a port scale, left and right are scaled.
    virtual void SetClipRect(const CPB_Rect* rect);
    virtual void SetClipRect(CPB_Rect rect);
    virtual CPB_Rect GetClipRect() const;
    virtual uint8_t ZClipped() const { return zClipped; }
    virtual void SetZClipped(uint8_t on) { zClipped = on; }
    virtual void SetOpacity(float value);
    virtual float GetAlpha() const { return opacity; }
    virtual void SetLineBias(float bias);
    virtual float GetLineBias() const { return lineBias; }
    virtual void SetViewDirection(CPB_Point3d p) { viewDirection = p; }
    virtual CPB_Point3d GetViewDirection() const { return viewDirection; }

    // Lights and materials.
    virtual void SetLightCount(uint32_t n);
    virtual void DefaultLight(uint32_t i);
    virtual void SetLightType(uint32_t i, uint32_t type);
    virtual void SetLightActive(uint32_t i, uint8_t active);
    virtual void SetLightDirection(uint32_t i, const CPB_Point3d& v);
    virtual void SetLightDiffuse(uint32_t i, const CPB_Point3d& c);
    virtual void SetLightSpecular(uint32_t i, const CPB_Point3d& c);
    virtual void SetLightPosition(uint32_t i, const CPB_Point3d& p);
    virtual void SetLightAttenuation(uint32_t i, uint32_t kind);
    virtual void SetLightMinMax(uint32_t i, float nearDistance, float farDistance);
    virtual void SetLightRange(uint32_t i, float start, float end);
    virtual void SetLightCache(uint32_t mode);
    virtual uint32_t GetLightCache() const { return lightCacheMode; }
    virtual void ClearLightCache();
    virtual void SetTwoSidedLighting(uint8_t on) { twoSidedLighting = on; }
    virtual uint8_t GetTwoSidedLighting() const { return twoSidedLighting; }
    virtual void SetAmbientLight(CPB_Point3d c);
    virtual void SetDiffuseColor(CPB_Point3d c) { diffuseColor = c; }
    virtual void SetAmbientColor(CPB_Point3d c);
    virtual void SetEmissiveColor(CPB_Point3d c);
    virtual void SetSpecularColor(CPB_Point3d c) { specularColor = c; }
    virtual void SetSpecularParams(float power, float scale);
    virtual void GetSpecularParams(float& power, float& scale) const;
    virtual CPB_Point3d GetAmbientLight() const { return ambientLight; }
    virtual CPB_Point3d GetAmbientColor() const { return ambientColor; }
    virtual CPB_Point3d GetEmissiveColor() const { return emissiveColor; }
    virtual CPB_Point3d GetSpecularColor() const { return specularColor; }
    virtual void SetFogType(uint32_t type) { fogType = type; }
    virtual void SetFogEnabled(uint8_t on) { fogEnabled = on; }
    virtual void SetFogColor(CPB_Point3d c);
    virtual void SetFogScatter(CPB_Point3d s);
    virtual void SetFogAmount(float amount);
    virtual void SetFogRange(float start, float end);
    virtual uint8_t GetFogEnabled() const { return fogEnabled; }
    virtual const CPB_Point3d* GetFogColor() const { return &fogColor; }
    virtual const CPB_Point3d* GetFogScatter() const { return &fogScatter; }
    virtual float GetFogAmount() const { return fogAmount; }
    /// The lit colour of one vertex.
    void ColorLight(CPB_Point3d& out, uint32_t vertex, const CPB_Point3d* normal, const CPB_Point3d* colour) const;
    /// The intensity of one vertex.
    float ColorLight(uint32_t vertex, const CPB_Point3d* normal) const;
    /// A packed 0x00RRGGBB word for an integer colour.
    uint32_t ColorLight(uint32_t vertex, const CPB_Point3d* normal, const CPB_Color3d* colour) const;
    void ComputeBaseColor();

    // Arrays.
    virtual uint8_t SetArraySpace(uint32_t vertexTotal, uint32_t normalTotal, uint32_t colorTotal, uint32_t uvTotal);
    virtual void SetVerticesArray(CPB_Point3d* array, uint32_t stride, uint32_t count);
    virtual void SetNormalsArray(CPB_Point3d* array, uint32_t stride, uint32_t count);
    virtual void SetColorsArray(CPB_Point3d* array, uint32_t stride, uint32_t count);
    virtual void SetTextureCoordsArray(CPB_Point2d* array, uint32_t stride, uint32_t count);
    virtual uint32_t GetVertexCount() const { return vertexCount; }
    /// Moves the work arrays and the settings they were made for into `buffer`; the context then draws nothing
    /// until the next transform or SetCachedArray.
    virtual void GetInternalCacheBuffer(CPB_CacheBuffer& buffer);
    virtual void GetCachedArray(std::unique_ptr<CPB_CacheBuffer>* slot);
    virtual void SetCachedArray(CPB_CacheBuffer* buffer);
    virtual void FreeCachedArray(std::unique_ptr<CPB_CacheBuffer>* slot);

    // Textures.
    virtual uint8_t SetTexture(const CPB_PixelBucket* bucket, uint64_t id, uint32_t flags, uint32_t channel);
    virtual uint8_t SetTexture(uint64_t, uint32_t, uint32_t) { return 0; }
    virtual const CPB_PixelBucket* GetTexture() const { return texture; }
    virtual uint64_t GetTextureID() const { return textureID; }
    virtual uint8_t IsTextureResident(uint64_t id) const;
    virtual uint8_t DeleteTexture(uint64_t id);
    virtual uint8_t DeleteAllTextures();
    virtual uint32_t PurgeTextures(uint32_t age);
    virtual CPB_TextureManager* GetTextureManager() { return textureManager; }
    virtual uint8_t AttachTextureManager(CPB_TextureManager* manager);
    virtual void DetachTextureManager();
    virtual void SetTextureScale(float u, float v);
    virtual void SetTextureTranslate(float u, float v);
    virtual void SetTextureFiltering(uint8_t on);
    virtual uint8_t GetTextureFiltering() const;
    virtual void SetTextureClamping(uint8_t on);
    virtual uint8_t GetTextureClamping() const;
    virtual void SetPerspectiveCorrect(uint8_t on);
    virtual uint8_t GetPerspectiveCorrect() const;
    virtual uint8_t TransformUV();
    /// Environment coordinates of the normals under m: each normal's direction mapped into the unit square.
    virtual uint8_t TransformEnv(const CPB_Matrix3d* m);
    /// The 3 x 4 of a 4 x 4, from its perspective column when it has one.
    virtual uint8_t TransformEnv(const float* m);

    /// A 256 x 256 map of the light map's ball, bound as the environment texture; 0 and unbound without memory.
    virtual uint8_t GenerateEnvMap();
    virtual uint8_t HasEnvMap() const { return envMap != nullptr; }
    virtual const CPB_PixelBucket* GetEnvMap() const;
    virtual void FreeEnvMap();

    // Picking.
    virtual uint64_t GetPickID() const { return pickID; }
    /// Records made afterwards carry it, from polygons and from lines.
    virtual void SetPickID(uint64_t id);
    /// Empties both record arrays, keeping their storage.
    virtual void ClearPickArray();
    /// Of the per-pixel records while picking by position, else of the per-polygon ones.
    virtual uint32_t GetPickCount() const;
    /// The first record of the array GetPickCount counts, sorted farthest first when asked; null when empty.
    /// Per-pixel records are CPB_ScannerPick::sZIDXY, others sZID.
    virtual const void* GetPickArray(uint8_t sort);

    // Drawing.
    virtual bool RenderPolygon(const uint32_t* indices, uint32_t count, const CPB_Point3d* colour);
    virtual bool RenderTriangles(const uint32_t* indices, uint32_t count, const CPB_Point3d* colour);
    virtual bool RenderQuads(const uint32_t* indices, uint32_t count, const CPB_Point3d* colour);
    virtual bool RenderTriStrip(const uint32_t* indices, uint32_t count, const CPB_Point3d* colour);
    virtual bool RenderQuadStrip(const uint32_t* indices, uint32_t count, const CPB_Point3d* colour);
    virtual bool RenderTriFan(const uint32_t* indices, uint32_t count, const CPB_Point3d* colour);
    virtual bool RenderPointCloud(const uint32_t* indices, uint32_t count, const CPB_Point3d* colour);
    virtual bool RenderLineStrip(const uint32_t* indices, uint32_t count, const CPB_Point3d* colour);
    virtual bool RenderLines(const uint32_t* indices, uint32_t count, const CPB_Point3d* colour);
    // The same with normal and texture index lists, which are unset again afterwards.
    virtual bool RenderPolygon(const uint32_t* indices, const uint32_t* normalIndexList,
                               const uint32_t* textureIndexList, uint32_t count, const CPB_Point3d* colour);
    virtual bool RenderTriangles(const uint32_t* indices, const uint32_t* normalIndexList,
                                 const uint32_t* textureIndexList, uint32_t count, const CPB_Point3d* colour);
    virtual bool RenderQuads(const uint32_t* indices, const uint32_t* normalIndexList, const uint32_t* textureIndexList,
                             uint32_t count, const CPB_Point3d* colour);
    virtual bool RenderTriStrip(const uint32_t* indices, const uint32_t* normalIndexList,
                                const uint32_t* textureIndexList, uint32_t count, const CPB_Point3d* colour);
    virtual bool RenderQuadStrip(const uint32_t* indices, const uint32_t* normalIndexList,
                                 const uint32_t* textureIndexList, uint32_t count, const CPB_Point3d* colour);
    virtual bool RenderTriFan(const uint32_t* indices, const uint32_t* normalIndexList,
                              const uint32_t* textureIndexList, uint32_t count, const CPB_Point3d* colour);
    virtual bool RenderPointCloud(const uint32_t* indices, const uint32_t* normalIndexList,
                                  const uint32_t* textureIndexList, uint32_t count, const CPB_Point3d* colour);
    virtual bool RenderLineStrip(const uint32_t* indices, const uint32_t* normalIndexList,
                                 const uint32_t* textureIndexList, uint32_t count, const CPB_Point3d* colour);
    virtual bool RenderLines(const uint32_t* indices, const uint32_t* normalIndexList, const uint32_t* textureIndexList,
                             uint32_t count, const CPB_Point3d* colour);
    /// A line in screen pixels through the line scanner, without depth; alpha on its 0..256 scale, truncated, and
    /// kept for later lines.
    virtual void RenderLine(float x0, float y0, float x1, float y1, const CPB_Point3d* colour, float alpha);
    virtual void RenderLine(float x0, float y0, float x1, float y1, uint32_t colour, float alpha);
    /// A large point in screen pixels, without depth.
    virtual void RenderPoint(float x, float y, const CPB_Point3d* colour, float alpha);
    virtual void RenderPoint(float x, float y, uint32_t colour, float alpha);
    virtual CPB_LineScanner* GetScannerLines() { return lines.get(); }
    virtual void SetPolyNormals(CPB_Point3d* normals);
    virtual void SetTextureIndices(const uint32_t* indices) { textureIndices = indices; }
    virtual void SetNormalIndices(const uint32_t* indices) { normalIndices = indices; }

    // The state, read by the decoders and the lighting.
    uint32_t refCount = 0;
    uint8_t constructed = 0;
    uint8_t zClipped = 0;
    uint32_t renderMode = 0;
    uint32_t isSoftware = 0;
    int32_t blitOffsetX = 0, blitOffsetY = 0;
    uint32_t clearCount = 0;
    int32_t hint14 = 12;
    CPB_PixelBucket colorBucket;
    int layout16 = -1;  ///< the 16-bit layout code that this context holds, -1 for none
    int32_t envDitherAmount = 0;
    uint32_t envDither[4][4] = {};  ///< the environment dither thresholds of envDitherAmount
    const char* lastError = "";
    CPB_PixelBucket zBucket;
    CPB_PixelBucket blendSource;
    int32_t* zBuffer = nullptr;
    int32_t zTranslation = 0;
    int32_t lineBiasZ = 0;
    CPB_Rect clipRect;
    float clearColor[3] = {0.75f, 0.75f, 0.75f};
    CPB_Point3d vpScale{1, 1, 1};
    CPB_Point3d vpTranslate;
    float nearPlane = 0.125f, invNearPlane = 8, farPlane = 16;
    float clipZ = 1;
    int32_t zBase = 0;
    uint32_t drawFlags = kDrawColor | kDrawZRead | kDrawZWrite;
    uint8_t fillZOnClear = 0;
    uint32_t accumType = 0;
    float bumpStrength = 1;
    uint8_t alphaTableInvert = 255;
    std::unique_ptr<CPB_Offscreen> internalOffscreen;
    std::unique_ptr<int32_t[]> internalZBuffer;
    uint32_t zPixelsNeeded = 0;
    uint32_t zPixelsAllocated = 0;
    uint8_t antiAlias = 1;
    uint8_t zBufferActive = 1;
    CPB_TextureManager* textureManager = nullptr;
    CPB_Array<int16_t> accumBuffer;
    std::unique_ptr<CPB_Offscreen> accumOffscreen;
    CPB_Point3d accumOffset;
    float accumWeightSum = 0;
    CPB_Array<int32_t> shadowStorage;
    std::unique_ptr<CPB_PixelBucket> shadowBucket;
    uint32_t lightCacheMode = 0;
    CPB_Point3d baseColor{0.1f, 0.1f, 0.1f};
    CPB_Point3d ambientLight{0.1f, 0.1f, 0.1f};
    CPB_Point3d specularColor{1.8f, 1.8f, 1.8f};
    CPB_Point3d emissiveColor;
    CPB_Point3d ambientColor{1, 1, 1};
    int32_t baseColorInt[3] = {};
    float specularPower = 10, specularScale = 1;
    PB_ColorLightProc colorLightProc = nullptr;
    PB_IntensityLightProc intensityLightProc = nullptr;
    uint8_t twoSidedLighting = 0;
    float opacity = 1;
    uint64_t pickID = 0;
    float lineBias = 0;
    uint8_t fogEnabled = 0;
    CPB_Point3d fogColor;
    CPB_Point3d fogScatter{0, 0.5f, 0.99609375f};
    CPB_Point3d fogScatterFactor;
    float fogAmount = 2, fogAmountFactor = 0.74f;
    float fogStart = 0.25f, fogInvRange = 1 / 15.75f;
    uint32_t fogType = kFogLinear;
    float lightAxisScale[3] = {1, 1, 1};
    float lightAxisInvScale[3] = {1, 1, 1};
    uint8_t lightScaleNonUniform = 0;
    uint8_t orthographic = 0;
    CPB_CacheBuffer internalCache;
    CPB_CacheBuffer* activeCache = &internalCache;
    int32_t renderNesting = 0;
    const CPB_PixelBucket* platformContext = nullptr;
    int32_t platformDrawingDepth = 0;
    int32_t lastDepth = -1;
    float textureScale[2] = {1, 1};
    float textureTranslate[2] = {0, 0};
    uint32_t vertexCount = 0, normalCount = 0, colorCount = 0, uvCount = 0;
    uint32_t vertexStride = 3, normalStride = 3, colorStride = 3, uvStride = 2;
    CPB_Point3d* vertices = nullptr;
    CPB_Point3d* normals = nullptr;
    CPB_Point3d* colors = nullptr;
    CPB_Point2d* uvs = nullptr;
    CPB_Point3d diffuseColor{0.5f, 0.5f, 0.5f};
    CPB_Point3d* transformed = nullptr;
    CPB_Point3d* projected = nullptr;
    CPB_Point3d* litColors = nullptr;
    CPB_Point3d* litFor = nullptr;
    CPB_Point2d* transformedUVs = nullptr;
    CPB_Point2d* envCoords = nullptr;
    float* lightCache = nullptr;
    CPB_PixelBucket textureBucket;
    CPB_MipMap* textureMipMap = nullptr;
    std::shared_ptr<CPB_MipMap> textureMipMapHold;  ///< keeps the bound mip map alive beyond its manager entry
    const CPB_PixelBucket* texture = nullptr;
    int32_t textureDepth = -2;
    uint64_t textureID = 0;
    const uint32_t* textureIndices = nullptr;
    const uint32_t* normalIndices = nullptr;
    std::unique_ptr<CPB_Scanner> flatScanner;
    std::unique_ptr<CPB_ScannerGouraud> gouraudScanner;
    std::unique_ptr<CPB_ScannerIntensity> intensityScanner;
    std::unique_ptr<CPB_ScannerSketch> sketchScanner;
    std::unique_ptr<CPB_ScannerTextureRGB> textureRGBScanner;
    std::unique_ptr<CPB_ScannerTexture> textureScanner;
    std::unique_ptr<CPB_ScannerEnv> envScanner;
    std::unique_ptr<CPB_ScannerPick> pickScanner;
    std::unique_ptr<CPB_LineScanner> lines;
    std::unique_ptr<CPB_LineScannerEnv> envLines;
    const CPB_PixelBucket* envTexture = nullptr;
    CPB_PixelBucket envTextureBucket;  ///< the context's copy, which envTexture points to
    std::unique_ptr<CPB_Offscreen> envMap;
    CPB_PixelBucket bumpBucket;              ///< level 0 of the bound bump map, or invalid
    std::shared_ptr<CPB_MipMap> bumpMipMap;  ///< keeps the bound bump map alive beyond its manager entry
    std::unique_ptr<CPB_LightMap> lightMap;  ///< drawn into a generated environment map
    std::unique_ptr<Decoder_Base> decoders[kPairCount][2];
    Decoder_Base* currentDecoder = nullptr;
    Decoder_Base* currentClippedDecoder = nullptr;
    CPB_Point3d cameraOrigin;
    CPB_Point3d viewDirection{0, 0, 1};
    CPB_Point3d decoderOffset;
    uint8_t backFaceDirection = 1;
    uint8_t backFaceCullingOff = 0;
    CPB_BitArray backFaces;
    uint32_t backFaceArrayOffset = 0;
    float envFactor = 0;
    CPB_Matrix3d viewMatrix{};
    float negTranslate[3] = {};
    float invScale[3] = {1, 1, 1};
    uint8_t originValid = 0;
    float portScale = 1;
    CPB_Array<CPB_Light3d> lights;
    CPB_MaterialList materials;
    SPB_BitArrayInfo backFaceInfo;

private:
    void ModifyDitherEnv(int32_t amount);
    /// AttachBucket once the bucket's 16-bit layout, if any, is held.
    uint8_t AttachHeldBucket(const CPB_PixelBucket& bucket);
    void Release16Bit();
    void UpdateScannerProcs();
    void UpdateZTranslate();
    /// The lines' depth offset: the polygons' and the line bias, held to the int range however large the bias.
    int32_t LineZOffset() const;
    /// The 32-bit copy through which accumulation reads and writes a bucket of another depth, made at the bucket's
    /// size; null without memory.
    const CPB_PixelBucket* AccumCopy();
    /// Points the context and its decoders at no work arrays, after they have left the active cache.
    void ForgetWorkArrays();
    void SetTextureMode();
    /// Every span scanner, for the loops that hand a setting to all of them.
    template <class F>
    void ForEachScanner(F&& f);
    /// The clip rectangle limited to the colour bucket, which is what scanners and the context's own loops use.
    CPB_Rect UsableClip() const;
    /// A rectangle's left and right scaled by the port scale into the bucket's columns, and back.
    CPB_Rect ToPort(CPB_Rect rect) const;
    CPB_Rect FromPort(CPB_Rect rect) const;
    /// `rect` (scaled by the port scale) or the whole bucket, within UsableClip.
    CPB_Rect ClearArea(const CPB_Rect* rect) const;
    bool MatrixTransform(const float* m, const CPB_Point3d& scale, const CPB_Point3d& translate, const CPB_Point3d* src,
                         CPB_Point3d* eye, CPB_Point3d* screen, float* marks, uint32_t count, uint8_t keepOneEye);
    /// The texture, RGB-texture and environment scanners, which sample the colour texture.
    std::array<CPB_ScannerGouraud*, 3> TextureScanners() const;
    uint8_t SetEnvironmentTexture(const CPB_PixelBucket* bucket);
    uint8_t SetBumpMap(const CPB_PixelBucket* bucket, uint64_t id, uint32_t flags);
    void ClearBumpMap();
    void BindColorTexture(const CPB_PixelBucket* bucket, std::shared_ptr<CPB_MipMap> mip);
    void UnbindColorTexture();
    CPB_Light3d* Light(uint32_t i);
    SLightSum SumLights(uint32_t vertex, const CPB_Point3d* normal) const;
    template <class Op>
    bool Render(const uint32_t* indices, uint32_t count, const CPB_Point3d* colour, Op op);
    template <class Op>
    bool RenderIndexed(const uint32_t* indices, const uint32_t* normalIndexList, const uint32_t* textureIndexList,
                       uint32_t count, const CPB_Point3d* colour, Op op);

    CPB_Point3d bboxCorners[8];
    CPB_Point3d bboxProjected[8];
    CPB_Point3d bboxTransformed[8];
    float bboxMarks[8] = {};
};

/// Turns an 8-bit picture into bump texels in place: the horizontal slope in the low nibble, the vertical in the
/// high one, each biased by 7 (0x77 is flat), from neighbours scaled by strength / 256.
void BumpEmboss(CPB_PixelBucket* bucket, int strength);
/// Scales the three columns of the 3 x 3 part to unit length.
void PB_NormalizeColumns(CPB_Matrix3d* m);

/// How many vertices were lit and polygons drawn since the last transform; nothing reads them but a profiler.
extern std::atomic<uint32_t> glightcount;
extern std::atomic<uint32_t> gpolycount;

/// Appends a per-pixel and a per-polygon hit to the context's pick arrays; nothing without a context.
void PB_C3D_AddPickProcXY(int32_t depth, uint64_t id, int32_t x, int32_t y, void* context);
void PB_C3D_AddPickProc(int32_t depth, uint64_t id, int32_t x, int32_t y, void* context);

/// Makes a context for the pixel maps; the application installs it as gMake3dContext.
std::unique_ptr<IPB_Context3d> PB_Make3dContext();
