/*
 * Holds the state of a software 3D renderer and hands it to the decoders, scanners and line
 * scanners that draw. A render mode selects a plain and a clipped decoder, and the indexed draw
 * calls go to one of them by zClipped. Setters store a value and then push it on, directly or
 * through UpdateScanners, whose procedures are chosen again where the setting affects them.
 * Indexed drawing needs a valid colour bucket and transformed positions first. Pick hits from the
 * line callbacks collect in the pick scanner's arrays, which GetPickArray sorts and returns.
 */
#include "raster3d/pb_context.h"

#include <algorithm>

#include "media/support/pb_numeric.h"
#include "media/support/pb_offscreen.h"
#include "raster3d/pb_array_sorter.h"
#include "raster3d/pb_decode.h"
#include "raster3d/pb_fixed.h"
#include "raster3d/pb_light_map.h"
#include "raster3d/pb_line_scanner_env.h"
#include "raster3d/pb_mip_map.h"
#include "raster3d/pb_pick.h"
#include "raster3d/pb_scanner_env.h"
#include "raster3d/pb_scanner_intensity.h"
#include "raster3d/pb_scanner_pick.h"
#include "raster3d/pb_scanner_texture.h"
#include "raster3d/pb_span_template.h"
#include "raster3d/pb_texture_manager.h"

namespace {

/// Channels of the clear and fog colours stay below full.
constexpr float kColorCeiling = 0.99609375f;
constexpr int kDitherBase[16] = {8, 184, 104, 216, 152, 40, 248, 82, 200, 120, 168, 24, 88, 232, 56, 136};
constexpr int kDitherShift = 12;

/// The scanner updates of UpdateScanners.
enum EScannerUpdate : uint32_t { kUpdateBuckets = 0, kUpdateZ = 1, kUpdateClip = 2, kUpdateProcs = 3, kUpdateAA = 4 };

// Limits the upper end only; negative channels pass through unchanged.
CPB_Point3d Capped(CPB_Point3d c) {
    return {std::min(c.x, kColorCeiling), std::min(c.y, kColorCeiling), std::min(c.z, kColorCeiling)};
}

/// The decoder pair of a render mode.
CPB_Context3d::EDecoderPair PairOf(uint32_t mode) {
    using C = CPB_Context3d;
    // Smooth and Gouraud modes have no case of their own and reach the default, as does an unknown
    // mode number. Modes that share a pair are told apart by scanner settings made in
    // SetRenderMode and SetTextureMode.
    switch (mode) {
        case C::kRenderIntensity: return C::kPairIntensity;
        case C::kRenderSketch: return C::kPairSketch;
        case C::kRenderFlat: return C::kPairFlat;
        case C::kRenderTexture:
        case C::kRenderTextureLit: return C::kPairTexture;
        case C::kRenderWireframe: return C::kPairWireframe;
        case C::kRenderPoints: return C::kPairPoints;
        case C::kRenderPick:
        case C::kRenderShadow: return C::kPairPick;
        case C::kRenderEnvironment: return C::kPairEnvironment;
        case C::kRenderEnvironmentTexture:
        case C::kRenderEnvironmentTextureAlt: return C::kPairEnvironmentTexture;
        default: return C::kPairGouraud;
    }
}

bool IsPowerOfTwo(int32_t v) {
    // Subtracting 1 flips the lowest set bit and those below it, so a single-bit value leaves
    // nothing: 64 & 63 is 0, but 96 & 95 is 64. Zero would pass that test and is refused first.
    return v > 0 && (v & (v - 1)) == 0;
}

}  // namespace

/// Rebuilds this context's environment dither thresholds for an amount: the base values shifted by amount + 12.
/// They are the context's own, so that one context's amount never reaches another's pixels.
void CPB_Context3d::ModifyDitherEnv(int32_t amount) {
    envDitherAmount = amount;
    const int s = amount + kDitherShift;
    for (int i = 0; i < 16; ++i) {
        const uint32_t base = uint32_t(kDitherBase[i]);
        // Shifting a 32-bit value by 32 or more is undefined, so such amounts give 0. With amount
        // 0 the first entry is 8 << 12 = 32768; with amount -14 the shift is -2 and the entry 8 >>
        // 2 = 2.
        envDither[i / 4][i % 4] = s > 0 ? (s < 32 ? base << s : 0) : (-s < 32 ? base >> -s : 0);
    }
    envScanner->mEnvDither = envDither;
}

// The scanners exist before the body runs because the setters in it already write to them. The
// decoders must be wired before SetRenderMode, which looks up the current pair.
CPB_Context3d::CPB_Context3d()
    : flatScanner(std::make_unique<CPB_Scanner>()),
      gouraudScanner(std::make_unique<CPB_ScannerGouraud>()),
      intensityScanner(std::make_unique<CPB_ScannerIntensity>()),
      sketchScanner(std::make_unique<CPB_ScannerSketch>()),
      textureRGBScanner(std::make_unique<CPB_ScannerTextureRGB>()),
      textureScanner(std::make_unique<CPB_ScannerTexture>()),
      envScanner(std::make_unique<CPB_ScannerEnv>()),
      pickScanner(std::make_unique<CPB_ScannerPick>()),
      lines(std::make_unique<CPB_LineScanner>()),
      envLines(std::make_unique<CPB_LineScannerEnv>()) {
    ModifyDitherEnv(0);
    SetRenderHint(kHintAlphaTableInvert, 1u);
    // Each pair with the scanners it draws into.
    const struct {
        EDecoderPair pair;
        // Wireframe and points have no surface scanner and draw through the line scanner alone.
        EPB_Family family;
        CPB_Scanner* scanner;
        CPB_LineScanner* lineScanner;
    } wiring[] = {
        {kPairFlat, EPB_Family::kFlat, flatScanner.get(), lines.get()},
        {kPairGouraud, EPB_Family::kGouraud, gouraudScanner.get(), lines.get()},
        {kPairIntensity, EPB_Family::kIntensity, intensityScanner.get(), lines.get()},
        {kPairSketch, EPB_Family::kSketch, sketchScanner.get(), lines.get()},
        {kPairWireframe, EPB_Family::kWireframe, nullptr, lines.get()},
        {kPairPoints, EPB_Family::kPoints, nullptr, lines.get()},
        {kPairTexture, EPB_Family::kTexture, textureScanner.get(), lines.get()},
        {kPairEnvironment, EPB_Family::kEnvironment, envScanner.get(), envLines.get()},
        {kPairEnvironmentTexture, EPB_Family::kEnvironmentTexture, envScanner.get(), envLines.get()},
        {kPairPick, EPB_Family::kFlat, pickScanner.get(), lines.get()},
    };
    for (const auto& w : wiring) {
        const PB_DecoderPair made = PB_MakeDecoders(w.family);
        // The table takes ownership of both decoders, while the scanners they are given remain the
        // context's.
        decoders[w.pair][0].reset(made.plain);
        decoders[w.pair][1].reset(made.clipped);
        for (auto& d : decoders[w.pair]) {
            d->scanner = w.scanner;
            d->rgbScanner = textureRGBScanner.get();
            d->lineScanner = w.lineScanner;
            // Picking uses decoders of the flat family; its own scanner and this flag set it apart
            // from ordinary flat drawing.
            d->useFixedColor = w.pair == kPairPick;
        }
    }
    // The callback is a plain function, so the context travels with it as user data and is cast
    // back there.
    lines->mPickData = this;
    lines->mPickProc = PB_C3D_AddPickProc;
    SetNearPlane(0.125f);
    SetFarPlane(16);
    SetLineBias(0);
    SetBackFaceCulling(1);
    SetBackFaceDirection(1);
    SetPerspectiveCorrect(1);
    // Failure here leaves the object without its first reference and with constructed unset.
    if (!lights.SetCount(1))
        return;  // IsValid answers 0
    lights[0].SetDefault();
    SetLightCache(kLightCacheStrict);
    ComputeBaseColor();
    SetFogRange(0.25f, 16);
    SetFogScatter({0, 0.5f, kColorCeiling});
    SetFogAmount(2);
    SetRenderMode(kRenderSmooth);
    SetAntiAlias(1);
    SetZBufferActive(1);
    SetClearColor({0.75f, 0.75f, 0.75f});
    textureManager = new CPB_TextureManager;
    textureManager->AddRef();
    NV_BuildInvSqrtTable();
    // Buckets come before procedures, because UpdateScannerProcs does nothing without a valid
    // colour bucket. Antialiasing needs no entry: SetAntiAlias has already pushed it.
    for (uint32_t kind : {kUpdateBuckets, kUpdateZ, kUpdateClip, kUpdateProcs})
        UpdateScanners(kind);
    UpdateDecoders({}, Decoder_Base::kUpdateArrays);
    constructed = 1;
    AddRef();
    UpdateZTranslate();
}

CPB_Context3d::~CPB_Context3d() {
    // Only what has not been used since this context's last clear: a manager shared with other contexts keeps
    // the textures they still draw with.
    PurgeTextures(0);
    UnbindColorTexture();
    DetachTextureManager();
    // Closes drawing that is still open, one level at a time, so that the offscreen's own end call
    // runs before the offscreen is freed.
    while (platformDrawingDepth > 0)
        EndPlatformDrawing();
    FreeInternalOffscreen();
    FreeInternalZBuffer();
    FreeAccum();
    FreeShadowBuffer();
    FreeEnvMap();
    Release16Bit();
    ClearBumpMap();
}

std::unique_ptr<IPB_Context3d> PB_Make3dContext() {
    return std::make_unique<CPB_Context3d>();
}

uint32_t CPB_Context3d::AddRef() {
    return ++refCount;
}

uint32_t CPB_Context3d::RemoveRef() {
    // A count already at 0 stays there instead of wrapping to the largest value.
    if (refCount == 0)
        return 0;
    if (--refCount == 0) {
        delete this;
        // The object is gone, so the result is a constant and not the member.
        return 0;
    }
    return refCount;
}

uint8_t CPB_Context3d::BeginRender() {
    ++renderNesting;
    return 1;
}

void CPB_Context3d::EndRender() {
    --renderNesting;
}

const CPB_PixelBucket* CPB_Context3d::BeginPlatformDrawing() {
    // Only the outermost call opens the offscreen; nested calls return the same bucket and count
    // up. When opening fails the depth stays 0, and a matching EndPlatformDrawing does nothing.
    if (platformDrawingDepth == 0)
        platformContext = internalOffscreen ? internalOffscreen->BeginPlatformDrawing() : nullptr;
    if (platformContext)
        ++platformDrawingDepth;
    return platformContext;
}

void CPB_Context3d::EndPlatformDrawing() {
    // The depth drops inside the test, so inner calls only count down and the last one closes the
    // offscreen.
    if (platformDrawingDepth > 0 && --platformDrawingDepth == 0 && platformContext) {
        if (internalOffscreen)
            internalOffscreen->EndPlatformDrawing();
        platformContext = nullptr;
    }
}

// Render modes and decoders.

Decoder_Base* CPB_Context3d::GetDecoder(int mode) {
    // A negative mode means the current one. The second index is 0 for the plain decoder and 1 for
    // the clipped one; the context keeps ownership.
    return decoders[PairOf(mode < 0 ? renderMode : uint32_t(mode))][0].get();
}

Decoder_Base* CPB_Context3d::GetDecoderClipped(int mode) {
    return decoders[PairOf(mode < 0 ? renderMode : uint32_t(mode))][1].get();
}

void CPB_Context3d::SetRenderMode(uint32_t mode) {
    // Pick and shadow modes share one scanner, so entering either, even from the other, must
    // switch the scanner's own mode and choose its procedure again.
    if (mode != renderMode && (mode == kRenderPick || mode == kRenderShadow)) {
        pickScanner->mPickMode = mode == kRenderPick ? CPB_ScannerPick::kModePick : CPB_ScannerPick::kModeShadow;
        pickScanner->UpdateScanner();
    }
    // Stored before the calls below, since the decoder lookup with -1 and SetTextureMode both read
    // it.
    renderMode = mode;
    currentDecoder = GetDecoder(-1);
    currentClippedDecoder = GetDecoderClipped(-1);
    SetTextureMode();
}

void CPB_Context3d::SetTextureMode() {
    // Smooth mode draws through this same scanner, so the texture must be taken away outside
    // Gouraud mode or it would show on smooth surfaces too.
    const bool keepsGouraudTexture = renderMode == kRenderGouraud && texture;
    gouraudScanner->SetTexture(keepsGouraudTexture ? texture : nullptr, 0);
    gouraudScanner->mMipMap = keepsGouraudTexture ? textureMipMap : nullptr;
    // Mode 12 scales the environment's texels by the current colour.
    envScanner->mEnvTint = envLines->mTint = renderMode == kRenderEnvironmentTextureAlt;
    const bool linesTextured = renderMode == kRenderTexture || renderMode == kRenderGouraud ||
                               renderMode == kRenderTextureLit || renderMode == kRenderEnvironment ||
                               renderMode == kRenderEnvironmentTexture || renderMode == kRenderEnvironmentTextureAlt;
    // Lines follow a wider set of modes than the Gouraud scanner. The texture goes in before
    // UpdateTextureScale, which has to work from the new one.
    for (CPB_LineScanner* l : {lines.get(), static_cast<CPB_LineScanner*>(envLines.get())}) {
        l->SetTexture(linesTextured ? texture : nullptr, 0);
        l->mMipMap = linesTextured ? textureMipMap : nullptr;
        l->UpdateTextureScale();
    }
}

// Lowers the render mode step by step to one that the current texture, environment map and normals
// can support. The result is stored as the new mode, so supplying the missing data later does not
// by itself bring the earlier mode back.
uint8_t CPB_Context3d::ValidateSettings() {
    uint32_t mode = GetRenderMode();
    // A texture needs coordinates and sides that are powers of two: 256 by 64 will do, 300 by 64
    // will not.
    const bool textureUsable =
        uvs && texture && texture->mValid && IsPowerOfTwo(texture->mWidth) && IsPowerOfTwo(texture->mHeight);
    const bool kEnvUsable = envTexture && envTexture->mValid && envTexture->mWidth == 256 && envTexture->mHeight == 256;
    const auto textured = [](uint32_t m) {
        return m == kRenderTexture || m == kRenderTextureLit || m == kRenderEnvironmentTexture ||
               m == kRenderEnvironmentTextureAlt;
    };
    // The order of these tests matters, because this fallback is itself checked next. Texture mode
    // without a usable texture first becomes environment mode, and then flat if there is no usable
    // environment map either.
    if (!textureUsable && textured(mode))
        mode = kRenderEnvironment;
    // Combined environment and texture modes arrive here with a usable texture and keep it when
    // just the environment map is missing.
    if ((mode == kRenderEnvironment || mode == kRenderEnvironmentTexture || mode == kRenderEnvironmentTextureAlt) &&
        !kEnvUsable)
        mode = textureUsable ? kRenderTexture : kRenderFlat;
    // Modes that need normals give way last: lit texture becomes plain texture, while smooth and
    // environment become flat. Plain texture and Gouraud modes go on without normals.
    if (!normals) {
        if (mode == kRenderTextureLit || mode == kRenderEnvironmentTexture || mode == kRenderEnvironmentTextureAlt)
            mode = textureUsable ? kRenderTexture : kRenderFlat;
        else if (mode == kRenderSmooth || mode == kRenderEnvironment)
            mode = kRenderFlat;
    }
    // A bump map must match the texture in both dimensions. One that does not is dropped, and the
    // scanners choose their procedures again without it.
    if (bumpBucket.mValid && textureBucket.mValid &&
        (bumpBucket.mWidth != textureBucket.mWidth || bumpBucket.mHeight != textureBucket.mHeight)) {
        ClearBumpMap();
        UpdateScanners(kUpdateProcs);
    }
    // Called even when the mode is unchanged, which refreshes the decoders and the textures held
    // by the scanners.
    SetRenderMode(mode);
    return 1;
}

void CPB_Context3d::UpdateDecoders(CPB_Point3d offset, uint32_t kind) {
    // Remembered so that SetRenderHintf can trigger an update later without changing the offset.
    decoderOffset = offset;
    for (auto& pair : decoders)
        for (auto& d : pair)
            if (d)
                d->Update(this, kind);
}

// Scanners.

template <class F>
void CPB_Context3d::ForEachScanner(F&& f) {
    // The two line scanners are not visited, so a setting that concerns lines as well must be
    // given to them separately by the caller. A new surface scanner has to be added here to
    // receive the shared settings.
    f(*flatScanner);
    f(*gouraudScanner);
    f(*intensityScanner);
    f(*sketchScanner);
    f(*textureRGBScanner);
    f(*textureScanner);
    f(*envScanner);
    f(*pickScanner);
}

CPB_Rect CPB_Context3d::UsableClip() const {
    CPB_Rect r{std::max(clipRect.left, 0), std::max(clipRect.top, 0), std::min(clipRect.right, Width()),
               std::min(clipRect.bottom, Height())};
    // A clip wholly outside the picture becomes empty instead of negative. With 800 pixels of
    // width, a clip from 900 to 1000 gives left 900 and right 800, and right is then raised to
    // 900.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

void CPB_Context3d::UpdateScanners(uint32_t kind) {
    switch (kind) {
        case kUpdateBuckets:
            // An invalid bucket is passed as null, so the scanners are not left pointing at a
            // description without pixels.
            ForEachScanner([&](CPB_Scanner& s) { s.SetBucket(colorBucket.mValid ? &colorBucket : nullptr); });
            lines->mDest = envLines->mDest = colorBucket.mValid ? &colorBucket : nullptr;
            // Without a blend source the environment scanner reads from the picture it draws into.
            envScanner->mAuxBucket = blendSource.mValid ? blendSource : colorBucket;
            break;
        case kUpdateZ:
            ForEachScanner([&](CPB_Scanner& s) { s.mZBuffer = zBufferActive ? zBuffer : nullptr; });
            // The pick scanner gets the z-buffer even when depth testing is switched off. This has
            // to follow the loop, which visits that scanner too and may have set null.
            pickScanner->mZBuffer = zBuffer;
            lines->mZBuffer = envLines->mZBuffer = zBufferActive ? zBuffer : nullptr;
            // A z-buffer that appears or disappears affects which procedures fit, so they are
            // chosen after it is in place.
            UpdateScannerProcs();
            break;
        case kUpdateClip: {
            const CPB_Rect usable = UsableClip();
            ForEachScanner([&](CPB_Scanner& s) { s.SetClipRect(usable); });
            lines->SetClipRect(usable);
            envLines->SetClipRect(usable);
            break;
        }
        case kUpdateProcs: UpdateScannerProcs(); break;
        case kUpdateAA:
            lines->SetAntiAlias(antiAlias);
            envLines->SetAntiAlias(antiAlias);
            break;
        default: break;
    }
    lastDepth = colorBucket.mDepth;
}

void CPB_Context3d::UpdateScannerProcs() {
    // Without a picture the choice is put off. The bucket update does not come here itself, so a
    // procedure update belongs after it, in the order the constructor uses.
    if (!colorBucket.mValid)
        return;
    flatScanner->UpdateScanner();
    gouraudScanner->UpdateScanner();
    intensityScanner->UpdateScanner();
    sketchScanner->UpdateScanner();
    textureScanner->UpdateScanner();
    envScanner->UpdateScanner();
    pickScanner->UpdateScanner();
    textureRGBScanner->UpdateScanner();
}

void CPB_Context3d::UpdateZTranslate() {
    // Surfaces get the translation and base alone; lines add their bias through LineZOffset, which
    // shifts them in depth against the surfaces they lie on.
    ForEachScanner([&](CPB_Scanner& s) { s.mZTranslate = zTranslation + zBase; });
    lines->mZOffset = envLines->mZOffset = LineZOffset();
}

int32_t CPB_Context3d::LineZOffset() const {
    // Summed in 64 bits because the bias may already sit at the end of the int32 range, then
    // limited to that range.
    const int64_t sum = int64_t{zTranslation} + zBase + lineBiasZ;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// Settings.

void CPB_Context3d::SetNearPlane(float nearDistance) {
    // The floor keeps the inverse finite: a distance of 0 becomes 0.002, and the inverse about
    // 500.
    nearPlane = std::max(nearDistance, 0.002f);
    invNearPlane = 1 / nearPlane;
}

void CPB_Context3d::SetAntiAlias(uint8_t on) {
    antiAlias = on;
    UpdateScanners(kUpdateAA);
}

void CPB_Context3d::SetZBufferActive(uint8_t on) {
    zBufferActive = on;
    UpdateScanners(kUpdateZ);
}

void CPB_Context3d::SetDrawFlags(uint32_t flags) {
    drawFlags = flags;
    ForEachScanner([&](CPB_Scanner& s) { s.mDrawFlags = flags; });
    // Flags are in place in all the surface scanners before their procedures are chosen again.
    UpdateScannerProcs();
}

void CPB_Context3d::SetOpacity(float value) {
    if (value == opacity)
        return;
    opacity = value;
    // Not a number draws nothing, as an opacity of 0 does.
    const int32_t alpha = value >= 1 ? 256 : value > 0 ? static_cast<int32_t>(256 * value) : 0;
    // Full opacity is 256 and 0.5 gives 128. The intensity, sketch and pick scanners are left out
    // and keep their alpha. The casts give the list one element type.
    for (CPB_Scanner* s : {flatScanner.get(), static_cast<CPB_Scanner*>(gouraudScanner.get()),
                           static_cast<CPB_Scanner*>(envScanner.get()), static_cast<CPB_Scanner*>(textureScanner.get()),
                           static_cast<CPB_Scanner*>(textureRGBScanner.get())})
        s->mAlpha = alpha;
    lines->SetAlpha(uint32_t(alpha));
    envLines->SetAlpha(uint32_t(alpha));
    UpdateScannerProcs();
}

void CPB_Context3d::SetClipRect(const CPB_Rect* rect) {
    SetClipRect(rect ? *rect : CPB_Rect{0, 0, Width(), Height()});
}

CPB_Rect CPB_Context3d::ToPort(CPB_Rect rect) const {
    // Scaling is horizontal only: with a scale of 2, a clip from 10 to 50 becomes 20 to 100 while
    // top and bottom stay. Saturation keeps huge edges within the integer range.
    if (portScale != 1) {
        rect.left = PB_FloatToIntSaturated(float(rect.left) * portScale);
        rect.right = PB_FloatToIntSaturated(float(rect.right) * portScale);
    }
    return rect;
}

CPB_Rect CPB_Context3d::FromPort(CPB_Rect rect) const {
    if (portScale != 1) {
        rect.left = PB_FloatToIntSaturated(float(rect.left) / portScale);
        rect.right = PB_FloatToIntSaturated(float(rect.right) / portScale);
    }
    return rect;
}

void CPB_Context3d::SetClipRect(CPB_Rect rect) {
    // The clip is kept in scaled coordinates, and GetClipRect converts it back. Without a valid
    // picture it is just stored, and the scanners receive it with the next clip update.
    clipRect = ToPort(rect);
    if (colorBucket.mValid)
        UpdateScanners(kUpdateClip);
}

CPB_Rect CPB_Context3d::GetClipRect() const {
    return FromPort(clipRect);
}

void CPB_Context3d::SetPortScale(float scale) {
    // Accepted only once the colour bucket has an address. Set it before the clip, since
    // SetClipRect scales with the value in force at that moment.
    if (colorBucket.mBaseAddr)
        portScale = scale;
}

void CPB_Context3d::SetClearColor(CPB_Point3d colour) {
    const CPB_Point3d c = Capped(colour);
    clearColor[0] = c.x, clearColor[1] = c.y, clearColor[2] = c.z;
}

void CPB_Context3d::SetLineBias(float bias) {
    lineBias = bias;
    // One unit of bias is a 4096th of the z range. The lines do not see the result until
    // UpdateZTranslate or the line offset hint passes it on.
    lineBiasZ = PB_FloatToIntSaturated(float(kZFrameRange >> 12) * bias);
}

void CPB_Context3d::SetBlitOffset(int32_t x, int32_t y) {
    blitOffsetX = x, blitOffsetY = y;
}

void CPB_Context3d::SetBlendSource(const CPB_PixelBucket* bucket) {
    // Copies the description, not the pixels, so the caller's pixels must outlive its use. The
    // bucket update hands it to the environment scanner.
    blendSource = bucket ? *bucket : CPB_PixelBucket{};
}

void CPB_Context3d::SetFogColor(CPB_Point3d c) {
    fogColor = Capped(c);
}

void CPB_Context3d::SetFogScatter(CPB_Point3d s) {
    fogScatter = s;
    const auto factor = [](float v) {
        // The divisor reaches 0 at a scatter of 1.25, where the factor becomes 0 instead of
        // infinite. A scatter of 0 gives 1 / 0.5 = 2.
        const float d = 0.5f - 0.4f * v;
        return d != 0 ? 1 / d : 0.0f;
    };
    fogScatterFactor = {factor(s.x), factor(s.y), factor(s.z)};
}

void CPB_Context3d::SetFogAmount(float amount) {
    fogAmount = amount;
    // Maps 0 to 0.75 and 100 to 0.25, falling evenly; the constructor's amount of 2 gives 0.98 *
    // 0.5 + 0.25 = 0.74.
    fogAmountFactor = (amount / -100 + 1) * 0.5f + 0.25f;
}

void CPB_Context3d::SetFogRange(float start, float end) {
    fogStart = start;
    // An empty range gives 0 instead of dividing by zero. The constructor's 0.25 to 16 gives 1 /
    // 15.75, about 0.063.
    fogInvRange = end != start ? 1 / (end - start) : 0.0f;
}

void CPB_Context3d::SetRenderHint(uint32_t hint, uint32_t value) {
    switch (hint) {
        case kHintFillZOnClear: fillZOnClear = static_cast<uint8_t>(value); break;
        case kHintPerspective: SetPerspectiveCorrect(static_cast<uint8_t>(value)); break;
        case kHintClamping: SetTextureClamping(static_cast<uint8_t>(value)); break;
        case kHintFiltering: SetTextureFiltering(static_cast<uint8_t>(value)); break;
        case kHintPlanarPolygons: textureScanner->mPlanarPolygons = value != 0; break;
        case kHintTexelAlpha:
            // One scanner's flag stands for all three, which are set together here. Procedures are
            // chosen again only on a real change.
            if ((value != 0) != textureScanner->mTexelAlpha) {
                textureScanner->mTexelAlpha = textureRGBScanner->mTexelAlpha = envScanner->mTexelAlpha = value != 0;
                UpdateScanners(kUpdateProcs);
            }
            break;
        case kHintFlatTexel: textureScanner->mColor = value; break;
        case kHintEnvDither: ModifyDitherEnv(static_cast<int32_t>(value)); break;
        case kHintAlphaTableInvert:
            if (value != alphaTableInvert) {
                alphaTableInvert = static_cast<uint8_t>(value);
                ForEachScanner([&](CPB_Scanner& s) { s.SetAlphaTableInvert(alphaTableInvert); });
            }
            break;
        case kHintKept: hint14 = static_cast<int32_t>(value); break;
        case kHintLightMap:
            if ((value != 0) != envScanner->mLightMapped) {
                envScanner->mLightMapped = value != 0;
                UpdateScanners(kUpdateProcs);
            }
            break;
        case kHintPickByPosition:
            // The scanner flag and the line callback must switch together: the flag decides which
            // list GetPickCount and GetPickArray read, and the callback decides which one line
            // hits enter.
            pickScanner->mPickPixels = value != 0;
            lines->mPickProc = value ? PB_C3D_AddPickProcXY : PB_C3D_AddPickProc;
            break;
        case kHintBackgroundPick:
            // Records a hit for the current pick ID without drawing anything, with its depth taken
            // from clipZ. It does nothing while picking by position.
            if (!pickScanner->mPickPixels)
                pickScanner->mHits.Add({pickID, static_cast<int32_t>(clipZ * 134217728.0f), 0, 0});
            break;
        // The value is ignored; the hint makes the lines take up a bias set since the last update.
        case kHintLineZOffset: lines->mZOffset = envLines->mZOffset = LineZOffset(); break;
        default: break;
    }
}

uint32_t CPB_Context3d::GetRenderHint(uint32_t hint) const {
    switch (hint) {
        case kHintFillZOnClear: return fillZOnClear;
        case kHintPerspective: return GetPerspectiveCorrect();
        case kHintClamping: return GetTextureClamping();
        case kHintFiltering: return GetTextureFiltering();
        case kHintPlanarPolygons: return textureScanner->mPlanarPolygons;
        case kHintTexelAlpha: return textureScanner->mTexelAlpha;
        case kHintFlatTexel: return textureScanner->mColor;
        case kHintEnvDither: return static_cast<uint32_t>(envDitherAmount);
        case kHintAlphaTableInvert: return alphaTableInvert;
        case kHintKept: return static_cast<uint32_t>(hint14);
        // Can be read but not set. Background pick and line offset are the reverse: they act when
        // set and read as 0.
        case kHintAlwaysOne: return 1;
        case kHintLightMap: return envScanner->mLightMapped;
        case kHintPickByPosition: return pickScanner->mPickPixels;
        default: return 0;
    }
}

void CPB_Context3d::SetRenderHintf(uint32_t hint, float value) {
    if (hint == kHintEnvFactor && value != envFactor) {
        envFactor = value;
        // The decoders have to take up the new factor; the stored offset is passed back in because
        // UpdateDecoders overwrites it.
        UpdateDecoders(decoderOffset, Decoder_Base::kUpdateTransform);
    } else if (hint == kHintBumpStrength) {
        bumpStrength = value;
        envScanner->SetBumpStrength(value);
    } else if (hint == kHintMipBias && textureMipMap) {
        // The bias lives in the mip map, so without one the value is dropped, and reading it then
        // gives 0.
        textureMipMap->mMipBias = value;
    }
}

float CPB_Context3d::GetRenderHintf(uint32_t hint) const {
    switch (hint) {
        case kHintEnvFactor: return envFactor;
        case kHintBumpStrength: return bumpStrength;
        case kHintMipBias: return textureMipMap ? textureMipMap->mMipBias : 0;
        default: return 0;
    }
}

// Drawing.

template <class Op>
bool CPB_Context3d::Render(const uint32_t* indices, uint32_t count, const CPB_Point3d* colour, Op op) {
    // Chosen at the moment of drawing, so a change of zClipped takes effect without another
    // SetRenderMode.
    Decoder_Base* d = zClipped ? currentClippedDecoder : currentDecoder;
    if (!d || !transformed || !colorBucket.mValid)
        return false;
    // The operation arrives as a member pointer, which lets all the primitive types share the
    // checks above. The result is the decoder's own.
    return (d->*op)(indices, count, colour);
}

bool CPB_Context3d::RenderPolygon(const uint32_t* indices, uint32_t count, const CPB_Point3d* colour) {
    return Render(indices, count, colour, &Decoder_Base::DecodePolygon);
}
bool CPB_Context3d::RenderTriangles(const uint32_t* indices, uint32_t count, const CPB_Point3d* colour) {
    return Render(indices, count, colour, &Decoder_Base::DecodeTriangles);
}
bool CPB_Context3d::RenderQuads(const uint32_t* indices, uint32_t count, const CPB_Point3d* colour) {
    return Render(indices, count, colour, &Decoder_Base::DecodeQuads);
}
bool CPB_Context3d::RenderTriStrip(const uint32_t* indices, uint32_t count, const CPB_Point3d* colour) {
    return Render(indices, count, colour, &Decoder_Base::DecodeTriStrip);
}
bool CPB_Context3d::RenderQuadStrip(const uint32_t* indices, uint32_t count, const CPB_Point3d* colour) {
    return Render(indices, count, colour, &Decoder_Base::DecodeQuadStrip);
}
bool CPB_Context3d::RenderTriFan(const uint32_t* indices, uint32_t count, const CPB_Point3d* colour) {
    return Render(indices, count, colour, &Decoder_Base::DecodeTriFan);
}

bool CPB_Context3d::RenderPointCloud(const uint32_t* indices, uint32_t count, const CPB_Point3d* colour) {
    return Render(indices, count, colour, &Decoder_Base::DecodePointCloud);
}
bool CPB_Context3d::RenderLineStrip(const uint32_t* indices, uint32_t count, const CPB_Point3d* colour) {
    return Render(indices, count, colour, &Decoder_Base::DecodeStrip);
}
bool CPB_Context3d::RenderLines(const uint32_t* indices, uint32_t count, const CPB_Point3d* colour) {
    return Render(indices, count, colour, &Decoder_Base::DecodeLines);
}

template <class Op>
bool CPB_Context3d::RenderIndexed(const uint32_t* indices, const uint32_t* normalIndexList,
                                  const uint32_t* textureIndexList, uint32_t count, const CPB_Point3d* colour, Op op) {
    // Separate normal and texture indices last for this one draw. They are cleared even when
    // drawing fails, because the lists are the caller's and a later call without them would
    // otherwise read stale pointers. Lists set beforehand are lost too.
    SetNormalIndices(normalIndexList);
    SetTextureIndices(textureIndexList);
    const bool drawn = (this->*op)(indices, count, colour);
    SetNormalIndices(nullptr);
    SetTextureIndices(nullptr);
    return drawn;
}

using RenderOp = bool (CPB_Context3d::*)(const uint32_t*, uint32_t, const CPB_Point3d*);

bool CPB_Context3d::RenderPolygon(const uint32_t* i, const uint32_t* n, const uint32_t* t, uint32_t count,
                                  const CPB_Point3d* colour) {
    // The cast picks the overload with a single index list; the bare name would be ambiguous, as
    // each primitive has two versions.
    return RenderIndexed(i, n, t, count, colour, static_cast<RenderOp>(&CPB_Context3d::RenderPolygon));
}
bool CPB_Context3d::RenderTriangles(const uint32_t* i, const uint32_t* n, const uint32_t* t, uint32_t count,
                                    const CPB_Point3d* colour) {
    return RenderIndexed(i, n, t, count, colour, static_cast<RenderOp>(&CPB_Context3d::RenderTriangles));
}
bool CPB_Context3d::RenderQuads(const uint32_t* i, const uint32_t* n, const uint32_t* t, uint32_t count,
                                const CPB_Point3d* colour) {
    return RenderIndexed(i, n, t, count, colour, static_cast<RenderOp>(&CPB_Context3d::RenderQuads));
}
bool CPB_Context3d::RenderTriStrip(const uint32_t* i, const uint32_t* n, const uint32_t* t, uint32_t count,
                                   const CPB_Point3d* colour) {
    return RenderIndexed(i, n, t, count, colour, static_cast<RenderOp>(&CPB_Context3d::RenderTriStrip));
}
bool CPB_Context3d::RenderQuadStrip(const uint32_t* i, const uint32_t* n, const uint32_t* t, uint32_t count,
                                    const CPB_Point3d* colour) {
    return RenderIndexed(i, n, t, count, colour, static_cast<RenderOp>(&CPB_Context3d::RenderQuadStrip));
}
bool CPB_Context3d::RenderTriFan(const uint32_t* i, const uint32_t* n, const uint32_t* t, uint32_t count,
                                 const CPB_Point3d* colour) {
    return RenderIndexed(i, n, t, count, colour, static_cast<RenderOp>(&CPB_Context3d::RenderTriFan));
}
bool CPB_Context3d::RenderPointCloud(const uint32_t* i, const uint32_t* n, const uint32_t* t, uint32_t count,
                                     const CPB_Point3d* colour) {
    return RenderIndexed(i, n, t, count, colour, static_cast<RenderOp>(&CPB_Context3d::RenderPointCloud));
}
bool CPB_Context3d::RenderLineStrip(const uint32_t* i, const uint32_t* n, const uint32_t* t, uint32_t count,
                                    const CPB_Point3d* colour) {
    return RenderIndexed(i, n, t, count, colour, static_cast<RenderOp>(&CPB_Context3d::RenderLineStrip));
}
bool CPB_Context3d::RenderLines(const uint32_t* i, const uint32_t* n, const uint32_t* t, uint32_t count,
                                const CPB_Point3d* colour) {
    return RenderIndexed(i, n, t, count, colour, static_cast<RenderOp>(&CPB_Context3d::RenderLines));
}

void CPB_Context3d::RenderLine(float x0, float y0, float x1, float y1, const CPB_Point3d* colour, float alpha) {
    // Goes straight to the line scanner, past the decoders and the checks in Render. The colour
    // and alpha set here replace the scanner's previous ones and are not restored.
    lines->SetColor(colour);
    lines->SetAlpha(static_cast<uint32_t>(PB_FloatToFixed(alpha)));
    lines->RealLineTo(x0, y0, x1, y1);
}

void CPB_Context3d::RenderLine(float x0, float y0, float x1, float y1, uint32_t colour, float alpha) {
    // Drops the top byte, so 0x80FF0000 draws as 0xFF0000 and opacity comes from the alpha
    // argument alone.
    lines->SetColor(colour & 0xFFFFFF);
    lines->SetAlpha(static_cast<uint32_t>(PB_FloatToFixed(alpha)));
    lines->RealLineTo(x0, y0, x1, y1);
}

void CPB_Context3d::RenderPoint(float x, float y, const CPB_Point3d* colour, float alpha) {
    // Uses the line scanner as well, so its colour and alpha change in the same way as for a line.
    lines->SetColor(colour);
    lines->SetAlpha(static_cast<uint32_t>(PB_FloatToFixed(alpha)));
    lines->PlotPoint(x, y);
}

void CPB_Context3d::RenderPoint(float x, float y, uint32_t colour, float alpha) {
    lines->SetColor(colour & 0xFFFFFF);
    lines->SetAlpha(static_cast<uint32_t>(PB_FloatToFixed(alpha)));
    lines->PlotPoint(x, y);
}

// Picking.

void PB_C3D_AddPickProcXY(int32_t depth, uint64_t id, int32_t x, int32_t y, void* context) {
    if (context)
        static_cast<CPB_Context3d*>(context)->pickScanner->mPixelHits.Add({id, depth, x, y});
}

void PB_C3D_AddPickProc(int32_t depth, uint64_t id, int32_t x, int32_t y, void* context) {
    if (context)
        static_cast<CPB_Context3d*>(context)->pickScanner->mHits.Add({id, depth, x, y});
}

void CPB_Context3d::SetPickID(uint64_t id) {
    // Hits carry the ID current when they are made, so it has to be set before the object it
    // stands for is drawn.
    pickID = pickScanner->mPickID = lines->mPickID = envLines->mPickID = id;
}

void CPB_Context3d::ClearPickArray() {
    // Both lists are emptied whatever the pick mode. Their storage stays, so the next pass can
    // refill it without allocating.
    pickScanner->mHits.SetCount(0);
    pickScanner->mPixelHits.SetCount(0);
}

uint32_t CPB_Context3d::GetPickCount() const {
    return uint32_t(pickScanner->mPickPixels ? pickScanner->mPixelHits.Count() : pickScanner->mHits.Count());
}

// The record type behind the returned pointer depends on the pick mode, so the caller must know
// which is active. The pointer leads into the live list: adding hits may move it, and sorting
// reorders the records themselves. An empty list gives null.
const void* CPB_Context3d::GetPickArray(uint8_t sort) {
    if (pickScanner->mPickPixels) {
        auto& hits = pickScanner->mPixelHits;
        if (sort && hits.Count() > 0)
            CPB_ArraySorter<CPB_ScannerPick::sZIDXY>().SortArray(&hits, CompareZIDXY, nullptr, 0);
        return hits.Count() > 0 ? hits.Data() : nullptr;
    }
    auto& hits = pickScanner->mHits;
    if (sort && hits.Count() > 0)
        CPB_ArraySorter<CPB_ScannerPick::sZID>().SortArray(&hits, CompareZID, nullptr, 0);
    return hits.Count() > 0 ? hits.Data() : nullptr;
}

void CPB_Context3d::SetPolyNormals(CPB_Point3d* faceNormals) {
    // Only the decoder current now receives the normals. A later change of render mode or of
    // zClipped selects another decoder, so this call belongs after both. The running pointer
    // restarts at the first face.
    if (Decoder_Base* d = zClipped ? currentClippedDecoder : currentDecoder)
        d->polyNormals = d->curPolyNormal = faceNormals;
}
