#include "engine/render/frame_file_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>

#include "base/io/file_replacement.h"
#include "media/image/qk_image_io.h"
#include "tests/support/temp_dir.h"

namespace {

// The thread encodes a copy of a frame, or takes its pixels and leaves others in their place, while the worker draws
// the next into the same image, and the worker encodes the next itself while the thread is busy. Each file must hold
// its own frame, and be in place when it is said to be.
TEST(FrameFileWriter, EachFileHoldsTheFrameItWasGiven) {
    QK_ImageIo::InitImageLoader();
    for (const bool take : {false, true}) {
        SCOPED_TRACE(take ? "taken" : "copied");
        const TempDir folder;
        constexpr int kFrames = 40;
        std::atomic<int> written = 0;
        QK_BaseImage frame(320, 200);
        const int64_t flushes = FileReplacement::DiskFlushes();
        int taken = 0;
        {
            FrameFileWriter writer;
            for (int number = 0; number < kFrames; ++number) {
                frame.Clear({uint8_t(number * 6), uint8_t(255 - number), 7, 255});
                const std::string path = folder.Path(std::to_string(number) + ".png");
                const auto done = [&] { ++written; };
                const uint8_t* drawn = frame.PixelPtr(0, 0);
                ASSERT_TRUE(take ? writer.Take(path.c_str(), frame, QK_ImageIo::Format_PNG, false, done)
                                 : writer.Write(path.c_str(), frame, QK_ImageIo::Format_PNG, done));
                // Said only of pixels that came from the thread.
                ASSERT_EQ(writer.TookPixels(), frame.PixelPtr(0, 0) != drawn) << number;
                taken += writer.TookPixels();
                ASSERT_EQ(frame.Width(), 320);  // Ready for the next, whichever pixels it holds.
                ASSERT_EQ(frame.Height(), 200);
            }
            writer.Finish();
            EXPECT_EQ(writer.Failure(), "");
            EXPECT_EQ(written, kFrames);
        }
        EXPECT_EQ(taken > 0, take);
        EXPECT_EQ(FileReplacement::DiskFlushes() - flushes, kFrames + 1) << "each file, and the folder once";
        for (int number = 0; number < kFrames; ++number) {
            QK_BaseImage read;
            ASSERT_EQ(QK_ImageIo::LoadImage(folder.Path(std::to_string(number) + ".png").c_str(), &read), 0);
            const uint8_t* pixel = read.PixelPtr(319, 199);
            EXPECT_EQ(pixel[1], number * 6) << number;
            EXPECT_EQ(pixel[2], 255 - number) << number;
        }
    }
}

// An export run again at once after one that was killed: what the killed writers left beside its files, however
// young, is gone when the files are written, as when each file is saved on its own.
TEST(FrameFileWriter, ClearsWhatKilledWritersLeftBesideItsFiles) {
    QK_ImageIo::InitImageLoader();
    const TempDir folder;
    // Named, unlocked temporary siblings, as a writer killed between their link and their rename leaves them.
    const std::set<std::string> leftovers = {".0.png.0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3.png",
                                             ".2.png.1A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3.png",
                                             ".3.png.2A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3.png"};
    for (const std::string& name : leftovers)
        folder.Write(name, "part of a frame");
    folder.Write(".9.png.3A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3.png", "of a file that this export does not write");
    QK_BaseImage frame(64, 48);
    {
        FrameFileWriter writer;
        for (int number = 0; number < 4; ++number)
            ASSERT_TRUE(writer.Take(folder.Path(std::to_string(number) + ".png").c_str(), frame, QK_ImageIo::Format_PNG,
                                    false));
        writer.Finish();
        EXPECT_EQ(writer.Failure(), "");
    }
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>(
                         {"0.png", "1.png", "2.png", "3.png", ".9.png.3A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3.png"}));
}

}  // namespace
