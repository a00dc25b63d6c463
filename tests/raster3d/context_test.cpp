/*
 * Drives the software 3D context through its calls and checks the pixels, depths and fields that
 * result. The usual path is to hand over vertex, normal, colour or texture coordinate arrays,
 * transform them, choose a render mode, draw, and read the bucket back. Arrays must be set before
 * the transform and the transform must come before drawing, because drawing works from the
 * projected copies. Results that no getter gives are read from the context's own fields, such as
 * the lit colours, the light cache and the accumulation sums. Expected pictures are computed
 * separately, from reference coverage or from each pixel's ray in doubles. No test shares state
 * with another, and guard checks after drawing catch writes outside the bucket.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "raster3d/pb_context.h"
#include "raster3d/pb_decode.h"
#include "raster3d/pb_mip_map.h"
#include "raster3d/pb_scanner.h"
#include "raster3d/pb_scanner_pick.h"
#include "raster3d/pb_texture_manager.h"
#include "tests/raster3d/support/context_fixture.h"
#include "tests/raster3d/support/reference_coverage.h"

namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Other tests lean on these defaults without setting them, so a changed default can break them far
// from here.
TEST(Context3d, StartsWithTheDocumentedSettings) {
    ContextPtr c = MakeContext();
    EXPECT_EQ(c->Width(), 0);
    EXPECT_EQ(c->Depth(), 0);
    EXPECT_EQ(c->CountRef(), 1u);
    EXPECT_EQ(c->IsValid(), 1);
    EXPECT_EQ(c->Type(), 0x736F6674u);
    EXPECT_EQ(c->GetRenderMode(), 0u);
    // The clipping tests place vertices relative to this 0.125 without calling SetNearPlane: a
    // vertex at depth 0.125 counts as lying exactly on the plane.
    EXPECT_FLOAT_EQ(c->GetNearPlane(), 0.125f);
    EXPECT_FLOAT_EQ(c->GetFarPlane(), 16);
    EXPECT_EQ(c->GetDrawFlags(), 14u);
    EXPECT_EQ(c->GetAntiAlias(), 1);
    EXPECT_EQ(c->GetZBufferActive(), 1);
    // Culling starts switched on, which is why tests whose corners may wind either way turn it off
    // before drawing.
    EXPECT_EQ(c->GetBackFaceCulling(), 1);
    EXPECT_EQ(c->GetBackFaceDirection(), 1);
    EXPECT_EQ(c->GetPerspectiveCorrect(), 1);
    EXPECT_FLOAT_EQ(c->GetClearColor().x, 0.75f);
    EXPECT_FLOAT_EQ(c->GetFogAmount(), 2);
    EXPECT_EQ(c->GetRenderHint(14), 12u);
    EXPECT_EQ(c->GetRenderHint(15), 1u);
    EXPECT_EQ(c->GetRenderHint(12), 1u);
}

// The maker returns the interface type, and the cast to the concrete class holds only while the
// installed maker builds that class. Hints set through the interface must be readable on the
// concrete object.
TEST(Context3d, PixelMapsGetOneThroughTheInstalledMaker) {
    std::unique_ptr<IPB_Context3d> made = PB_Make3dContext();
    made->SetRenderHint(16, 1);
    made->SetRenderHint(14, 12);
    auto& c = static_cast<CPB_Context3d&>(*made);
    EXPECT_EQ(c.GetRenderHint(16), 1u);
    EXPECT_EQ(c.GetRenderHint(14), 12u);
    EXPECT_EQ(c.Width(), 0);
}

TEST(Context3d, SettersStoreWhatTheyPromise) {
    ContextPtr c = MakeContext();
    c->SetNearPlane(0);
    // A near plane of 0 is raised to 0.002, which keeps the stored inverse finite: 1 / 0.002 =
    // 500.
    EXPECT_FLOAT_EQ(c->GetNearPlane(), 0.002f);
    EXPECT_FLOAT_EQ(c->invNearPlane, 500);
    c->SetClearColor({2, -1, 0.5f});
    // The upper end is limited to 255/256, so 2 becomes 0.99609375, while the lower end is left as
    // given and -1 comes back unchanged.
    EXPECT_FLOAT_EQ(c->GetClearColor().x, 0.99609375f);
    EXPECT_FLOAT_EQ(c->GetClearColor().y, -1);
    const struct {
        float opacity;
        int32_t alpha;
    } opacities[] = {{0.5f, 128}, {1.5f, 256}, {1, 256}, {-3, 0}, {NAN, 0}, {-INFINITY, 0}};
    // Opacity becomes an alpha from 0 to 256, not 255: 0.5 gives 128, and 1 and everything above
    // it give 256. NaN has to end at 0, which a clamp built from plain comparisons does not ensure
    // by itself.
    for (const auto& o : opacities) {
        c->SetOpacity(o.opacity);
        EXPECT_EQ(c->flatScanner->mAlpha, o.alpha) << o.opacity;
    }
}

TEST(Context3d, ReferenceCountDestroysOnTheLastRelease) {
    // Held by a raw pointer because the last RemoveRef destroys the object. The count starts at 1,
    // AddRef makes it 2, and the two releases return 1 and 0.
    auto* c = new CPB_Context3d;
    c->AddRef();
    EXPECT_EQ(c->RemoveRef(), 1u);
    EXPECT_EQ(c->RemoveRef(), 0u);  // destroyed; ASan would report a second destruction
}

TEST(Context3d, ClipRectWithPortScaleIsStoredScaledAndNeverReachesPastTheBucket) {
    Target t(40, 10);
    // With a port scale of 2 the caller's left 10 and right 20 are stored as 20 and 40, bucket
    // pixels, and the getter divides them back to 10 and 20.
    t.c->SetPortScale(2);
    t.c->SetClipRect(CPB_Rect{10, 0, 20, 5});
    EXPECT_EQ(t.c->clipRect.left, 20);
    EXPECT_EQ(t.c->clipRect.right, 40);
    EXPECT_EQ(t.c->GetClipRect().left, 10);
    EXPECT_EQ(t.c->GetClipRect().right, 20);
    // A rectangle beyond the bucket reaches the scanners cut to it.
    t.c->SetClipRect(CPB_Rect{-5, -5, 60, 60});
    // The rectangle asked for runs to 60, or 120 after scaling, yet the scanner's copy stops at
    // the bucket's width of 40. The context may keep a wide rectangle, but the scanners write by
    // theirs.
    EXPECT_EQ(t.c->flatScanner->mClipRect.right, 40);
    EXPECT_EQ(t.c->flatScanner->mClipRect.left, 0);
    t.c->ClearBucket(nullptr);
    EXPECT_TRUE(t.bucket.GuardsIntact());
    // Edges that the port scale carries past the int32 range stay as far out as they go, rather than wrapping
    // round to an empty or reversed rectangle.
    t.c->SetClipRect(CPB_Rect{INT32_MIN + 64, 0, INT32_MAX - 64, 10});
    // Doubling INT32_MIN + 64 leaves the int32 range, so the stored edge saturates at INT32_MIN. A
    // wrapped product would be 128 and would cut off the left of the picture.
    EXPECT_EQ(t.c->clipRect.left, INT32_MIN);
    EXPECT_EQ(t.c->clipRect.right, INT32_MAX);
    EXPECT_EQ(t.c->flatScanner->mClipRect.left, 0);
    EXPECT_EQ(t.c->flatScanner->mClipRect.right, 40);
    EXPECT_LT(t.c->GetClipRect().left, -1e9);
    EXPECT_GT(t.c->GetClipRect().right, 1e9);
    const CPB_Rect huge{INT32_MIN + 64, 0, INT32_MAX - 64, 10};
    // A query rectangle with the same extreme edges has to cover the bucket as well, not turn out
    // empty.
    EXPECT_EQ(t.c->ZVisible(&huge, 0.5f, 0, 0), 1);
}

// ValidateSettings replaces a mode whose inputs are absent by the richest one that can still be
// drawn. The steps below take inputs away one after another and follow the fallback.
TEST(Context3d, ValidateSettingsFallsBackToWhatCanBeDrawn) {
    ContextPtr c = MakeContext();
    std::vector<uint32_t> texels(64 * 64);
    CPB_PixelBucket texture = DescribeTexture(texels.data(), 64, 64);
    CPB_Point3d normals[3] = {};
    CPB_Point2d uvs[3] = {};
    // Normals, texture coordinates and a texture are given but no environment map, so just the
    // environment part is dropped and plain texturing remains.
    c->SetRenderMode(CPB_Context3d::kRenderEnvironmentTexture);
    c->SetTextureCoordsArray(uvs, 2, 3);
    c->SetNormalsArray(normals, 3, 3);
    c->SetTexture(&texture, 0, 0, CPB_Context3d::kChannelTexture);
    c->ValidateSettings();
    EXPECT_EQ(c->GetRenderMode(), uint32_t(CPB_Context3d::kRenderTexture));
    c->SetNormalsArray(nullptr, 3, 0);
    c->SetTexture(nullptr, 0, 0, CPB_Context3d::kChannelTexture);
    // Without texture and normals there is nothing left to fall back on but flat colour.
    c->SetRenderMode(CPB_Context3d::kRenderEnvironmentTexture);
    c->ValidateSettings();
    EXPECT_EQ(c->GetRenderMode(), uint32_t(CPB_Context3d::kRenderFlat));
    c->SetRenderMode(CPB_Context3d::kRenderSmooth);
    c->ValidateSettings();
    EXPECT_EQ(c->GetRenderMode(), uint32_t(CPB_Context3d::kRenderFlat));
    // Unlike smooth mode, Gouraud stays as it is without normals, since its vertex colours can
    // then be used unlit.
    c->SetRenderMode(CPB_Context3d::kRenderGouraud);
    c->ValidateSettings();
    EXPECT_EQ(c->GetRenderMode(), uint32_t(CPB_Context3d::kRenderGouraud));
}

// Buffers.

// The colours that clearing, lighting and the ramps give are in the table of given values.

TEST(Context3d, ClearsDepthByTranslation) {
    Target t(8, 8);
    // A clear raises the translation by 1 << 27 instead of rewriting the buffer. One frame's
    // depths span a single step and larger means nearer, so whatever an earlier frame left counts
    // as farther than anything drawn afterwards.
    for (int frame = 1; frame < 8; ++frame) {
        t.c->ClearZBuffer(nullptr);
        EXPECT_EQ(t.c->GetZTranslation(), frame << 27);
    }
    // Seven clears bring the translation to 7 << 27. The eighth starts again at 0, where old
    // values would look nearer than new ones, so the buffer itself must hold zeros; element 63 is
    // the last of the 8 x 8.
    t.c->ClearZBuffer(nullptr);
    EXPECT_EQ(t.c->GetZTranslation(), 0);
    EXPECT_EQ(t.bucket.ZBuffer()[63], 0);
    ContextPtr bare = MakeContext();
    // Clearing without a bucket draws nothing but still advances the clear count, by which the age
    // of managed textures is measured.
    bare->ClearBucket(nullptr);
    EXPECT_EQ(bare->clearCount, 1u);
}

TEST(Context3d, FillModeClearsOnlyTheAreaAndAWholeBucketStillTranslates) {
    Target t(32, 32);
    // With this hint set, clearing a part of the buffer writes the current translation into that
    // part. The value 77 is easily told from what lies outside the area.
    t.c->SetRenderHint(1u, 1u);
    t.c->SetZTranslation(77);
    const CPB_Rect area{10, 10, 20, 20};
    t.c->ClearZBuffer(&area);
    EXPECT_EQ(t.bucket.ZBuffer()[15 * 32 + 15], 77);
    EXPECT_NE(t.bucket.ZBuffer()[5 * 32 + 5], 77);
    const CPB_Rect whole{0, 0, 32, 32};
    // A rectangle that covers the whole bucket takes the quick way even in fill mode, so the
    // translation moves on from 77 by one step and no area is filled.
    t.c->ClearZBuffer(&whole);
    EXPECT_EQ(t.c->GetZTranslation(), 77 + (1 << 27));
}

// A depth buffer has to match its bucket in width and height. The test goes through a refused
// attachment, a foreign buffer dropped on a change of bucket, and the context's own buffer being
// made anew.
TEST(Context3d, DepthBuffersThatDoNotFitTheBucketAreRefused) {
    Target t(16, 16);
    std::vector<int32_t> narrow(15 * 16);
    CPB_PixelBucket z = DescribeDepth(narrow.data(), 15, 16);
    EXPECT_EQ(t.c->AttachZBuffer(z), 0);
    EXPECT_EQ(t.c->GetZBuffer(), nullptr);
    // A larger bucket attached later drops a depth buffer it no longer fits, and resizes the context's own.
    std::vector<int32_t> fits(16 * 16);
    EXPECT_EQ(t.c->AttachZBuffer(DescribeDepth(fits.data(), 16, 16)), 1);
    GuardedBucket larger(32, 32, 32);
    t.c->AttachBucket(larger.Bucket());
    EXPECT_EQ(t.c->GetZBuffer(), nullptr);
    ASSERT_EQ(t.c->AllocInternalZBuffer(), 1);
    GuardedBucket largest(48, 40, 32);
    t.c->AttachBucket(largest.Bucket());
    // The context's own buffer follows the new bucket, from 32 x 32 to 48 x 40 = 1920 depths. The
    // triangle drawn next reaches the far corners, so it would run past a buffer left at the old
    // size.
    EXPECT_EQ(t.c->zPixelsAllocated, 48u * 40u);
    DrawScreenTriangles(*t.c, {{{0, 0, 0.5f}, {48, 0, 0.5f}, {0, 40, 0.5f}}}, CPB_Context3d::kRenderFlat);
    EXPECT_TRUE(largest.GuardsIntact());
    // Of the same pixel count but another shape, it is made again for the bucket's width.
    GuardedBucket tall(40, 48, 32);
    t.c->AttachBucket(tall.Bucket());
    ASSERT_NE(t.c->GetZBuffer(), nullptr);
    EXPECT_EQ(t.c->GetZBuffer()->mWidth, 40);
    // One that is kept but not in use is not switched on by a bucket of another size.
    t.c->AttachZBuffer(nullptr);
    t.c->AttachBucket(largest.Bucket());
    EXPECT_EQ(t.c->GetZBuffer(), nullptr);
}

TEST(Context3d, ADepthBufferAttachedBeforeTheBucketStaysWhenItFits) {
    GuardedBucket bucket(16, 16, 32);
    ContextPtr c = MakeContext();
    // No bucket is attached yet to compare sizes with, so the depth buffer is accepted here and
    // checked when the bucket arrives.
    EXPECT_EQ(c->AttachZBuffer(DescribeDepth(bucket.ZBuffer(), 16, 16)), 1);
    c->AttachBucket(bucket.Bucket());
    ASSERT_NE(c->GetZBuffer(), nullptr);
    // Taking the bucket away keeps it; a bucket it does not fit drops it.
    EXPECT_EQ(c->AttachBucket(CPB_PixelBucket{}), 1);
    ASSERT_NE(c->GetZBuffer(), nullptr);
    GuardedBucket wider(20, 16, 32);
    c->AttachBucket(wider.Bucket());
    EXPECT_EQ(c->GetZBuffer(), nullptr);
}

TEST(Context3d, InternalOffscreenIsAtLeastTwoPixelsAndKeptWhenAskedAgain) {
    ContextPtr c = MakeContext();
    // The request for 1 x 1 yields at least 2 pixels across. The repeated request must be matched
    // after the same enlargement, or the pixels would be allocated again and pointers to them
    // would go stale.
    ASSERT_EQ(c->AllocInternalOffscreen(1, 1, 32), 1);
    EXPECT_EQ(c->Width(), 2);
    const uint8_t* pixels = c->GetBucket()->mBaseAddr;
    EXPECT_EQ(c->AllocInternalOffscreen(1, 1, 32), 1);
    EXPECT_EQ(c->GetBucket()->mBaseAddr, pixels);
    c->FreeInternalOffscreen();
    EXPECT_FALSE(c->GetBucket()->mValid);
    // A 16-bit colour depth blits without its second blit type.
    ASSERT_EQ(c->AllocInternalOffscreen(4, 4, 32), 1);
    // The setting is accepted while the 32-bit bucket is attached. After the change to a 16-bit
    // one, the blit still succeeds and the setting reads back as 0.
    ASSERT_EQ(c->SetDitherBlit(1), 1);
    GuardedBucket colour16(4, 4, 16), screen(4, 4, 32);
    c->AttachBucket(colour16.Bucket());
    EXPECT_EQ(c->BlitDC(&screen.Bucket()), 1);
    EXPECT_EQ(c->GetDitherBlit(), 0);
}

TEST(Context3d, AccumulationAddsWeightedChannelsAndResolvesTheAverage) {
    Target t(4, 4);
    t.bucket.Fill(0xFF804020);
    // Accumulation starts from cleared sums, and a weight of 0 succeeds without changing them.
    ASSERT_EQ(t.c->ClearAccum(), 1);
    EXPECT_EQ(t.c->Accum(0), 1);
    EXPECT_EQ(t.c->accumBuffer[0], 0);
    ASSERT_EQ(t.c->Accum(0.5f), 1);
    // The four sums of a pixel run from alpha to blue. With weight 0.5, 0xFF gives 127.5, rounded
    // to 128, and 0x80, 0x40 and 0x20 give 64, 32 and 16.
    EXPECT_EQ(t.c->accumBuffer[0], 128);
    EXPECT_EQ(t.c->accumBuffer[1], 64);
    EXPECT_EQ(t.c->accumBuffer[2], 32);
    EXPECT_EQ(t.c->accumBuffer[3], 16);
    // The second half brings the alpha sum to 256, one more than a byte holds, and resolving must
    // still give 0xFF rather than wrap to 0.
    ASSERT_EQ(t.c->Accum(0.5f), 1);
    // The bucket is blanked so that the colour read afterwards can come only from the sums.
    t.bucket.Fill(0);
    // A scale of 0 is not taken literally: the averaged picture comes back, not black.
    ASSERT_EQ(t.c->AccumToColorBuffer(0), 1);
    EXPECT_EQ(t.bucket.Pixel(2, 2), 0xFF804020u);
    // Weights far outside what the 16-bit sums hold wrap or saturate, but overflow nothing (UBSan).
    EXPECT_EQ(t.c->Accum(1e6f), 1);
    EXPECT_EQ(t.c->AccumToColorBuffer(1e-7f), 1);
    // Offsets are looked up by sample number, and numbers outside the table use its nearest end:
    // -5 reads entry 0 and 1000 reads entry 205. That 205 differs from 204 shows the limit does
    // not stop one entry early.
    EXPECT_EQ(t.c->GetBestOffset(-5).x, t.c->GetBestOffset(0).x);
    EXPECT_FLOAT_EQ(t.c->GetBestOffset(1).x, -0.33564f);
    EXPECT_EQ(t.c->GetBestOffset(1000).x, t.c->GetBestOffset(205).x);
    EXPECT_NE(t.c->GetBestOffset(205).x, t.c->GetBestOffset(204).x);
    EXPECT_LE(std::fabs(t.c->GetBestOffset(150).y), 0.87f);
    t.c->SetAccumType(1);
    EXPECT_NEAR(t.c->GetBestWeight(0), 0.7978845f, 1e-6);
}

// The attached bucket is 8 bits deep, which the four-channel sums cannot take, so accumulating
// reads the 32-bit internal offscreen and resolving writes back to it.
TEST(Context3d, AccumulationOfABucketOfAnotherDepthGoesThroughTheInternalOffscreen) {
    ContextPtr c = MakeContext();
    ASSERT_EQ(c->AllocInternalOffscreen(4, 4, 32), 1);
    // The channels are scaled by 256, so 0.5, 0.25 and 0.125 become 0x80, 0x40 and 0x20 with an
    // alpha of 0xFF.
    c->SetClearColor({0.5f, 0.25f, 0.125f});
    c->ClearBucket(nullptr);
    const CPB_PixelBucket& internal = c->GetInternalOffscreen()->Bucket();
    ASSERT_EQ(*reinterpret_cast<const uint32_t*>(internal.PixelPtr(2, 2)), 0xFF804020u);
    GuardedBucket grey(4, 4, 8);
    grey.Fill(0x11);
    c->AttachBucket(grey.Bucket());
    EXPECT_EQ(c->AccumToColorBuffer(1), 0);  // nothing accumulated through the copy yet
    ASSERT_EQ(c->ClearAccum(), 1);
    ASSERT_EQ(c->Accum(0.5f), 1);
    ASSERT_EQ(c->Accum(0.5f), 1);
    // Wiping the offscreen makes sure that the colour found below was resolved and not merely left
    // over. Clearing forwards from row 0 relies on rows that follow each other upwards in memory.
    std::memset(internal.mRow0, 0, size_t(internal.mRowBytes) * 4);
    ASSERT_EQ(c->AccumToColorBuffer(0), 1);
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(internal.PixelPtr(2, 2)), 0xFF804020u);
    // The attached bucket keeps its fill value, so neither accumulating nor resolving went to it.
    EXPECT_EQ(grey.Pixel(2, 2), 0x11u);
    EXPECT_TRUE(grey.GuardsIntact());
}

// Transform.

TEST(Context3d, TransformProjectsAndFlagsVerticesBehindTheNearPlane) {
    ContextPtr c = MakeContext();
    CPB_Point3d v[6] = {{0, 0, 0}, {1, 2, 4}};
    c->SetVerticesArray(v, 3, 6);
    c->SetNormalsArray(v, 3, 10);
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_EQ(c->TransformVertices(m, {1, 1, 1}, {}, 0), 1);
    EXPECT_EQ(c->ZClipped(), 1);  // orthographic depth 1e-6 is behind the clip plane
    EXPECT_FLOAT_EQ(c->TransformedVertices()[0].z, 1e-6f);
    // The transform resets the light cache for as many entries as there are normals, 10 here, and
    // not just for the 6 vertices. Otherwise the last normals could keep colours lit before the
    // transform.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(c->lightCache[i], kPB_NotLit) << i;
    // Points multiply the matrix from the left, so these two entries make w equal to z and turn
    // the orthographic matrix into a perspective one. Vertex (1, 2, 4) then lands at 1/4 and 2/4,
    // with a depth of near / w = 0.125 / 4 = 1/32.
    m[11] = 1, m[15] = 0;
    ASSERT_EQ(c->TransformVertices(m, {1, 1, 1}, {}, 0), 1);
    const CPB_Point3d p = c->ProjectedVertices()[1];
    EXPECT_FLOAT_EQ(p.x, 0.25f);
    EXPECT_FLOAT_EQ(p.y, 0.5f);
    EXPECT_FLOAT_EQ(p.z, 1.0f / 32);
    c->SetPortScale(2);  // no bucket: ignored
    EXPECT_FLOAT_EQ(c->GetPortScale(), 1);
}

TEST(Context3d, CameraOriginUndoesATranslation) {
    ContextPtr c = MakeContext();
    CPB_Point3d v[1] = {{0, 0, 1}};
    c->SetVerticesArray(v, 3, 1);
    // The translation sits in elements 12 to 14. The eye is the model point that the matrix
    // carries to zero, hence (-3, 4, -5).
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, -4, 5, 1};
    ASSERT_EQ(c->TransformVertices(m, {1, 1, 1}, {}, 0), 1);
    c->ComputeOrigin();
    EXPECT_FLOAT_EQ(c->cameraOrigin.x, -3);
    EXPECT_FLOAT_EQ(c->cameraOrigin.y, 4);
    EXPECT_FLOAT_EQ(c->cameraOrigin.z, -5);
}

TEST(Context3d, BoxBehindTheCameraIsOffScreenAndVisibilityReadsTheDepthBuffer) {
    Target t(16, 16);
    // The rectangle starts out as all ones, so a maxX of 0 proves that the rejected box still had
    // its result written.
    CPB_Rect3d r{1, 1, 1, 1, 1, 1};
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(t.c->ProjectBBox(m, {1, 1, 1}, {}, {-1, -1, -5}, {1, 1, -2}, &r), 0);
    EXPECT_EQ(r.maxX, 0);
    EXPECT_EQ(t.c->ProjectBBox(m, {1, 1, 1}, {}, {-1, -1, 2}, {1, 1, 5}, &r), 1);
    // 1 << 27 is a depth of 1.0 in the buffer's scale. A query at 0.5 is farther than every stored
    // value and so hidden, while one at 2.0 is nearer and visible.
    std::fill_n(t.bucket.ZBuffer(), 256, 1 << 27);
    const CPB_Rect row{0, 9, 16, 10};
    EXPECT_EQ(t.c->ZVisible(&row, 0.5f, 1, 0), 0);
    EXPECT_EQ(t.c->ZVisible(&row, 2.0f, 1, 0), 1);
    EXPECT_EQ(t.c->ZVisible(nullptr, 2.0f, 1, 9), 1);  // a finest level above 6 still looks
    // Without a rectangle the whole bucket is looked at, whatever the clip rectangle; with one, only its part
    // inside the clip.
    std::fill_n(t.bucket.ZBuffer(), 256, 1 << 30);
    // Just the last pixel is left open, and it lies outside the clip rectangle set next. The
    // answers therefore tell which pixels were searched.
    t.bucket.ZBuffer()[15 * 16 + 15] = 0;
    const CPB_Rect corner{0, 0, 8, 8};
    t.c->SetClipRect(&corner);
    EXPECT_EQ(t.c->ZVisible(nullptr, 0.5f, 1, 0), 1);
    const CPB_Rect whole{0, 0, 16, 16};
    EXPECT_EQ(t.c->ZVisible(&whole, 0.5f, 1, 0), 0);
}

// Lighting.

TEST(Context3d, AZeroLightDirectionStaysZeroAndLightsNothing) {
    ContextPtr c = MakeContext();
    CPB_Point3d v[1] = {};
    c->SetVerticesArray(v, 3, 1);
    CPB_Matrix3d identity;
    identity.Identity();
    c->TransformLights(&identity);
    // This is the direction the light had before it is zeroed, used below as the normal. Should
    // any of the old direction survive, the surface would face the light fully and come out much
    // brighter than the ambient level.
    const CPB_Point3d toLight = c->lights[0].eyeDirection;
    const CPB_Point3d grey{0.5f, 0.5f, 0.5f};
    CPB_Point3d out;
    c->SetLightDirection(0, {0, 0, 0});
    c->TransformLights(&identity);
    // Normalizing a zero vector would divide by its length of 0 and give NaN, which would then
    // spread into every colour lit by it.
    EXPECT_FALSE(std::isnan(c->lights[0].eyeDirection.x));
    c->SetAmbientLight({0.1f, 0.1f, 0.1f});
    // What remains is the ambient light by itself. The expected 0.1 also shows that it is not
    // multiplied by the grey, which would have given 0.05.
    c->ColorLight(out, 0, &toLight, &grey);
    EXPECT_NEAR(out.x, 0.1f, 1e-6);
}

TEST(Context3d, AttenuationAndSpotFollowDistanceAndAngle) {
    CPB_Light3d light;
    light.SetDefault();
    light.type = CPB_Light3d::kPoint;
    light.attenuation = CPB_Light3d::kLinearRange;
    light.eyePosition = {0, 0, 0};
    CPB_Point3d toLight;
    // Starts at a value that no case expects, so a call that leaves the attenuation unwritten
    // fails.
    float att = -1;
    // The cases fit a straight fall from 1 at distance 1 to 0 at distance 2: at 1.5 it is (2 -
    // 1.5) / (2 - 1) = 0.5. Nearer points stay at 1 and farther ones at 0 instead of going
    // negative.
    const struct { float distance, attenuation; } cases[] = {{1.5f, 0.5f}, {0.5f, 1}, {2, 0}, {3, 0}};
    for (const auto& k : cases) {
        light.EvaluateSpotVector(toLight, att, {k.distance, 0, 0});
        EXPECT_NEAR(att, k.attenuation, 1e-5) << k.distance;
    }
    light.type = CPB_Light3d::kSpot;
    light.attenuation = CPB_Light3d::kNone;
    light.eyeDirection = {1, 0, 0};
    // The point lies at cosine 0.65 from the light's direction: attenuation 0.5^3.
    const float s = std::sqrt(1 - 0.65f * 0.65f);
    // The angle is measured between the light's direction and the vector from the point to the
    // light, so the point lies on the negative side. The light sits at the origin and (0.65, s, 0)
    // has length 1, which makes its x the cosine itself.
    light.EvaluateSpotVector(toLight, att, {-0.65f, -s, 0});
    EXPECT_NEAR(att, 0.125f, 1e-4);
    // At cosine 0.5 the cone has ended and nothing arrives.
    light.EvaluateSpotVector(toLight, att, {-0.5f, -std::sqrt(0.75f), 0});
    EXPECT_NEAR(att, 0, 1e-4);
}

TEST(Context3d, ColoursWhoseKeysWouldCollideGetRampsOfTheirOwn) {
    CPB_MaterialList list;
    // Colours whose one-float keys collide get tables of their own.
    const CPB_Point3d blue{0, 0, 1}, green{0, 1.0f / 64, 0};
    EXPECT_EQ(list.FindMaterialTable(&blue)->packed, 0x0000FFu);
    // Channels are scaled by 255 and cut off: 255 / 64 is 3.98, which gives 0x03.
    EXPECT_EQ(list.FindMaterialTable(&green)->packed, 0x000300u);
    // Channels below 0, above 1 or not a number still have to lead to a table, as callers may pass
    // any colour.
    const CPB_Point3d wild{-5, 7, kNan};
    EXPECT_NE(list.FindMaterialTable(&wild), nullptr);
}

TEST(Context3d, StrictLightCacheRelightsForEachNewColour) {
    Target t(8, 8);
    CPB_Point3d v[3] = {{1, 1, 0.5f}, {6, 1, 0.5f}, {1, 6, 0.5f}};
    CPB_Point3d n[3];
    t.c->SetVerticesArray(v, 3, 3);
    t.c->SetNormalsArray(n, 3, 3);
    Transform(*t.c);
    CPB_Matrix3d identity;
    identity.Identity();
    t.c->TransformLights(&identity);
    // The normals are filled in only now because the light's direction in eye space exists only
    // after TransformLights. The context was given the array's address earlier and reads these
    // values when it lights. Facing the light directly gives the strongest diffuse colour.
    n[0] = n[1] = n[2] = t.c->lights[0].eyeDirection;
    const uint32_t tri[3] = {0, 1, 2};
    const CPB_Point3d red{1, 0, 0}, green{0, 1, 0};
    t.c->colorLightProc(t.c, tri, 3, &red);
    const float lit = t.c->litColors[0].x;
    t.c->colorLightProc(t.c, tri, 3, &green);
    // Under the default cache a new base colour lights the same vertices again, so the red channel
    // falls when green is asked for.
    EXPECT_LT(t.c->litColors[0].x, lit);
    // Under the vertex cache a vertex is lit once until the next transform. None happens in
    // between, so asking for red returns the stored green result.
    t.c->SetLightCache(CPB_Context3d::kLightCacheVertex);
    t.c->colorLightProc(t.c, tri, 3, &red);
    EXPECT_LT(t.c->litColors[0].x, lit);  // lit once a transform: stays green
}

// Decoding and clipping.

TEST(Context3d, PrimitiveLoopsDrawTheirTriangles) {
    Target t(32, 8);
    CPB_Point3d v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = {float(i * 4), float(i % 2 ? 8 : 0), 0.5f};
    t.c->SetVerticesArray(v, 3, 8);
    // The triples 0 1 2 and 3 4 5 of this zigzag wind opposite ways, so with culling on one of
    // them would be missing.
    t.c->SetBackFaceCulling(0);
    Transform(*t.c);
    t.c->SetRenderMode(CPB_Context3d::kRenderFlat);
    const uint32_t idx[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    const CPB_Point3d red{1, 0, 0};
    // Seven indices make two triangles. The odd index must not start a third, which would read two
    // indices beyond the count given.
    t.c->RenderTriangles(idx, 7, &red);  // the seventh index is ignored
    EXPECT_NE(t.bucket.Pixel(5, 2) & 0xFFFFFF, 0u);
    EXPECT_EQ(t.bucket.Pixel(26, 4) & 0xFFFFFF, 0u);
    t.bucket.Fill(0);
    // The strip has the same depth as the triangles before it, so the old depths must go too;
    // otherwise it would be tested against them.
    t.c->ClearZBuffer(nullptr);
    t.c->RenderTriStrip(idx, 8, &red);
    // Eight corners make six triangles, and each of the x values 2, 6, 10, 14, 18 and 22 falls
    // into a different one of them, so a triangle left out shows as a black pixel.
    for (int x = 2; x < 26; x += 4)
        EXPECT_NE(t.bucket.Pixel(x, 4) & 0xFFFFFF, 0u) << x;
    EXPECT_TRUE(t.bucket.GuardsIntact());
}

TEST(Context3d, BackFaceRecordOfATriangleBatch) {
    Target t(16, 16);
    // The second triangle has the first one's corners with the last two swapped, so exactly one of
    // them faces away.
    CPB_Point3d v[6] = {{1, 1, 0.5f}, {10, 1, 0.5f}, {1, 10, 0.5f}, {1, 1, 0.5f}, {1, 10, 0.5f}, {10, 1, 0.5f}};
    t.c->SetVerticesArray(v, 3, 6);
    Transform(*t.c);
    t.c->SetRenderMode(CPB_Context3d::kRenderFlat);
    const uint32_t idx[6] = {0, 1, 2, 3, 4, 5};
    t.c->RenderTriangles(idx, 6, nullptr);
    // The record holds one bit per triangle of the batch, not one per index. Comparing the two
    // bits avoids fixing which winding counts as the back.
    CPB_BitArray bits(*t.c->GetBackFaceArray());
    EXPECT_NE(bits.Bit(0), bits.Bit(1));
}

TEST(Context3d, ClippingCutsAtTheNearPlaneAndRefusesWhatWouldOverrun) {
    ContextPtr c = MakeContext();
    CPB_Point3d v[4] = {{0, 0, 2}, {4, 0, 2}, {0, 4, 0.5f}, {4, 4, 0.5f}};
    c->SetVerticesArray(v, 3, 4);
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};
    c->TransformVertices(m, {1, 1, 1}, {}, 0);
    c->SetBackFaceCulling(0);
    auto* clipped = static_cast<DecoderClipped*>(c->GetDecoderClipped(CPB_Context3d::kRenderFlat));
    // Depths 16, 16, 4 against the clip plane at 1 after the 1/near scale: nothing behind.
    const uint32_t tri[3] = {0, 1, 2};
    EXPECT_EQ(clipped->ClipPolygon(tri, 3, DecoderClipped::kClipPositions), 3);
    // The context kept the array's address, so a changed vertex takes effect with the next
    // TransformVertices and not before. That is why every edit in this test is followed by one.
    v[2].z = 0.05f;  // now behind: one vertex cut off makes a quad
    c->TransformVertices(m, {1, 1, 1}, {}, 0);
    EXPECT_EQ(clipped->ClipPolygon(tri, 3, DecoderClipped::kClipPositions), 4);
    // With two of three corners behind, one is kept and two are made where its edges cross the
    // plane, so the result is a triangle again.
    v[1].z = 0.05f;
    c->TransformVertices(m, {1, 1, 1}, {}, 0);
    EXPECT_EQ(clipped->ClipPolygon(tri, 3, DecoderClipped::kClipPositions), 3);
    // Vertex 2 is still behind. Edge 0 to 1 needs no cut, edge 1 to 2 meets the plane at vertex 1
    // itself, and only edge 2 to 0 makes a new corner: two kept and one made. A second cut at
    // vertex 1 would give 4, two of them at one place.
    v[1].z = 0.125f;  // on the plane: kept, no new vertex
    c->TransformVertices(m, {1, 1, 1}, {}, 0);
    EXPECT_EQ(clipped->ClipPolygon(tri, 3, DecoderClipped::kClipPositions), 3);
}

TEST(Context3d, VerticesMadeByACutLandPastEveryVertexAndNormal) {
    // No normals: lit colours are kept at the vertex indices, which a cut must not overwrite.
    Target t(32, 32);
    // The first depth, 0.05, lies behind the near plane at 0.125, so the cut keeps two corners and
    // makes two new ones.
    CPB_Point3d v[3] = {{1, 0.6f, 0.05f}, {2, 2, 0.5f}, {14, 2, 0.5f}};
    CPB_Point3d colours[3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    t.c->SetVerticesArray(v, 3, 3);
    t.c->SetColorsArray(colours, 3, 3);
    t.c->SetBackFaceCulling(0);
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};
    t.c->TransformVertices(m, {1, 1, 1}, {}, 0);
    ASSERT_EQ(t.c->ZClipped(), 1);
    t.c->SetRenderMode(CPB_Context3d::kRenderGouraud);
    auto* clipped = static_cast<DecoderClipped*>(t.c->GetDecoderClipped(-1));
    const uint32_t tri[3] = {0, 1, 2};
    // Lighting runs before clipping, because with kClipColors the new corners get colours worked
    // out from the lit colours of the edge's ends.
    t.c->colorLightProc(t.c, tri, 3, nullptr);
    ASSERT_EQ(clipped->ClipPolygon(tri, 3, DecoderClipped::kClipPositions | DecoderClipped::kClipColors), 4);
    // A kept corner has the same index for vertex and normal here. A made corner must use an index
    // of 3 or more, past the three source colours, or it would replace a colour that the next
    // polygon sharing that vertex still needs.
    for (uint32_t k = 0; k < 4; ++k)
        EXPECT_TRUE(clipped->outVertexIndices[k] == clipped->outNormalIndices[k] || clipped->outNormalIndices[k] >= 3)
            << k;
    EXPECT_EQ(t.c->litColors[1].x, 1);
    EXPECT_EQ(t.c->litColors[2].y, 1);
}

TEST(Context3d, PolygonsOfManyCornersCutByTheNearPlaneDrawNothingAndOverrunNothing) {
    // About 8 % of the outline lies behind the near plane, so 700 corners keep more than 512 after the cut.
    for (int corners : {700, 300, 40}) {
        Target t(64, 64);
        std::vector<CPB_Point3d> v(static_cast<size_t>(corners));
        std::vector<uint32_t> idx(static_cast<size_t>(corners));
        for (int i = 0; i < corners; ++i) {
            const float a = 6.2831853f * float(i) / float(corners);
            // Depth runs from 0.12 to 0.48 around the ring and falls below the near plane of 0.125
            // where the cosine is under about -0.972.
            v[size_t(i)] = {32 * std::cos(a), 32 * std::sin(a), 0.3f + 0.18f * std::cos(a)};
            idx[size_t(i)] = uint32_t(i);
        }
        t.c->SetVerticesArray(v.data(), 3, uint32_t(corners));
        t.c->SetBackFaceCulling(0);
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};
        t.c->SetVPTranslate({32, 32, 0});
        t.c->TransformVertices(m, {0.125f, 0.125f, 1}, {}, 0);
        ASSERT_EQ(t.c->ZClipped(), 1);
        t.c->SetRenderMode(CPB_Context3d::kRenderFlat);
        const bool drawn = t.c->RenderPolygon(idx.data(), uint32_t(corners), nullptr);
        // Of 700 corners roughly 650 survive the cut, more than fit, so the polygon is refused as
        // a whole and the call returns false. The rings of 300 and 40 corners fit and are drawn.
        EXPECT_EQ(drawn, corners < 512) << corners;
        EXPECT_TRUE(t.bucket.GuardsIntact());
    }
}

// Coverage and guards through the whole pipeline.

TEST(Context3d, CoverageOfRandomConvexPolygonsMatchesTheReference) {
    // Colour spans cover centres from the left edge to the right one inclusive, intensity spans exclusive on the
    // left.
    const struct {
        uint32_t mode;
        // Tells the reference whether a pixel centre exactly on the left edge belongs to the
        // polygon, as the kinds of span differ in this.
        bool leftInclusive;
        int rounds;
    } cases[] = {{CPB_Context3d::kRenderFlat, true, 400},
                 {CPB_Context3d::kRenderGouraud, true, 150},
                 {CPB_Context3d::kRenderIntensity, false, 150},
                 {CPB_Context3d::kRenderSketch, false, 100},
                 {CPB_Context3d::kRenderPick, false, 150}};
    for (const auto& k : cases) {
        // Seeded anew for every mode, so the modes start with the same polygons and a failing
        // round can be repeated.
        std::mt19937 rng(26);
        int compared = 0, excused = 0, wrong = 0;
        for (int round = 0; round < k.rounds; ++round) {
            Target t(48, 48);
            std::vector<CPB_Point3d> poly = RandomConvex(rng, 48);
            for (CPB_Point3d& p : poly)
                p.z = 0.5f;  // planar, so that the depth plane of the first corners holds over the whole polygon
            // Picking by position records every pixel it covers instead of drawing it.
            t.c->SetRenderHint(16u, 1u);
            DrawScreenPolygon(*t.c, poly, k.mode);
            if (k.mode == CPB_Context3d::kRenderPick) {
                // Picking by position stores records with x and y, so the cast has to agree with
                // the hint set above. Each hit is then marked in the bucket, which lets the
                // comparison below treat picking like the drawing modes.
                const auto* hits = static_cast<const CPB_ScannerPick::sZIDXY*>(t.c->GetPickArray(0));
                for (uint32_t i = 0; i < t.c->GetPickCount(); ++i)
                    t.bucket.Bucket().PixelPtr(hits[i].x, hits[i].y)[0] = 1;
            }
            const CPB_Rect clip{0, 0, 48, 48};
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x) {
                    const ReferenceCoverage ref = ReferenceAt(poly, clip, x, y, k.leftInclusive);
                    const bool drawn = (t.bucket.Pixel(x, y) & 0xFFFFFF) != 0;
                    // Within 0.02 of a pixel from an edge, rounding may decide either way. Such
                    // pixels do not count as wrong, but each disagreement is tallied.
                    if (ref.margin < 0.02) {
                        excused += drawn != ref.covered;
                        continue;
                    }
                    ++compared;
                    wrong += drawn != ref.covered;
                }
            ASSERT_TRUE(t.bucket.GuardsIntact());
        }
        EXPECT_EQ(wrong, 0) << k.mode;
        // Disagreements at the edges must stay under half a percent of the pixels compared, so the
        // tolerance cannot hide an edge that is wrong along its whole length.
        EXPECT_LT(excused, compared / 200) << k.mode;
    }
}

TEST(Context3d, GuardsSurviveWildVerticesPortScaleBottomUpBucketsAndEveryClip) {
    const float wild[] = {1e30f, -1e30f, kInf, -kInf, kNan, 3e9f, -3e9f, 16.5f, -0.25f, 31.99f, 0.2f};
    std::mt19937 rng(11);
    // The distribution includes both ends, hence the - 1 to stay inside the array.
    std::uniform_int_distribution<size_t> pick(0, std::size(wild) - 1);
    std::uniform_int_distribution<int> coord(-40, 72);
    std::vector<uint32_t> modes(CPB_Context3d::kRenderModeCount);
    std::iota(modes.begin(), modes.end(), 0u);
    for (int depth : {16, 32})
        for (bool topDown : {true, false})
            for (float scale : {1.0f, 2.0f})
                for (uint32_t mode : modes)
                    for (int round = 0; round < 6; ++round) {
                        Target t(33, 17, depth, topDown);
                        t.c->SetPortScale(scale);
                        // The edges are drawn independently, so the rectangle can be reversed,
                        // empty or wholly outside the 33 x 17 bucket. Braced initialisation
                        // evaluates from left to right, which keeps the sequence repeatable.
                        CPB_Rect clip{coord(rng), coord(rng), coord(rng), coord(rng)};
                        t.c->SetClipRect(&clip);
                        std::vector<CPB_Point3d> poly = RandomConvex(rng, 33);
                        for (CPB_Point3d& p : poly) {
                            // About a third of the x and y values and a quarter of the depths
                            // become wild, so many polygons mix ordinary corners with impossible
                            // ones and get past any early rejection of the whole shape.
                            if (rng() % 3 == 0)
                                p.x = wild[pick(rng)];
                            if (rng() % 3 == 0)
                                p.y = wild[pick(rng)];
                            p.z = rng() % 4 == 0 ? wild[pick(rng)] : 0.2f + p.z;
                        }
                        DrawScreenPolygon(*t.c, poly, mode);
                        t.c->ClearBucket(&clip);
                        t.c->ClearZBuffer(&clip);
                        ASSERT_TRUE(t.bucket.GuardsIntact()) << depth << topDown << scale << mode << round;
                    }
}

TEST(Context3d, WildValuesInEveryFloatSetterDrawInsideTheBucket) {
    // Each setter taking a float gets values that no conversion to an integer survives unchecked; the context then
    // draws polygons and lines in the modes that read them, with a managed texture so that its levels are picked.
    using Setter = void (*)(CPB_Context3d&, float);
    const Setter setters[] = {
        [](CPB_Context3d& c, float f) { c.SetNearPlane(f); },
        [](CPB_Context3d& c, float f) { c.SetFarPlane(f); },
        [](CPB_Context3d& c, float f) { c.SetPortScale(f); },
        [](CPB_Context3d& c, float f) { c.SetRenderHintf(CPB_Context3d::kHintEnvFactor, f); },
        [](CPB_Context3d& c, float f) { c.SetRenderHintf(CPB_Context3d::kHintBumpStrength, f); },
        [](CPB_Context3d& c, float f) { c.SetRenderHintf(CPB_Context3d::kHintMipBias, f); },
        [](CPB_Context3d& c, float f) { c.SetOpacity(f); },
        [](CPB_Context3d& c, float f) { c.SetLineBias(f); },
        [](CPB_Context3d& c, float f) { c.SetLightMinMax(0, f, 2 * f); },
        [](CPB_Context3d& c, float f) { c.SetLightRange(0, -f, f); },
        [](CPB_Context3d& c, float f) { c.SetSpecularParams(f, f); },
        [](CPB_Context3d& c, float f) { c.SetFogAmount(f); },
        [](CPB_Context3d& c, float f) { c.SetFogRange(f, 2 * f); },
        [](CPB_Context3d& c, float f) { c.SetTextureScale(f, 1 / f); },
        [](CPB_Context3d& c, float f) { c.SetTextureTranslate(f, -f); },
    };
    // Some setters derive a second value, and these inputs spoil that too: 2 * 3e38 overflows to
    // infinity and 1 / 0 is infinite.
    const float wild[] = {kNan, kInf, -kInf, 3e38f, -3e38f, 3e9f, -3e9f, 1e-38f, 0};
    const uint32_t modes[] = {CPB_Context3d::kRenderTexture, CPB_Context3d::kRenderTextureLit,
                              CPB_Context3d::kRenderGouraud, CPB_Context3d::kRenderEnvironmentTexture,
                              CPB_Context3d::kRenderWireframe};
    std::vector<uint32_t> texels(64 * 64, 0xFF806040);
    const CPB_PixelBucket texture = DescribeTexture(texels.data(), 64, 64);
    std::vector<CPB_Point3d> square = {{-5, -3, 0.5f}, {30, 1, 0.6f}, {38, 20, 0.4f}, {2, 19, 0.5f}};
    std::vector<CPB_Point3d> normals(4, CPB_Point3d{0.3f, -0.2f, -0.93f});
    // The coordinates run to 30,000 textures across a bucket 33 pixels wide, so each pixel steps
    // over a huge number of texels and the choice of mip level is pushed to its end.
    std::vector<CPB_Point2d> uvs = {{0, 0}, {3e4f, 0}, {3e4f, 2}, {0, 2}};
    const uint32_t ends[4] = {0, 2, 1, 3};
    const CPB_Point3d white{1, 1, 1};
    for (size_t k = 0; k < std::size(setters); ++k)
        for (const float f : wild)
            for (const uint32_t mode : modes) {
                Target t(33, 17);
                t.c->SetTexture(&texture, 0, CPB_Context3d::kTextureManaged, CPB_Context3d::kChannelTexture);
                // Set after the texture is bound and before anything is transformed or drawn, so
                // the whole pipeline sees the wild value.
                setters[k](*t.c, f);
                DrawScreenPolygon(*t.c, square, mode);
                // The polygon's arrays were its own: the lines bring theirs.
                t.c->SetVerticesArray(square.data(), 3, 4);
                t.c->SetNormalsArray(normals.data(), 3, 4);
                t.c->SetTextureCoordsArray(uvs.data(), 2, 4);
                TransformAll(*t.c);
                t.c->RenderLines(ends, 4, &white);
                // Both ends lie outside the bucket, at x = -2 and x = 40 for a width of 33, so the
                // line has to be cut on both sides.
                t.c->RenderLine(-2, 3, 40, 9, &white, 1);
                t.c->ClearBucket(nullptr);
                t.c->ClearZBuffer(nullptr);
                ASSERT_TRUE(t.bucket.GuardsIntact()) << "setter " << k << " given " << f << " in mode " << mode;
            }
}

// Textures.

TEST(Context3d, SharedTexturesOutliveTheirEntryWhileBound) {
    Target a(16, 16), b(16, 16);
    // From here on, entries added or deleted through one context are seen by the other, while each
    // keeps a binding of its own.
    b.c->AttachTextureManager(a.c->GetTextureManager());
    std::vector<uint32_t> texels(8 * 8, 0xFF3366CC);
    const CPB_PixelBucket texture = DescribeTexture(texels.data(), 8, 8);
    ASSERT_EQ(b.c->SetTexture(&texture, 7, CPB_Context3d::kTextureManaged, 0), 1);
    EXPECT_EQ(a.c->IsTextureResident(7), 1);
    EXPECT_EQ(a.c->DeleteTexture(7), 1);
    EXPECT_EQ(b.c->IsTextureResident(7), 0);
    // b still draws with the mip map it holds, which under ASan reads nothing freed.
    ASSERT_NE(b.c->textureMipMap, nullptr);
    // Deleting the entry removes it from the manager only. The mip map lives on as long as a
    // context has it bound, so b can go on drawing.
    EXPECT_EQ(b.c->textureMipMap->Level(0).mWidth, 8);
    DrawScreenTriangles(*b.c, {{{0, 0, 0.5f}, {16, 0, 0.5f}, {0, 16, 0.5f}}}, CPB_Context3d::kRenderTexture);
    // Replaced in a by pixels of another size, while b still draws the old ones.
    ASSERT_EQ(b.c->SetTexture(&texture, 8, CPB_Context3d::kTextureManaged, 0), 1);
    std::vector<uint32_t> larger(16 * 16, 0xFF102030);
    const CPB_PixelBucket replacement = DescribeTexture(larger.data(), 16, 16);
    ASSERT_EQ(a.c->SetTexture(&replacement, 8, CPB_Context3d::kTextureManaged, 0), 1);
    // The replacement gives the entry a new mip map instead of changing the old one in place, so b
    // keeps its 8 x 8 levels until it binds the texture again.
    EXPECT_EQ(b.c->textureMipMap->Level(0).mWidth, 8);
    DrawScreenTriangles(*b.c, {{{0, 0, 0.5f}, {16, 0, 0.5f}, {0, 16, 0.5f}}}, CPB_Context3d::kRenderTexture);
    EXPECT_EQ(b.bucket.Pixel(2, 2), 0xFF3366CCu);
    // Ends a's binding of 8; once b binds 9 on the next line, neither context has 8 bound.
    a.c->SetTexture(nullptr, 0, 0, 0);
    ASSERT_EQ(b.c->SetTexture(&texture, 9, CPB_Context3d::kTextureManaged, 0), 1);
    b.c->ClearBucket(nullptr);
    b.c->ClearBucket(nullptr);
    EXPECT_EQ(b.c->PurgeTextures(1), 2u);  // 9, bound two clears ago, and 8, stamped at a's count
    // The entry is gone after the purge, yet unbinding by its identifier still succeeds and leaves
    // no texture bound.
    EXPECT_EQ(b.c->SetTexture(nullptr, 9, CPB_Context3d::kTextureManaged, 0), 1);
    EXPECT_EQ(b.c->GetTexture(), nullptr);
    ASSERT_EQ(b.c->SetTexture(&texture, 10, CPB_Context3d::kTextureManaged, 0), 1);
    EXPECT_EQ(b.c->PurgeTextures(0), 0u);  // brand new
    EXPECT_EQ(a.c->PurgeTextures(0), 0u);  // stamped at b's count, ahead of a's: in use, not old
    EXPECT_EQ(a.c->DeleteAllTextures(), 1);
    EXPECT_EQ(a.c->GetTextureManager()->Count(), 0);
}

TEST(Context3d, AManagedTextureBoundAgainFromOtherPixelsDrawsThem) {
    Target t(16, 16);
    const auto draw = [&] {
        DrawScreenTriangles(*t.c, {{{0, 0, 0.5f}, {16, 0, 0.5f}, {0, 16, 0.5f}}}, CPB_Context3d::kRenderTexture);
        return t.bucket.Pixel(2, 2);
    };
    std::vector<uint32_t> second(8 * 8, 0xFF00FF00), third(8 * 8, 0xFF0000FF);
    const CPB_PixelBucket rebuilt = DescribeTexture(second.data(), 8, 8), moved = DescribeTexture(third.data(), 8, 8);
    {
        // These pixels exist only inside this block. Once it closes, the texture must no longer
        // depend on them.
        std::vector<uint32_t> first(8 * 8, 0xFFFF0000);
        const CPB_PixelBucket texture = DescribeTexture(first.data(), 8, 8);
        ASSERT_EQ(t.c->SetTexture(&texture, 5, CPB_Context3d::kTextureManaged, 0), 1);
        EXPECT_EQ(draw(), 0xFFFF0000u);
        // The entry, found by its identifier, is rebuilt from the new pixels.
        ASSERT_EQ(t.c->SetTexture(&rebuilt, 5, CPB_Context3d::kTextureManaged | CPB_Context3d::kTextureRebuild, 0), 1);
        EXPECT_EQ(draw(), 0xFF00FF00u);
    }
    // Bound from pixels elsewhere, it draws them, and nothing reads the ones gone (ASan).
    ASSERT_EQ(t.c->SetTexture(&moved, 5, CPB_Context3d::kTextureManaged, 0), 1);
    EXPECT_EQ(draw(), 0xFF0000FFu);
    EXPECT_EQ(t.c->GetTextureManager()->Count(), 1);
}

TEST(Context3d, ManagersChangeHandsWithoutLosingTheBindingOrAnotherContextsTextures) {
    Target t(16, 16);
    std::vector<uint32_t> texels(8 * 8, 0xFF3366CC);
    const CPB_PixelBucket texture = DescribeTexture(texels.data(), 8, 8);
    ASSERT_EQ(t.c->SetTexture(&texture, 7, CPB_Context3d::kTextureManaged, 0), 1);
    // Attaching the manager it alone holds neither frees it (ASan) nor forgets its entries.
    CPB_TextureManager* own = t.c->GetTextureManager();
    // The context is the manager's sole holder here. Letting go of the old manager before taking
    // the new one would destroy the very object being attached.
    EXPECT_EQ(t.c->AttachTextureManager(own), 1);
    EXPECT_EQ(t.c->GetTextureManager(), own);
    EXPECT_EQ(t.c->IsTextureResident(7), 1);
    // Moving to another manager destroys the old one but keeps drawing with the bound texture.
    ContextPtr other = MakeContext();
    std::vector<uint32_t> theirs(4 * 4, 0xFF102030);
    const CPB_PixelBucket theirTexture = DescribeTexture(theirs.data(), 4, 4);
    ASSERT_EQ(other->SetTexture(&theirTexture, 9, CPB_Context3d::kTextureManaged, 0), 1);
    // The old manager goes with its last holder, but the binding holds the mip map separately, so
    // the next draw still shows the first texture's colour.
    t.c->AttachTextureManager(other->GetTextureManager());
    EXPECT_NE(t.c->GetTexture(), nullptr);
    DrawScreenTriangles(*t.c, {{{0, 0, 0.5f}, {16, 0, 0.5f}, {0, 16, 0.5f}}}, CPB_Context3d::kRenderTexture);
    EXPECT_EQ(t.bucket.Pixel(2, 2), 0xFF3366CCu);
    // A context that goes purges only what is older than its own last clear, not the whole shared manager.
    ContextPtr third = MakeContext();
    third->AttachTextureManager(other->GetTextureManager());
    third.reset();
    EXPECT_EQ(other->IsTextureResident(9), 1);
}

TEST(Context3d, EnvironmentCoordinatesAndBumpTexels) {
    ContextPtr c = MakeContext();
    CPB_Point3d normals[3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    c->SetNormalsArray(normals, 3, 3);
    CPB_Matrix3d identity;
    identity.Identity();
    ASSERT_EQ(c->TransformEnv(&identity), 1);
    // A normal maps to u = 0.5 + 0.5x and v = 0.5 - 0.5y: facing along z gives the centre, x = 1
    // the right edge, and y = 1 the top, because v runs downwards.
    const CPB_Point2d expected[3] = {{0.5f, 0.5f}, {1.0f, 0.5f}, {0.5f, 0.0f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(c->envCoords[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(c->envCoords[i].y, expected[i].y) << i;
    }
    // A ramp brighter by 4 a column: low nibble 6 but for the first column and row.
    std::vector<uint8_t> pixels(8 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            pixels[size_t(y * 8 + x)] = uint8_t(100 + 4 * x);
    CPB_PixelBucket bucket;
    PB_DescribeBucket(&bucket, pixels.data(), 8, 8, 4, 8, 8, 1, true, 0);
    BumpEmboss(&bucket, 256);
    EXPECT_EQ(pixels[3 * 8 + 0], 0x77);  // the last bucket row is the copy's first
    EXPECT_EQ(pixels[3 * 8 + 5], 0x77);
    EXPECT_EQ(pixels[1 * 8 + 0], 0x77);
    // Each nibble rests at 7 when there is no slope. The ramp rises along the columns, which
    // lowers the low nibble to 6, while equal rows leave the high one at 7.
    EXPECT_EQ(pixels[1 * 8 + 5], 0x76);
    std::fill(pixels.begin(), pixels.end(), 50);
    BumpEmboss(&bucket, 256);
    // A flat picture gives 0x77 in all 8 * 4 = 32 bytes, edges included.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0x77), 32);
}

TEST(Context3d, ParkedArraysComeBackWithTheirStateAndTheContextHoldsNoneMeanwhile) {
    Target t(16, 16);
    CPB_Point3d v[3] = {{1, 1, 0.5f}, {12, 1, 0.5f}, {1, 12, 0.5f}};
    t.c->SetVerticesArray(v, 3, 3);
    Transform(*t.c);
    t.c->SetRenderMode(CPB_Context3d::kRenderFlat);
    t.c->SetTextureScale(2, 3);
    // Copied by value, since the array behind the pointer leaves the context when it is parked.
    const CPB_Point3d p1 = t.c->ProjectedVertices()[1];
    std::unique_ptr<CPB_CacheBuffer> slot;
    t.c->GetCachedArray(&slot);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->vertexCount, 3u);
    EXPECT_EQ(t.c->ProjectedVertices(), nullptr);
    const uint32_t tri[3] = {0, 1, 2};
    // With its arrays parked the context has no projected vertices, so drawing must fail rather
    // than read through a null pointer.
    EXPECT_FALSE(t.c->RenderTriangles(tri, 3, nullptr));
    // Mode and texture scale are changed while the arrays are away, so finding flat mode and the
    // old scale of 3 again shows that they travel with the buffer.
    t.c->SetRenderMode(CPB_Context3d::kRenderGouraud);
    t.c->SetTextureScale(1, 1);
    t.c->SetCachedArray(slot.get());
    EXPECT_EQ(t.c->GetRenderMode(), uint32_t(CPB_Context3d::kRenderFlat));
    EXPECT_EQ(t.c->textureScale[1], 3);
    EXPECT_EQ(t.c->ProjectedVertices()[1].x, p1.x);
    EXPECT_TRUE(t.c->RenderTriangles(tri, 3, nullptr));
    t.c->FreeCachedArray(&slot);
    // The second call meets a slot that was already freed and has to leave it alone.
    t.c->FreeCachedArray(&slot);
    // A buffer without arrays takes the transformed ones away and leaves nothing to draw from (ASan).
    Transform(*t.c);
    CPB_CacheBuffer empty;
    t.c->SetCachedArray(&empty);
    EXPECT_EQ(t.c->ProjectedVertices(), nullptr);
    EXPECT_FALSE(t.c->RenderTriangles(tri, 3, nullptr));
}

TEST(CacheBuffer, AllocSizesEachArrayAndTakeOverMovesThem) {
    CPB_CacheBuffer a;
    ASSERT_TRUE(a.Alloc(10, 14, 6));
    EXPECT_EQ(a.transformedArray->Count(), 10);
    // The lit colours follow the second count rather than the first, as they need room for every
    // normal when there are more normals than vertices.
    EXPECT_EQ(a.litColorsArray->Count(), 14);
    EXPECT_EQ(a.uvArray->Count(), 6);
    // 2^31 does not fit a signed 32-bit count, so the request is refused before anything is sized
    // by it.
    EXPECT_FALSE(a.Alloc(0x80000000u, 1, 1));
    CPB_CacheBuffer b;
    b.TakeOver(a);
    EXPECT_EQ(a.transformedArray, nullptr);
    EXPECT_EQ(b.transformedArray->Count(), 10);
}

}  // namespace

TEST(Context3d, AWideFloorAroundTheEyeCoversWhatItCovers) {
    // A floor one unit below the eye reaching S units every way, half of it behind the eye: the near plane cuts it,
    // and the cut corners land far outside the screen. Each pixel is compared with its ray's own meeting with the
    // floor, away from the floor's edges.
    constexpr int kSide = 256;
    constexpr double kFocal = 200, kCentre = kSide / 2.0;
    // The side edges are cut at depth 0.125, where a corner at x = s projects to s * 200 / 0.125
    // pixels from the centre. That is 160,000 for s = 100 and 1.6e9 for s = 1e6, close to the
    // int32 limit.
    for (const float s : {100.0f, 3000.0f, 10000.0f, 1e6f}) {
        Target t(kSide, kSide);
        t.c->SetClearColor({0, 0, 0});
        t.c->ClearBucket(nullptr);
        t.c->SetNearPlane(0.125f);
        std::vector<CPB_Point3d> floor = {{-s, 1, -s}, {s, 1, -s}, {s, 1, s}, {-s, 1, s}};
        t.c->SetVerticesArray(floor.data(), 3, 4);
        t.c->SetBackFaceCulling(0);
        t.c->SetRenderMode(CPB_Context3d::kRenderFlat);
        const float projective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
        t.c->TransformVertices(projective, {float(kFocal), float(kFocal), 1}, {float(kCentre), float(kCentre), 0}, 0);
        // The two triangles share the diagonal from corner 0 to corner 2, so a gap along it would
        // count as wrong pixels.
        const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
        const CPB_Point3d white{1, 1, 1};
        t.c->RenderTriangles(triangles, 6, &white);

        // The ray (dx, dy, 1) through a pixel meets the plane y = 1 at depth 1 / dy. For py = 178,
        // dy is 50 / 200 = 0.25, so the floor is hit at z = 4. Rays level with the eye or above it
        // never meet the floor.
        const auto onFloor = [&](double px, double py) {
            const double dx = (px - kCentre) / kFocal, dy = (py - kCentre) / kFocal;
            if (dy <= 0)
                return false;
            const double z = 1 / dy, x = dx * z;
            return z >= 0.125 && z <= s && std::abs(x) <= s;
        };
        int wrong = 0, covered = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const double cx = x + 0.5, cy = y + 0.5;
                const bool expected = onFloor(cx, cy);
                // Pixels where a point half a pixel away gives another answer lie on the floor's
                // outline and are left out, since rounding may settle them either way.
                if (onFloor(cx - 0.5, cy) != expected || onFloor(cx + 0.5, cy) != expected ||
                    onFloor(cx, cy - 0.5) != expected || onFloor(cx, cy + 0.5) != expected)
                    continue;
                covered += expected;
                wrong += ((t.bucket.Pixel(x, y) & 0xFFFFFF) != 0) != expected;
            }
        EXPECT_EQ(wrong, 0) << "floor reaching " << s;
        // More than a quarter of the screen must have been compared as floor, or no wrong pixels
        // would mean little.
        EXPECT_GT(covered, kSide * kSide / 4) << s;
        EXPECT_TRUE(t.bucket.GuardsIntact());
    }
}

TEST(Context3d, NearClippedTrianglesKeepTheirDepthAsExactAsOthers) {
    // Triangles that reach behind the eye are cut at the near plane, and their cut corners land far off the screen.
    // The depth written at each pixel is compared with near / w at the pixel's own ray, from the triangle's plane in
    // doubles; the worst relative error of a clipped triangle is held to what unclipped ones reach.
    constexpr int kSide = 128;
    constexpr double kFocal = 100, kCentre = kSide / 2.0, kNear = 0.125;
    std::mt19937 rng(38);
    std::uniform_real_distribution<float> across(-6, 6), deep(-4, 30);
    double worst[2] = {0, 0};
    int drawn[2] = {0, 0};
    for (int round = 0; round < 200; ++round) {
        std::vector<CPB_Point3d> corners(3);
        for (CPB_Point3d& p : corners)
            p = {across(rng), across(rng) * 0.5f, deep(rng)};
        // Sorts the triangle into one of two groups: index 1 for those with a corner before the
        // near plane, index 0 for the rest. A triangle wholly behind draws nothing and adds
        // nothing.
        const bool clipped = std::any_of(corners.begin(), corners.end(), [](auto& p) { return p.z < kNear; });
        Target t(kSide, kSide);
        t.c->ClearZBuffer(nullptr);
        t.c->SetNearPlane(float(kNear));
        t.c->SetVerticesArray(corners.data(), 3, 3);
        t.c->SetBackFaceCulling(0);
        t.c->SetRenderMode(CPB_Context3d::kRenderFlat);
        const float projective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
        t.c->TransformVertices(projective, {float(kFocal), float(kFocal), 1}, {float(kCentre), float(kCentre), 0}, 0);
        const uint32_t triangle[3] = {0, 1, 2};
        const CPB_Point3d white{1, 1, 1};
        t.c->RenderTriangles(triangle, 3, &white);

        // The plane n . p = d of the corners, in doubles.
        const double ax = corners[1].x - corners[0].x, ay = corners[1].y - corners[0].y,
                     az = corners[1].z - corners[0].z;
        const double bx = corners[2].x - corners[0].x, by = corners[2].y - corners[0].y,
                     bz = corners[2].z - corners[0].z;
        const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
        const double d = nx * corners[0].x + ny * corners[0].y + nz * corners[0].z;
        const int32_t* depth = t.bucket.ZBuffer();
        for (int y = 2; y < kSide - 2; ++y)
            for (int x = 2; x < kSide - 2; ++x) {
                if ((t.bucket.Pixel(x, y) & 0xFFFFFF) == 0)
                    continue;
                const double rx = (x + 0.5 - kCentre) / kFocal, ry = (y + 0.5 - kCentre) / kFocal;
                // A point on the ray is w * (rx, ry, 1). Put into n . p = d, this gives the depth
                // w directly.
                const double w = d / (nx * rx + ny * ry + nz);
                // Written as a negation so that NaN, from 0 / 0 on a triangle seen edge-on, is
                // skipped too.
                if (!(w > kNear))
                    continue;
                // The buffer holds near / w times 2^27 on top of the translation. At w = 0.25 that
                // is 0.5, stored as 67108864, so the translation has to come off before dividing.
                const double exact = kNear / w, written = (depth[y * kSide + x] - t.c->GetZTranslation()) / 134217728.0;
                worst[clipped] = std::max(worst[clipped], std::abs(written - exact) / exact);
                ++drawn[clipped];
            }
    }
    // Both groups need plenty of samples, because a group without any would keep a worst error of
    // 0 and make the comparison empty.
    ASSERT_GT(drawn[0], 1000);
    ASSERT_GT(drawn[1], 1000);
    // The limit is twice the unclipped error but at least 1e-4, so a very small error in the
    // unclipped group does not make it unreachable.
    EXPECT_LT(worst[1], std::max(2 * worst[0], 1e-4)) << "unclipped at most " << worst[0];
}

TEST(Context3d, AFloorTiledFarFromItsOriginKeepsItsTexels) {
    // A floor one unit below the eye whose texture coordinates start 64,000 texels out, past what 17 fraction bits
    // hold in 32: each pixel near the eye, where a texel covers several pixels, shows the texel of its own ray.
    constexpr int kSide = 128, kTexture = 64;
    constexpr double kFocal = 100, kCentre = kSide / 2.0, kOffset = 1000;
    std::vector<uint32_t> texels(kTexture * kTexture);
    // The colours are scattered by index so that a neighbouring texel rarely matches by chance,
    // and the lowest bit is set so that no texel is black.
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8 & 0xFFFFFF) | 1;
    Target t(kSide, kSide);
    t.c->ClearZBuffer(nullptr);
    t.c->SetNearPlane(0.125f);
    const CPB_PixelBucket texture = DescribeTexture(texels.data(), kTexture, kTexture);
    t.c->SetTexture(&texture, 0, 0, CPB_Context3d::kChannelTexture);
    const float s = 40;
    // The near edge at z = 0.5 lies beyond the near plane, so no cut takes part and only the
    // texture coordinates are put to the test.
    std::vector<CPB_Point3d> floor = {{-s, 1, 0.5f}, {s, 1, 0.5f}, {s, 1, s}, {-s, 1, s}};
    std::vector<CPB_Point2d> uvs;
    for (const CPB_Point3d& p : floor)  // one texture every four units
        uvs.push_back({float(p.x / 4 + kOffset), float(p.z / 4 + kOffset)});
    t.c->SetVerticesArray(floor.data(), 3, 4);
    t.c->SetTextureCoordsArray(uvs.data(), 2, 4);
    t.c->SetBackFaceCulling(0);
    t.c->SetPerspectiveCorrect(1);
    t.c->SetRenderMode(CPB_Context3d::kRenderTexture);
    const float projective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    t.c->TransformVertices(projective, {float(kFocal), float(kFocal), 1}, {float(kCentre), float(kCentre), 0}, 0);
    t.c->TransformUV();
    const uint32_t square[4] = {0, 1, 2, 3};
    const CPB_Point3d white{1, 1, 1};
    t.c->RenderPolygon(square, 4, &white);

    int compared = 0, matching = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double dx = (x + 0.5 - kCentre) / kFocal, dy = (y + 0.5 - kCentre) / kFocal;
            if (dy <= 0)
                continue;
            // The limit on the texel step below comes to 0.16 * z <= 0.34, so z up to 2.125, which
            // is the bottom 17 rows of the screen.
            const double z = 1 / dy, fx = dx * z;
            // Near the eye only, where a pixel steps at most a third of a texel, and away from texel edges.
            if (z < 0.6 || std::abs(fx) > s - 1 || z / kFocal * kTexture / 4 > 0.34)
                continue;
            const double u = (fx / 4 + kOffset) * kTexture, v = (z / 4 + kOffset) * kTexture;
            // Keeps the middle 0.6 of a texel in each direction, about 36 percent of the pixels,
            // where small rounding cannot reach the neighbouring texel.
            if (std::abs(u - std::round(u)) < 0.2 || std::abs(v - std::round(v)) < 0.2)
                continue;
            // The offset of 1000 textures keeps u and v positive, so the remainder is a valid
            // column or row. 64,000 is a multiple of 64, so the offset itself does not shift the
            // texel.
            const int column = int(std::floor(u)) % kTexture, row = int(std::floor(v)) % kTexture;
            ++compared;
            matching += (t.bucket.Pixel(x, y) & 0xFFFFFF) == (texels[size_t(row) * kTexture + column] & 0xFFFFFF);
        }
    // 17 rows of 128 pixels at 36 percent leave about 780 to compare, so the floor of 500 has some
    // room.
    ASSERT_GT(compared, 500);
    EXPECT_GT(matching, compared * 95 / 100) << matching << " of " << compared;
}
