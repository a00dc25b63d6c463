/*
 * Checks the shared picture cache through its clients: loads of one file share an entry, and the
 * memory in use shows when entries are kept, dropped or halved. The tests start from three opaque
 * pictures of 100 x 100 x 4 = 40000 bytes, and ceilings and expected usage are fractions of that.
 */
#include <thread>

#include "media/image/qk_image_cache.h"
#include "media/image/qk_image_io.h"
#include "tests/media/support/image_files.h"

namespace {

class ImageCache : public ImageFileTest {
protected:
    static constexpr int kSide = 100;
    static constexpr unsigned kBytes = kSide * kSide * 4;

    ImageCache() {
        const QK_BaseImage picture = MakeTestPicture(kSide, kSide, false);
        for (const char* name : {"a.png", "b.png", "c.png"})
            QK_ImageIo::SaveImage(fDir.Path(name).c_str(), &picture, QK_ImageIo::Format_PNG, 0);
    }
    // Runs before the client members are destroyed, so those still holding a picture outlive the
    // shutdown.
    ~ImageCache() override { QK_ImageCache::Shutdown(); }

    int Share(const char* name, QK_CachedImage& client, int maxSide = 0) {
        return fCache->LoadImage(fDir.Path(name).c_str(), &client, maxSide);
    }

    QK_ImageCache* fCache = QK_ImageCache::Instance();
    QK_CachedImage fA, fB, fC;
};

TEST_F(ImageCache, ClientsShareTheFirstLoadUntilTheLastGoes) {
    ASSERT_EQ(Share("a.png", fA, 50), kResultOk);
    ASSERT_EQ(Share("a.png", fB), kResultOk);
    fC.Clone(fB.Parent());
    EXPECT_EQ(fB.Bits(), fA.Bits());
    EXPECT_EQ(fB.OriginalWidth(), 50);

    fA.Free();
    // The failed load still lets go of fB's old entry, so fC alone keeps the 50 x 50 x 4 = 10000
    // bytes.
    EXPECT_EQ(Share("missing.png", fB), kResultUnknownFormat);
    EXPECT_FALSE(fB.IsValid());
    EXPECT_LE(LargestPixelDifference(fC, MakeTestPicture(50, 50, false)), 4);
    EXPECT_EQ(fCache->MemoryUsage(), kBytes / 4);
    fC.Free();
    EXPECT_EQ(fCache->MemoryUsage(), 0u);
}

TEST_F(ImageCache, PreservedEntriesAreFoundAgain) {
    fCache->PreserveUnusedImages(true);
    Share("a.png", fA);
    fA.Free();
    // With the file spoilt, the next load can succeed only from the kept entry.
    fDir.Write("a.png", "no longer a picture");
    EXPECT_EQ(Share("a.png", fB), kResultOk);
    fB.Free();
    fCache->ReclaimUnusedMemory();
    EXPECT_EQ(Share("a.png", fB), kResultUnknownFormat);
}

TEST_F(ImageCache, APrivateLoadLeavesTheSharedPixelsAlone) {
    Share("a.png", fA);
    Share("a.png", fB);
    // The new picture has the size of the old one, so decoding into fB's present pixels would
    // change fA's too.
    ASSERT_EQ(QK_ImageIo::LoadImage(fDir.Path("b.png").c_str(), &fB), kResultOk);
    EXPECT_NE(fB.Bits(), fA.Bits());
    EXPECT_EQ(fB.Parent(), nullptr);
}

TEST_F(ImageCache, TheCeilingDropsUnusedEntriesBeforeItHalvesTheOthers) {
    fCache->PreserveUnusedImages(true);
    fCache->SetMaxMemoryUsage(kBytes * 5 / 2);
    Share("a.png", fA);
    Share("b.png", fB);
    // This leaves b.png unused: 120000 bytes exceed the ceiling of 100000, so it goes and 80000
    // stay.
    Share("c.png", fB);
    EXPECT_EQ(fCache->MemoryUsage(), 2 * kBytes);

    // Now all three are in use, so each is halved to 50 x 50, 30000 bytes together.
    Share("b.png", fC);
    EXPECT_EQ(fCache->MemoryUsage(), 3 * kBytes / 4);
    EXPECT_LE(LargestPixelDifference(fA, MakeTestPicture(50, 50, false)), 4);
    EXPECT_EQ(fA.OriginalWidth(), kSide);

    fCache->SetMaxMemoryUsage(0);
    EXPECT_EQ(fA.Width(), 2);
}

TEST_F(ImageCache, PixelsThatAnotherThreadMayDrawStayInPlace) {
    std::jthread([&] { Share("a.png", fA); }).join();
    Share("b.png", fB);
    {
        const QK_ImageCache::Freeze freeze;
        fCache->SetMaxMemoryUsage(kBytes);
        EXPECT_EQ(fB.Width(), kSide);
    }
    // Only fB, loaded on this thread, shrinks, though 40000 + 10000 bytes still exceed the ceiling
    // of 40000.
    fCache->UpdateCacheMemory();
    EXPECT_EQ(fA.Width(), kSide);
    EXPECT_EQ(fB.Width(), kSide / 2);
}

TEST_F(ImageCache, ThreadsLoadDrawAndFreeUnderPressure) {
    fCache->SetMaxMemoryUsage(kBytes);
    const auto work = [&](const char* name) {
        for (int round = 0; round < 50; ++round) {
            QK_CachedImage image;
            ASSERT_EQ(Share(name, image), kResultOk);
            for (int y = 0; y < image.Height(); ++y)
                ASSERT_EQ(image.Row32(y)[image.Width() - 1].a, 255);
        }
    };
    {
        // The end of the block joins the threads, so usage is read after their clients are gone.
        const std::jthread threads[] = {std::jthread(work, "a.png"), std::jthread(work, "a.png"),
                                        std::jthread(work, "b.png"), std::jthread(work, "c.png")};
    }
    EXPECT_EQ(fCache->MemoryUsage(), 0u);
}

TEST_F(ImageCache, ShutdownEmptiesLateClients) {
    Share("a.png", fA);
    QK_ImageCache::Shutdown();
    EXPECT_FALSE(fA.IsValid());
}

}  // namespace
