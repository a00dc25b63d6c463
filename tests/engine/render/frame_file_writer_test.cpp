#include "engine/render/frame_file_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <new>
#include <set>
#include <string>

#include "base/io/file_replacement.h"
#include "engine/render/render_job.h"
#include "gfx/image/qk_image_ops.h"
#include "media/image/qk_image_io.h"
#include "tests/support/temp_dir.h"

namespace {

// The thread encodes a copy of a frame, or takes its pixels and leaves others in their place, while the worker draws
// the next into the same image, and the worker encodes the next itself while the thread is busy. Each file must hold
// its own frame, and be in place when it is said to be, also written over the files of a sequence before, whose old
// files it writes again.
TEST(FrameFileWriter, EachFileHoldsTheFrameItWasGiven) {
    QK_ImageIo::InitImageLoader();
    const TempDir folder;
    for (const bool take : {false, true}) {
        SCOPED_TRACE(take ? "taken, over the files copied" : "copied");
        constexpr int kFrames = 40;
        std::atomic<int> written = 0;
        QK_BaseImage frame(320, 200);
        const int64_t flushes = FileReplacement::DiskFlushes();
        int taken = 0;
        {
            FrameFileWriter writer;
            for (int number = 0; number < kFrames; ++number) {
                frame.Clear({uint8_t(number * 6), uint8_t(255 - number - take), 7, 255});
                const std::string path = folder.Path(std::to_string(number) + ".png");
                const auto done = [&] { ++written; };
                const uint8_t* drawn = frame.PixelPtr(0, 0);
                const bool last = number == kFrames - 1;
                ASSERT_TRUE(!take  ? writer.Write(path.c_str(), frame, QK_ImageIo::Format_PNG, done)
                            : last ? writer.TakeLast(path.c_str(), frame, QK_ImageIo::Format_PNG, false, done)
                                   : writer.Take(path.c_str(), frame, QK_ImageIo::Format_PNG, false, done));
                // The last is encoded from its own pixels, which it keeps.
                if (take && last) {
                    ASSERT_EQ(frame.PixelPtr(0, 0), drawn);
                }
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
            EXPECT_EQ(pixel[2], 255 - number - take) << number;
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), kFrames)
            << "nothing left beside the files";
    }
}

// A job of one picture, in each form of file: the frame is encoded where it lies and the file written on the caller's
// thread, flushed, as is its folder, and the frame keeps its pixels, over black made straight or not as the file's
// encoder leaves them.
TEST(FrameFileWriter, ALastFrameAloneIsWrittenFromItsOwnPixels) {
    QK_ImageIo::InitImageLoader();
    struct Case {
        const char* name;
        int format;
        bool overBlack;
    };
    const Case cases[] = {{"PNG", QK_ImageIo::Format_PNG, false},
                          {"PNG over black", QK_ImageIo::Format_PNG, true},
                          {"BMP over black", QK_ImageIo::Format_BMP, true},
                          {"JPEG", QK_ImageIo::Format_JPEG, false}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const TempDir folder;
        QK_BaseImage frame(64, 40);
        frame.Clear({200, 90, 40, 10});
        QK_BaseImage alone;
        alone.CopyFrom(frame);
        const std::string path = folder.Path("alone");
        std::string expected;
        ASSERT_EQ(test.overBlack ? EncodeFrameFileOverBlack(test.format, alone, path.c_str(), &expected)
                                 : EncodeFrameFile(test.format, alone, path.c_str(), &expected),
                  "");
        const uint8_t* drawn = frame.PixelPtr(0, 0);
        const int64_t flushes = FileReplacement::DiskFlushes();
        bool written = false;
        {
            FrameFileWriter writer;
            ASSERT_TRUE(writer.TakeLast(path.c_str(), frame, test.format, test.overBlack, [&] { written = true; }));
            EXPECT_TRUE(written) << "in place when it returns";
            EXPECT_FALSE(writer.TookPixels());
            writer.Finish();
            EXPECT_EQ(writer.Failure(), "");
        }
        EXPECT_EQ(frame.PixelPtr(0, 0), drawn);
        EXPECT_EQ(FileReplacement::DiskFlushes() - flushes, 2) << "the file, and its folder";
        EXPECT_TRUE(ReadWholeFile(path) == expected);
    }
}

/// A frame whose colours are composited over black, with every alpha across its rows, in `shade`.
QK_BaseImage FrameOverBlack(int shade) {
    QK_BaseImage frame(64, 40);
    for (int y = 0; y < frame.Height(); ++y) {
        for (int x = 0; x < frame.Width(); ++x) {
            const auto alpha = uint8_t(x * 4 + y);
            frame.Row32(y)[x] = {alpha, uint8_t(alpha * shade / 8), uint8_t(alpha / 2), uint8_t(alpha / 3)};
        }
    }
    return frame;
}

// A still passage: frames that repeat the one before get its file again, unencoded, and every other frame its own,
// though it differ from the one before in a single row, or hold the pixels that an encoder which works in place left
// of the one before.
TEST(FrameFileWriter, FramesThatRepeatTheOneBeforeGetItsFileAndNoOthers) {
    QK_ImageIo::InitImageLoader();
    const QK_BaseImage still = FrameOverBlack(3);
    QK_BaseImage oneRowOther = FrameOverBlack(3);
    oneRowOther.Row32(5)[17].b ^= 1;  // a row that is not among the first compared
    QK_BaseImage straight = FrameOverBlack(3);
    QK_ImageOps::PrepForBlackAlpha(straight.Image());
    // The last holds the pixels that the frame before leaves in the copy where the encoder makes them straight.
    const QK_BaseImage* const frames[] = {&still, &still, &oneRowOther, &oneRowOther, &still, &straight};
    struct Case {
        const char* name;
        int format;
        bool take, overBlack;
    };
    const Case cases[] = {{"PNG, copied", QK_ImageIo::Format_PNG, false, false},
                          {"PNG, taken", QK_ImageIo::Format_PNG, true, false},
                          {"PNG, taken over black", QK_ImageIo::Format_PNG, true, true},
                          {"BMP, taken over black, made straight in place", QK_ImageIo::Format_BMP, true, true}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const TempDir folder;
        QK_BaseImage frame(64, 40);
        {
            FrameFileWriter writer;
            for (size_t number = 0; number < std::size(frames); ++number) {
                for (int y = 0; y < frame.Height(); ++y)
                    std::memcpy(frame.Row32(y), frames[number]->Row32(y), size_t(frame.Width()) * 4);
                const std::string path = folder.Path(std::to_string(number));
                ASSERT_TRUE(test.take ? writer.Take(path.c_str(), frame, test.format, test.overBlack)
                                      : writer.Write(path.c_str(), frame, test.format));
                // So that the thread has encoded its copy before the next frame comes, and the two are compared.
                writer.Finish();
            }
            writer.Finish();
            EXPECT_EQ(writer.Failure(), "");
        }
        for (size_t number = 0; number < std::size(frames); ++number) {
            QK_BaseImage alone;
            alone.CopyFrom(*frames[number]);
            std::string expected;
            ASSERT_EQ(test.overBlack ? QK_ImageIo::EncodeImageOverBlack(&alone, test.format, 90, &expected)
                                     : QK_ImageIo::EncodeImage(&alone, test.format, 90, &expected),
                      0);
            EXPECT_TRUE(ReadWholeFile(folder.Path(std::to_string(number))) == expected) << "frame " << number;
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

// What the thread does for a file throws, as when memory runs out as a frame is encoded there: the writer fails with
// the job's text, and later frames are refused, where the program used to end. It runs in a child, so that the
// program's end shows as a failure.
TEST(FrameFileWriter, AnExceptionOnItsThreadFailsTheWriterWithItsText) {
    QK_ImageIo::InitImageLoader();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool failed = false;
            {
                const TempDir folder;
                QK_BaseImage frame(64, 48);
                FrameFileWriter writer;
                int given = 0;
                // The thread is busy with the first while the second waits, and fails with it.
                while (given < 20 && writer.Write(folder.Path(std::to_string(given) + ".png").c_str(), frame,
                                                  QK_ImageIo::Format_PNG, [] { throw std::bad_alloc(); }))
                    ++given;
                writer.Finish();
                failed = given < 20 && writer.Failure() == MemoryFailureText();
            }
            std::exit(failed ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
