/*
 * Keeps a 3D context's colour, bump and environment textures bound, fills the UV and environment
 * coordinates its decoders use, and moves its work arrays in and out of cache buffers. Binding
 * copies the caller's bucket record into the context and hands raw mip map pointers to the
 * scanners, while shared pointers in the context keep those mip maps alive. A texture manager may
 * hold a further reference per entry, so an entry can go while a binding stays. Whatever changes a
 * binding must clear the scanners' raw pointers before it lets go of the shared one. The
 * transforms need SetArraySpace to succeed first, because it supplies the arrays they write to.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "media/support/pb_offscreen.h"
#include "raster3d/pb_context.h"
#include "raster3d/pb_decode.h"
#include "raster3d/pb_light_map.h"
#include "raster3d/pb_line_scanner_env.h"
#include "raster3d/pb_mip_map.h"
#include "raster3d/pb_pixel_fx.h"
#include "raster3d/pb_scanner_env.h"
#include "raster3d/pb_scanner_texture.h"
#include "raster3d/pb_texture_manager.h"

namespace {

/// What a manager entry holds: one reference to the mip map, beside those of the contexts that bind it.
using MipHolder = std::shared_ptr<CPB_MipMap>;

// The holder still belongs to the entry. Code that removes an entry has to delete the holder
// itself, as DeleteTexture and DetachTextureManager do.
MipHolder* HolderOf(const CPB_TextureHandle* handle) {
    return handle ? static_cast<MipHolder*>(handle->mData) : nullptr;
}

// Compares where the pixels are and how they are laid out, not their values. A picture redrawn in
// place therefore counts as the same record, and a caller who wants its mip levels made again has
// to pass kTextureRebuild.
bool SameRecord(const CPB_PixelBucket& a, const CPB_PixelBucket& b) {
    return a.mBaseAddr == b.mBaseAddr && a.mRowBytes == b.mRowBytes && a.mWidth == b.mWidth && a.mHeight == b.mHeight &&
           a.mDepth == b.mDepth && a.mTopDown == b.mTopDown && a.mValid == b.mValid;
}

uint32_t ManagerID(uint64_t id) {
    return static_cast<uint32_t>(id);
}

}  // namespace

// Textures.

std::array<CPB_ScannerGouraud*, 3> CPB_Context3d::TextureScanners() const {
    // These three take every colour texture, scale and offset change together. The line scanners
    // are updated apart from them, in loops of their own.
    return {textureScanner.get(), textureRGBScanner.get(), envScanner.get()};
}

// The record is copied, so the caller's bucket struct may go away afterwards, but the pixels are
// not copied here. An unmanaged texture arrives with an empty mip, which leaves textureMipMap null
// and the scanners without mip levels.
void CPB_Context3d::BindColorTexture(const CPB_PixelBucket* bucket, std::shared_ptr<CPB_MipMap> mip) {
    textureBucket = *bucket;
    texture = &textureBucket;
    textureMipMapHold = std::move(mip);
    textureMipMap = textureMipMapHold.get();
    for (CPB_ScannerGouraud* s : TextureScanners()) {
        s->mMipMap = textureMipMap;
        s->SetTexture(texture, 0);
    }
    envLines->SetTexture(texture, 0);
}

// The scanners and line scanners hold plain pointers into the mip map, so all of them are cleared
// before the shared reference is dropped on the last line. That reference may be the last one, and
// dropping it earlier would leave them pointing at freed levels.
void CPB_Context3d::UnbindColorTexture() {
    texture = nullptr;
    textureBucket = {};
    for (CPB_ScannerGouraud* s : TextureScanners()) {
        s->mMipMap = nullptr;
        s->SetTexture(nullptr, 0);
    }
    gouraudScanner->mMipMap = nullptr;
    gouraudScanner->SetTexture(nullptr, 0);
    for (CPB_LineScanner* l : {lines.get(), static_cast<CPB_LineScanner*>(envLines.get())}) {
        l->SetTexture(nullptr, 0);
        l->mMipMap = nullptr;
    }
    textureMipMap = nullptr;
    textureMipMapHold.reset();
}

// Routes the environment and bump channels to their own setters and handles the colour texture
// itself; an unknown channel returns 0. A null bucket unbinds, and returns 1 even when nothing was
// bound.
uint8_t CPB_Context3d::SetTexture(const CPB_PixelBucket* bucket, uint64_t id, uint32_t flags, uint32_t channel) {
    if (channel == kChannelEnvironment)
        return SetEnvironmentTexture(bucket);
    if (channel == kChannelBump)
        return SetBumpMap(bucket, id, flags);
    if (channel != kChannelTexture)
        return 0;
    // A texture without an id is known by the address of its pixels, so the same pixels passed
    // again find the same manager entry.
    if (id == 0 && bucket)
        id = reinterpret_cast<uintptr_t>(bucket->mBaseAddr);
    if (!bucket) {
        if (texture) {
            UnbindColorTexture();
            textureID = id;
            SetTextureMode();
            // -1 stands for no texture. It differs from any real depth, so the next bind takes the
            // depth branch at the end and refreshes the scanners again.
            if (textureDepth != -1) {
                textureDepth = -1;
                UpdateScanners(3);
            }
        }
        return 1;
    }
    std::shared_ptr<CPB_MipMap> mip;
    // Managed textures reuse the entry's mip map if width, height and depth still agree. Otherwise
    // the entry is deleted, which also unbinds it here if it was bound, and a new mip map is made
    // below.
    if (flags & kTextureManaged) {
        CPB_TextureHandle* entry = textureManager ? textureManager->Get(ManagerID(id)) : nullptr;
        if (MipHolder* held = HolderOf(entry); held && *held) {
            const CPB_PixelBucket& level0 = (*held)->Level(0);
            if (level0.mWidth != bucket->mWidth || level0.mHeight != bucket->mHeight ||
                level0.mDepth != bucket->mDepth) {
                DeleteTexture(id);
            } else {
                // Level 0 describes the pixels themselves: the levels are made again from the new ones when asked,
                // and whenever the pixels have moved, so that nothing draws from the ones the caller had before.
                if ((flags & kTextureRebuild) || !SameRecord(level0, *bucket))
                    (*held)->ComputeMips(bucket);
                mip = *held;
            }
        }
        if (!mip) {
            mip = std::make_shared<CPB_MipMap>(bucket);
            if (textureManager) {
                // The entry stores a heap-allocated shared pointer. A non-zero result from Add
                // means the manager did not take it, so it is deleted here; the texture still
                // binds, held by this context alone.
                auto* holder = new MipHolder(mip);
                if (textureManager->Add(ManagerID(id), clearCount, holder) != 0)
                    delete holder;
            }
        }
        // The stamp records the clear count of the latest use, from which PurgeTextures works out
        // an entry's age. It is set before the early return below, so that a texture which simply
        // stays bound is kept fresh too.
        if (CPB_TextureHandle* stamped = textureManager ? textureManager->Get(ManagerID(id)) : nullptr)
            stamped->mUserData = clearCount;
    }
    // Nothing is rebound only if the record, the mip map and the id all match. A rebuilt mip map
    // keeps its address, so the scanners' pointers to it still hold.
    if (texture && SameRecord(*texture, *bucket) && mip.get() == textureMipMap && id == textureID)
        return 1;
    BindColorTexture(bucket, std::move(mip));
    textureID = id;
    SetTextureMode();
    if (bucket->mDepth != textureDepth) {
        textureDepth = bucket->mDepth;
        UpdateScanners(3);
    }
    return 1;
}

// Setting the record that is already bound returns at once. Otherwise the record is copied into
// the context, and the env line scanner receives it on stage 2, beside the colour texture on stage
// 0.
uint8_t CPB_Context3d::SetEnvironmentTexture(const CPB_PixelBucket* bucket) {
    if (envTexture && bucket && envTexture->mBaseAddr == bucket->mBaseAddr && SameRecord(*envTexture, *bucket))
        return 1;
    envTextureBucket = bucket ? *bucket : CPB_PixelBucket{};
    envTexture = bucket ? &envTextureBucket : nullptr;
    envLines->SetTexture(envTexture, 2);
    envScanner->SetEnvMap(envTexture);
    UpdateScanners(3);
    return 1;
}

namespace {

/// Embosses every level of a bump map from its picture, halving the strength each level.
void EmbossLevels(CPB_MipMap& mip) {
    // The loop includes LevelCount() itself, so that value is the index of the last level.
    // Strength runs 256 at level 0, 32 at level 3 and 1 from level 8 on; the cap on the shift
    // keeps it from reaching 0.
    for (int level = 0; level <= mip.LevelCount(); ++level) {
        CPB_PixelBucket bucket = mip.Level(level);
        BumpEmboss(&bucket, 256 >> std::min(level, 8));
    }
}

}  // namespace

// The scanner loses its pointers before the mip map is released. UpdateScanner is left to the
// callers, which each run it once after their changes.
void CPB_Context3d::ClearBumpMap() {
    bumpBucket = {};
    envScanner->SetTexture(nullptr, 1);
    envScanner->mMipMap2 = nullptr;
    bumpMipMap.reset();
}

// Finds or makes an embossed 8-bit copy of the picture and binds it to the env scanner on stage 1.
// An entry found under the id is used as it is, without a look at the new pixels, unless
// kTextureRebuild is given. Bump maps go into the manager, if there is one, whatever
// kTextureManaged says.
uint8_t CPB_Context3d::SetBumpMap(const CPB_PixelBucket* bucket, uint64_t id, uint32_t flags) {
    if (!bucket) {
        ClearBumpMap();
        envScanner->UpdateScanner();
        return 1;
    }
    if (id == 0)
        id = reinterpret_cast<uintptr_t>(bucket->mBaseAddr);
    std::shared_ptr<CPB_MipMap> mip;
    CPB_TextureHandle* entry = textureManager ? textureManager->Get(ManagerID(id)) : nullptr;
    if (MipHolder* held = HolderOf(entry); held && *held) {
        mip = *held;
        if (flags & kTextureRebuild) {
            const CPB_PixelBucket& level0 = mip->Level(0);
            // Only the size has to match, since the blit below converts the picture to the level's
            // own depth.
            if (level0.mWidth != bucket->mWidth || level0.mHeight != bucket->mHeight) {
                DeleteTexture(id);
                mip.reset();
            } else {
                CPB_PixelBucket target = level0;
                // Level 0 holds packed slopes from the last embossing, so the plain picture is
                // written over it first. The levels are then computed from that picture and
                // embossed last; embossing sooner would have ComputeMips work on slopes instead of
                // heights.
                CPB_PixelFX().BucketBlit(&target, nullptr, bucket, nullptr, false, false);
                mip->ComputeMips();
                EmbossLevels(*mip);
            }
        }
    }
    if (!mip) {
        // One byte a texel, embossed; made from the picture through the pixel effects, which convert its depth.
        auto picture = std::make_unique<CPB_Offscreen>(uint32_t(std::max(bucket->mWidth, 0)),
                                                       uint32_t(std::max(bucket->mHeight, 0)), 8u);
        if (picture->Valid()) {
            CPB_PixelBucket target = picture->Bucket();
            CPB_PixelFX().BucketBlit(&target, nullptr, bucket, nullptr, false, false);
            mip = std::make_shared<CPB_MipMap>(std::move(picture));
            EmbossLevels(*mip);
            if (textureManager) {
                auto* holder = new MipHolder(mip);
                if (textureManager->Add(ManagerID(id), clearCount, holder) != 0)
                    delete holder;
            }
        } else if (MipHolder* kept = HolderOf(textureManager ? textureManager->Get(ManagerID(id)) : nullptr)) {
            mip = *kept;
        }
    }
    if (!mip || !mip->Valid()) {
        ClearBumpMap();
    } else {
        mip->PickMip(0);
        bumpMipMap = mip;
        // The scanner is given the address of the context's own record, which stays put for as
        // long as the bump map is bound.
        bumpBucket = mip->Level(0);
        envScanner->mMipMap2 = mip.get();
        envScanner->SetTexture(&bumpBucket, 1);
    }
    envScanner->UpdateScanner();
    return 1;
}

// Draws the lights into a 256 by 256, 32-bit picture and binds it as the environment. The picture
// is kept between calls and redrawn in place, so the final bind usually finds the same record and
// returns early. If it can't be allocated, the environment is unbound and the result is 0.
uint8_t CPB_Context3d::GenerateEnvMap() {
    if (envMap && !envMap->Valid())
        FreeEnvMap();
    if (!envMap) {
        envMap = std::make_unique<CPB_Offscreen>(256u, 256u, 32u);
        if (!envMap->Valid()) {
            envMap.reset();
            SetEnvironmentTexture(nullptr);
            return 0;
        }
    }
    if (!lightMap)
        lightMap = std::make_unique<CPB_LightMap>();
    CPB_PixelBucket map = envMap->Bucket();
    // For the 256-pixel map the light map size is 258, and the ball is centred at 128, 128.
    lightMap->SetSize(map.mWidth + 2);
    lightMap->DrawTrackBall(&map, map.mWidth / 2, map.mHeight / 2);
    return SetEnvironmentTexture(&envMap->Bucket());
}

// The pointer refers to the record inside the context's own map, so it is no longer valid after
// FreeEnvMap.
const CPB_PixelBucket* CPB_Context3d::GetEnvMap() const {
    return envMap ? &envMap->Bucket() : nullptr;
}

// The environment is unbound only if it is this map, recognised by its pixel address; one supplied
// by the caller stays. Unbinding comes first because the scanners would otherwise keep a record of
// freed pixels.
void CPB_Context3d::FreeEnvMap() {
    if (envMap && envTexture && envTexture->mBaseAddr == envMap->Bucket().mBaseAddr)
        SetEnvironmentTexture(nullptr);
    envMap.reset();
}

uint8_t CPB_Context3d::IsTextureResident(uint64_t id) const {
    return textureManager && textureManager->Exists(ManagerID(id));
}

// Returns 1 for an id that has no entry, and 0 only when there is no manager. Bindings of this
// context that use the entry are undone first; another context that has bound the mip map keeps it
// through its own reference.
uint8_t CPB_Context3d::DeleteTexture(uint64_t id) {
    if (!textureManager)
        return 0;
    CPB_TextureHandle* entry = textureManager->Get(ManagerID(id));
    if (!entry)
        return 1;
    MipHolder* held = HolderOf(entry);
    // An unmanaged colour texture leaves textureMipMap null, so without the test for an empty
    // holder the two nulls would match and unbind an unrelated texture.
    if (held && held->get() && held->get() == textureMipMap)
        UnbindColorTexture();
    if (held && held->get() && *held == bumpMipMap) {
        ClearBumpMap();
        envScanner->UpdateScanner();
    }
    delete held;
    textureManager->Delete(ManagerID(id));
    return 1;
}

uint8_t CPB_Context3d::DeleteAllTextures() {
    if (!textureManager)
        return 0;
    // Takes the first entry until none is left, so the loop ends only because each DeleteTexture
    // removes one.
    while (textureManager->Count() > 0)
        DeleteTexture(textureManager->At(0).mID);
    return 1;
}

// Deletes entries last stamped more than age clears ago and returns how many went. With clearCount
// 10 and age 3, an entry stamped 6 is 4 clears old and goes, while one stamped 7 stays.
uint32_t CPB_Context3d::PurgeTextures(uint32_t age) {
    if (!textureManager)
        return 0;
    uint32_t deleted = 0;
    for (int i = 0; i < textureManager->Count();) {
        const CPB_TextureHandle& entry = textureManager->At(i);
        // Another context sharing the manager may have cleared more often and stamped an entry ahead of this
        // context's count: that entry is in use, not 2^32 clears old.
        if (entry.mUserData <= clearCount && clearCount - entry.mUserData > age) {
            // The index stays where it is after a deletion, because the entry that followed now
            // sits there. The id is passed by value, so it outlasts the entry it was read from.
            DeleteTexture(entry.mID);
            ++deleted;
        } else {
            ++i;
        }
    }
    return deleted;
}

// A null manager just detaches the current one.
uint8_t CPB_Context3d::AttachTextureManager(CPB_TextureManager* manager) {
    // Held before the old one is let go, so that attaching the manager this context alone holds keeps it alive.
    if (manager)
        manager->AddRef();
    DetachTextureManager();
    textureManager = manager;
    return 1;
}

void CPB_Context3d::DetachTextureManager() {
    if (!textureManager)
        return;
    // The bound textures stay bound: their mip maps are held by the bindings, not only by the entries.
    CPB_TextureManager* manager = textureManager;
    // When RemoveRef reports that the last reference is gone, the holders are deleted before the
    // manager, since they can be reached only through its entries.
    if (manager->RemoveRef()) {
        for (int i = 0; i < manager->Count(); ++i)
            delete HolderOf(&manager->At(i));
        delete manager;
    }
    textureManager = nullptr;
}

void CPB_Context3d::SetTextureScale(float u, float v) {
    if (u == textureScale[0] && v == textureScale[1])
        return;
    textureScale[0] = u, textureScale[1] = v;
    // The offset is the translation divided by the scale: translate 0.5 with scale 2 gives 0.25.
    // It depends on both values, so SetTextureTranslate works it out again as well, and the two
    // may be called in either order. A zero scale gives offset 0 instead of a division by zero.
    const float offsetU = u != 0 ? textureTranslate[0] / u : 0.0f, offsetV = v != 0 ? textureTranslate[1] / v : 0.0f;
    for (CPB_ScannerGouraud* s : TextureScanners()) {
        s->mTexScaleU = u, s->mTexScaleV = v;
        s->UpdateTextureScale();
        s->mTexOffsetU = offsetU, s->mTexOffsetV = offsetV;
    }
    for (CPB_LineScanner* l : {lines.get(), static_cast<CPB_LineScanner*>(envLines.get())}) {
        l->mTexScaleU = u, l->mTexScaleV = v;
        l->UpdateTextureScale();
        l->mTexOffsetU = offsetU, l->mTexOffsetV = offsetV;
    }
}

void CPB_Context3d::SetTextureTranslate(float u, float v) {
    if (u == textureTranslate[0] && v == textureTranslate[1])
        return;
    textureTranslate[0] = u, textureTranslate[1] = v;
    const float offsetU = textureScale[0] != 0 ? u / textureScale[0] : 0.0f;
    const float offsetV = textureScale[1] != 0 ? v / textureScale[1] : 0.0f;
    for (CPB_ScannerGouraud* s : TextureScanners())
        s->mTexOffsetU = offsetU, s->mTexOffsetV = offsetV;
    for (CPB_LineScanner* l : {lines.get(), static_cast<CPB_LineScanner*>(envLines.get())})
        l->mTexOffsetU = offsetU, l->mTexOffsetV = offsetV;
}

void CPB_Context3d::SetTextureFiltering(uint8_t on) {
    // The three scanners are set together, which is why the getter can read just one of them.
    // Clamping and perspective follow the same pattern, though perspective does not refresh the
    // scanner procs.
    textureScanner->mBilinear = textureRGBScanner->mBilinear = envScanner->mBilinear = on != 0;
    UpdateScannerProcs();
}

uint8_t CPB_Context3d::GetTextureFiltering() const {
    return textureScanner->mBilinear;
}

void CPB_Context3d::SetTextureClamping(uint8_t on) {
    textureScanner->mClamp = textureRGBScanner->mClamp = envScanner->mClamp = on != 0;
    UpdateScannerProcs();
}

uint8_t CPB_Context3d::GetTextureClamping() const {
    return textureScanner->mClamp;
}

void CPB_Context3d::SetPerspectiveCorrect(uint8_t on) {
    textureScanner->mPerspective = textureRGBScanner->mPerspective = envScanner->mPerspective = on != 0;
}

uint8_t CPB_Context3d::GetPerspectiveCorrect() const {
    return textureScanner->mPerspective;
}

// Copies the caller's coordinates unchanged into the work array; scale and translation are left to
// the scanners. uvStride counts floats, not bytes, so tightly packed pairs have a stride of 2.
// Without a source array nothing is copied, but the decoders are still updated.
uint8_t CPB_Context3d::TransformUV() {
    if (!SetArraySpace(vertexCount, normalCount, colorCount, uvCount))
        return 0;
    const auto* p = reinterpret_cast<const float*>(uvs);
    for (uint32_t i = 0; p && i < uvCount; ++i, p += uvStride)
        transformedUVs[i] = {p[0], p[1]};
    UpdateDecoders(decoderOffset, Decoder_Base::kUpdateTransform);
    return 1;
}

// Turns an 8-bit height picture into packed slopes in place: the low four bits hold the slope
// along x, the high four the slope along y, and 7 means level. Buckets that are invalid, empty or
// of another depth are left alone.
void BumpEmboss(CPB_PixelBucket* bucket, int strength) {
    if (!bucket || !bucket->mValid || bucket->mDepth != 8 || bucket->mWidth <= 0 || bucket->mHeight <= 0)
        return;
    const int w = bucket->mWidth, h = bucket->mHeight;
    // The copy runs bottom-up: its row i is the bucket's row h - 1 - i.
    std::vector<uint8_t> copy(size_t(w) * size_t(h));
    // Slopes are read from the copy because the pass overwrites each texel with its slopes, while
    // the next column and the next row still need its height.
    for (int i = 0; i < h; ++i)
        std::copy_n(bucket->PixelPtr(0, h - 1 - i), w, copy.data() + ptrdiff_t{i} * w);
    const auto at = [&](int x, int y) { return int(copy[size_t(y) * size_t(w) + size_t(x)]); };
    // Maps a scaled height difference to 0..15 around 7. At strength 256, a left neighbour of 40
    // beside a texel of 20 gives 20 >> 2 = 5, then 1280 >> 8 = 5, so 12. With no difference along
    // y the byte is 0x7C. Below -1792, which is -7 * 256, the sum would turn negative, so it is
    // held at 0.
    const auto slope = [](int v) { return v < -1792 ? 0 : std::min((v >> 8) + 7, 15); };
    constexpr uint8_t kFlat = 0x77;
    for (int i = 0; i < h; ++i) {
        uint8_t* out = bucket->PixelPtr(0, h - 1 - i);
        out[0] = kFlat;
        for (int j = 1; j < w; ++j) {
            // Row 0 of the copy, the bucket's last row, has no earlier row to compare with, and
            // the first column has no left neighbour, so both are written as flat.
            if (i == 0) {
                out[j] = kFlat;
                continue;
            }
            const int c = at(j, i);
            const int sx = slope(strength * ((at(j - 1, i) - c) >> 2));
            const int sy = slope(strength * ((at(j, i - 1) - c) >> 2));
            out[j] = static_cast<uint8_t>(sx | std::min(sy << 4, 0xF0));
        }
    }
}

// Makes environment coordinates from the normals: each is rotated by the matrix, and its x and y
// are mapped to 0..1 around 0.5, with y flipped. Under the identity, normal (0, 0, 1) gives (0.5,
// 0.5), (1, 0, 0) gives (1, 0.5) and (0, 1, 0) gives (0.5, 0). A non-zero envFactor takes the
// reflection path and leaves envCoords untouched.
uint8_t CPB_Context3d::TransformEnv(const CPB_Matrix3d* m) {
    if (!m || !SetArraySpace(vertexCount, normalCount, colorCount, uvCount))
        return 0;
    if (envFactor != 0) {
        // Reflection: the decoders compute the coordinates per polygon from the camera's place.
        ComputeOrigin();
        PB_NormalizeColumns(&viewMatrix);
        return 1;
    }
    const float* p = &m->m00;
    float r[9];
    std::copy_n(p, 9, r);
    const float lengths[3] = {std::hypot(r[0], r[1], r[2]), std::hypot(r[3], r[4], r[5]), std::hypot(r[6], r[7], r[8])};
    const bool uniform = std::fabs(lengths[1] - lengths[0]) <= 0.001f && std::fabs(lengths[2] - lengths[0]) <= 0.001f;
    // When the three rows are equally long, within 0.001, they are scaled to length 0.5 once and
    // no normal needs a square root of its own. This path relies on unit normals, as a longer one
    // would land outside 0..1. Otherwise each rotated normal is brought to length 0.5 by itself.
    if (uniform)
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < 3; ++c)
                r[3 * row + c] *= lengths[row] != 0 ? 0.5f / lengths[row] : 0.0f;
    const auto* n = reinterpret_cast<const float*>(normals);
    for (uint32_t i = 0; n && i < normalCount; ++i, n += normalStride) {
        const float a = n[0] * r[0] + n[1] * r[3] + n[2] * r[6];
        const float b = -(n[0] * r[1] + n[1] * r[4] + n[2] * r[7]);
        const float c = n[0] * r[2] + n[1] * r[5] + n[2] * r[8];
        const float k = uniform ? 1.0f : 0.5f * PB_InvLength(a * a + b * b + c * c);
        envCoords[i] = {a * k + 0.5f, b * k + 0.5f};
    }
    UpdateDecoders(decoderOffset, Decoder_Base::kUpdateTransform);
    return 1;
}

uint8_t CPB_Context3d::TransformEnv(const float* m) {
    if (!m)
        return 0;
    CPB_Matrix3d r;
    const bool affine = m[3] == 0 && m[7] == 0 && m[11] == 0;
    // Picks three columns out of the 4 by 4 matrix. If the fourth column is zero in the first
    // three rows, these are x, y and z; if not, as with a perspective projection, the fourth
    // column takes the place of the third.
    const int columns[3] = {0, 1, affine ? 2 : 3};
    float* d = &r.m00;
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 3; ++c)
            d[3 * row + c] = m[4 * row + columns[c]];
    return TransformEnv(&r);
}

// Scales each column of the upper 3 by 3 part to unit length. The fourth row is not touched.
void PB_NormalizeColumns(CPB_Matrix3d* m) {
    float* p = &m->m00;
    for (int c = 0; c < 3; ++c) {
        const float k = PB_InvLength(p[c] * p[c] + p[3 + c] * p[3 + c] + p[6 + c] * p[6 + c]);
        p[c] *= k, p[3 + c] *= k, p[6 + c] *= k;
    }
}

// Arrays.

uint8_t CPB_Context3d::SetArraySpace(uint32_t vertexTotal, uint32_t normalTotal, uint32_t, uint32_t uvTotal) {
    // Each array gets spare slots beyond the caller's count, which the clipping decoder needs.
    // Totals that would wrap around once the spare is added are refused before anything is
    // allocated.
    constexpr uint32_t kSpare = DecoderClipped::kSpareSlots;
    constexpr uint32_t kLimit = std::numeric_limits<uint32_t>::max() - kSpare;
    if (vertexTotal > kLimit || normalTotal > kLimit || uvTotal > kLimit ||
        !activeCache->Alloc(vertexTotal + kSpare, normalTotal + kSpare, uvTotal + kSpare))
        return 0;
    CPB_CacheBuffer& c = *activeCache;
    CPB_Point3d* const t = c.transformedArray->Data();
    CPB_Point3d* const p = c.projectedArray->Data();
    CPB_Point3d* const l = c.litColorsArray->Data();
    CPB_Point2d* const u = c.uvArray->Data();
    CPB_Point2d* const e = c.envArray->Data();
    float* const k = c.lightCacheArray->Data();
    CPB_Point3d* const f = c.litForArray->Data();
    // The decoders keep their own copies of these pointers, so they are updated only if at least
    // one array has moved.
    if (t == transformed && p == projected && l == litColors && u == transformedUVs && e == envCoords &&
        k == lightCache && f == litFor)
        return 1;
    transformed = t, projected = p, litColors = l, transformedUVs = u, envCoords = e, lightCache = k, litFor = f;
    UpdateDecoders(decoderOffset, Decoder_Base::kUpdateArrays);
    return 1;
}

// Only the pointer is stored, so the array stays the caller's and has to live for as long as the
// context draws from it. The normals, colours and texture coordinates work the same way.
void CPB_Context3d::SetVerticesArray(CPB_Point3d* array, uint32_t stride, uint32_t count) {
    vertices = array, vertexStride = stride, vertexCount = count;
}

void CPB_Context3d::SetNormalsArray(CPB_Point3d* array, uint32_t stride, uint32_t count) {
    normals = array, normalStride = stride, normalCount = count;
}

void CPB_Context3d::SetColorsArray(CPB_Point3d* array, uint32_t, uint32_t count) {
    // The stride passed in is not used: colours are read as packed triples of floats.
    colors = array, colorStride = 3, colorCount = count;
    UpdateDecoders(decoderOffset, Decoder_Base::kUpdateArrays);
}

void CPB_Context3d::SetTextureCoordsArray(CPB_Point2d* array, uint32_t stride, uint32_t count) {
    uvs = array, uvStride = stride, uvCount = count;
}

// Moves the work arrays into the buffer and copies the state needed to draw them again later. The
// source arrays are stored only as pointers, so they must still exist when the buffer is put back.
void CPB_Context3d::GetInternalCacheBuffer(CPB_CacheBuffer& buffer) {
    buffer.TakeOver(*activeCache);
    buffer.vertexCount = vertexCount, buffer.normalCount = normalCount;
    buffer.colorCount = colorCount, buffer.uvCount = uvCount;
    buffer.vertices = vertices, buffer.normals = normals, buffer.colors = colors, buffer.uvs = uvs;
    buffer.vertexStride = vertexStride, buffer.normalStride = normalStride, buffer.uvStride = uvStride;
    buffer.textureBucket = textureBucket;
    std::copy_n(textureScale, 2, buffer.textureScale);
    std::copy_n(textureTranslate, 2, buffer.textureTranslate);
    buffer.viewDirection = viewDirection;
    buffer.decoderOffset = decoderOffset;
    buffer.zClipped = zClipped;
    buffer.renderMode = static_cast<uint8_t>(renderMode);
    // The arrays are the buffer's now: nothing here may point at them.
    ForgetWorkArrays();
}

void CPB_Context3d::ForgetWorkArrays() {
    // Null pointers also make the comparison in SetArraySpace fail, so its next successful call
    // takes up the cache's current arrays and passes them to the decoders.
    transformed = projected = litColors = litFor = nullptr;
    transformedUVs = envCoords = nullptr;
    lightCache = nullptr;
    UpdateDecoders(decoderOffset, Decoder_Base::kUpdateArrays);
}

// A buffer already in the slot is emptied and reused, otherwise a new one is made. The caller's
// slot owns it either way, and if none could be made the context keeps its arrays.
void CPB_Context3d::GetCachedArray(std::unique_ptr<CPB_CacheBuffer>* slot) {
    if (!slot)
        return;
    if (*slot)
        (*slot)->Free();
    else
        *slot = activeCache->NewCache();
    if (*slot)
        GetInternalCacheBuffer(**slot);
}

// The reverse of GetInternalCacheBuffer: the buffer's arrays move into the active cache, and the
// rest is then read from there. The source arrays and counts go in first because SetArraySpace
// sizes by the counts. If it fails, or the buffer had no arrays, the scale, view direction,
// clipping and render mode stay as they were.
void CPB_Context3d::SetCachedArray(CPB_CacheBuffer* buffer) {
    if (!buffer)
        return;
    activeCache->TakeOver(*buffer);
    // The active cache's old arrays are freed: until SetArraySpace finds the buffer's, the context has none, and a
    // buffer without arrays leaves it drawing nothing.
    ForgetWorkArrays();
    const CPB_CacheBuffer& c = *activeCache;
    SetVerticesArray(c.vertices, c.vertexStride, c.vertexCount);
    SetNormalsArray(c.normals, c.normalStride, c.normalCount);
    SetColorsArray(c.colors, c.colorStride, c.colorCount);
    SetTextureCoordsArray(c.uvs, c.uvStride, c.uvCount);
    if (!c.transformedArray || !SetArraySpace(c.vertexCount, c.normalCount, c.colorCount, c.uvCount))
        return;
    SetTextureScale(c.textureScale[0], c.textureScale[1]);
    SetTextureTranslate(c.textureTranslate[0], c.textureTranslate[1]);
    SetViewDirection(c.viewDirection);
    zClipped = c.zClipped;
    UpdateDecoders(c.decoderOffset, Decoder_Base::kUpdateTransform);
    SetRenderMode(c.renderMode);
}

// Destroys the buffer together with what it owns. A null slot is ignored, and an empty one stays
// empty.
void CPB_Context3d::FreeCachedArray(std::unique_ptr<CPB_CacheBuffer>* slot) {
    if (slot)
        slot->reset();
}
