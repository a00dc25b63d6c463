#include "engine/render/frame_file_writer.h"

#include <gtest/gtest.h>

#include <atomic>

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
        {
            FrameFileWriter writer;
            for (int number = 0; number < kFrames; ++number) {
                frame.Clear({uint8_t(number * 6), uint8_t(255 - number), 7, 255});
                const std::string path = folder.Path(std::to_string(number) + ".png");
                const auto done = [&] { ++written; };
                ASSERT_TRUE(take ? writer.Take(path.c_str(), frame, QK_ImageIo::Format_PNG, false, done)
                                 : writer.Write(path.c_str(), frame, QK_ImageIo::Format_PNG, done));
                ASSERT_EQ(frame.Width(), 320);  // Ready for the next, whichever pixels it holds.
                ASSERT_EQ(frame.Height(), 200);
            }
            writer.Finish();
            EXPECT_EQ(writer.Failure(), "");
            EXPECT_EQ(written, kFrames);
        }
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

}  // namespace
