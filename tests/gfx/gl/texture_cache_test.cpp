/*
 * Checks how textures get their size and how the cache shares, updates, shrinks and frees them,
 * mostly by reading texels back from a real context. The cache is a single instance reached
 * through Instance(), so its state outlasts a test: the tests that lower its cap or count users
 * have to release their textures or shut it down themselves. Raw loads are paired with
 * ReleaseTexture or Shutdown, while QK_TextureRef holds a use of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "gfx/gl/opengl.h"
#include "gfx/gl/qk_texture_cache.h"
#include "gfx/gl/qk_texture_ref.h"
#include "tests/gfx/support/gl_context.h"
#include "tests/gfx/support/test_images.h"

namespace {

class TextureCache : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fContext.IsValid()); }
    static QK_TextureCache& Cache() { return *QK_TextureCache::Instance(); }

    static QK_BaseImage ReadBack(QK_TextureObject* texture) {
        // glGetTexImage writes the whole level whatever the image's size, so fWidth and fHeight
        // must be the texture's real ones.
        QK_BaseImage image(texture->fWidth, texture->fHeight);
        Cache().BindTexture(texture);
        glGetTexImage(GL_TEXTURE_2D, 0, kGLPixelFormat, kGLPixelType, image.Bits());
        return image;
    }

    GLContext fContext{8, 8};
};

// The expected sizes fit a longest side whose square, at four bytes a pixel, stays within the cap:
// 2048 * 2048 * 4 is just 16 << 20, and 12 << 20 leaves 1024. The other side shrinks along, but
// not to nothing: 5000 by 1 becomes 2048 by 1. Even a cap of 0 leaves 8.
TEST(TextureObject, ChoosesItsSize) {
    const struct {
        QK_Point image;
        bool powerOfTwo;
        uint64_t cap;
        QK_Point texture;
    } cases[] = {
        {{1000, 500}, true, 16 << 20, {512, 512}},
        {{5, 5}, true, 16 << 20, {8, 8}},
        {{1000, 500}, false, 16 << 20, {1000, 500}},
        {{4096, 64}, false, 16 << 20, {2048, 32}},
        {{5000, 1}, false, 16 << 20, {2048, 1}},
        {{4096, 64}, false, 12 << 20, {1024, 16}},
        {{100, 100}, false, 0, {8, 8}},
    };
    for (const auto& test : cases) {
        const QK_BaseImage image(test.image.x, test.image.y);
        const QK_TextureObject texture(image, test.powerOfTwo, test.cap);
        EXPECT_TRUE(texture.fValid);
        EXPECT_EQ(texture.fWidth, test.texture.x);
        EXPECT_EQ(texture.fHeight, test.texture.y);
    }
}

TEST_F(TextureCache, SharesATextureUntilItsLastUserLetsGo) {
    const QK_BaseImage image = RandomImage(20, 10);
    const QK_image window = image.View({3, 2, 9, 8});
    QK_TextureObject* texture = Cache().LoadTexture(image, true, false);
    QK_TextureObject* other = Cache().LoadTexture(&window, false, false);
    EXPECT_EQ(Cache().LoadTexture(image, true, false), texture);
    EXPECT_EQ(MaxDifference(ReadBack(texture), image), 0);

    // Kept aside because the last release may destroy the object that holds it.
    const GLuint name = texture->fName;
    // Two loads of the same image made two uses, so the first release keeps the texture and the
    // second deletes it.
    for (const bool survives : {true, false}) {
        Cache().ReleaseTexture(texture);
        EXPECT_EQ(MaxDifference(ReadBack(other), &window), 0);
        EXPECT_EQ(glIsTexture(name), survives);
    }
    const GLuint otherName = other->fName;
    QK_TextureCache::Shutdown();
    EXPECT_FALSE(glIsTexture(otherName));
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

/// A texture of premultiplied colours is one of its own, which holds them so while the image stays straight.
TEST_F(TextureCache, KeepsAPremultipliedTextureApartFromTheStraightOne) {
    const QK_BaseImage image = SolidImage(6, 4, {200, 100, 40, 128});
    QK_TextureRef straight;
    QK_TextureRef premultiplied;
    straight.Load(image, true, false);
    premultiplied.Load(image, true, false, true);
    ASSERT_NE(straight.Get(), premultiplied.Get());
    EXPECT_EQ(ColorAt(ReadBack(straight.Get()), 1, 1), (rgb_color{200, 100, 40, 128}));
    // Each colour is scaled by 128 / 255: 200 becomes 100, 100 becomes 50 and 40 becomes 20.
    EXPECT_EQ(ColorAt(ReadBack(premultiplied.Get()), 1, 1), (rgb_color{100, 50, 20, 128}));
    EXPECT_EQ(ColorAt(image, 1, 1), (rgb_color{200, 100, 40, 128}));
}

TEST_F(TextureCache, UpdatesAReducedTextureWithOrWithoutItsCopy) {
    for (const bool keepCopy : {true, false}) {
        QK_BaseImage image = SolidImage(4096, 2, {1, 2, 3, 255});
        QK_TextureRef texture;
        texture.Load(image, true, keepCopy);
        // Changes only the image; the texture follows at UpdateTexturePixels, which has to reduce
        // the pixels anew.
        image.Clear({200, 100, 50, 255});
        Cache().UpdateTexturePixels(texture.Get());
        EXPECT_EQ(ColorAt(ReadBack(texture.Get()), 2000, 0), (rgb_color{200, 100, 50, 255}));
    }
}

TEST_F(TextureCache, ShrinksTexturesOverTheBudgetEvenWhenTheyAreShared) {
    const QK_BaseImage wide(2048, 2);
    QK_TextureRef holders[2];
    for (QK_TextureRef& holder : holders)
        holder.Load(wide, false, false);

    // Fifteen small textures that claim to be full size, and a picture that would take the rest.
    const QK_BaseImage dot(1, 1);
    // Separate descriptors of the same single pixel, so that each filler loads an image of its
    // own.
    const std::vector<QK_image> dots(15, *dot.Image());
    QK_TextureRef fillers[15];
    for (int i = 0; i < 15; ++i) {
        QK_TextureObject* filler = fillers[i].Load(&dots[i], false, false);
        // Each now counts as 2048 * 2048 * 4 bytes, 16 MB, though it holds one pixel. Such a
        // texture must not be read back.
        filler->fWidth = filler->fHeight = 2048;
    }
    const QK_BaseImage large(2048, 2048);
    QK_TextureRef newcomer;
    EXPECT_EQ(newcomer.Load(large, false, false)->fWidth, 1024);
    EXPECT_EQ(Cache().Cap(), 12u << 20);

    // A shared texture is not swapped under its holders but marked stale: the first to load again
    // gets the smaller one, and the second joins it.
    EXPECT_TRUE(holders[0].Get()->fStale);
    EXPECT_EQ(holders[0].Load(wide, false, false)->fWidth, 1024);
    EXPECT_EQ(holders[1].Load(wide, false, false), holders[0].Get());

    std::ranges::for_each(fillers, &QK_TextureRef::Release);
    std::ranges::for_each(holders, &QK_TextureRef::Release);
    newcomer.Release();
    // The cap recovers once all are released, so later tests start from the usual one.
    EXPECT_EQ(Cache().Cap(), QK_TextureCache::kInitialCap);
}

TEST_F(TextureCache, AHolderMayOutliveTheCache) {
    const QK_BaseImage image(4, 4);
    QK_TextureRef holder;
    holder.Load(image, true, false);
    QK_TextureCache::Shutdown();
    Cache().LoadTexture(image, true, false);
    EXPECT_FALSE(holder);
    // One use is from the direct load above and one from the holder; its use in the cache that was
    // shut down does not count.
    EXPECT_EQ(holder.Load(image, true, false)->fUseCount, 2);
}

}  // namespace
