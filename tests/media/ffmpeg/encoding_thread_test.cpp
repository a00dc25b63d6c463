#include "media/ffmpeg/encoding_thread.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {

// The encoder throws, as when memory runs out for a frame of a large movie: the movie fails as one that the encoder
// refused does, and later frames are refused, where the program used to end. It runs in a child, so that the
// program's end shows as a failure.
TEST(EncodingThread, AnExceptionOfTheEncoderFailsTheMovie) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int encoded = 0;
            EncodingThread<int> thread(2, [&encoded](int& item) {
                if (item == 3)
                    throw std::bad_alloc();
                ++encoded;
                return true;
            });
            int given = 0;
            while (given < 50 && thread.Add(given))
                ++given;
            const bool finished = thread.Finish();
            std::exit(!finished && thread.Failed() && given < 50 && encoded == 3 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
