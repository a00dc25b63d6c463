#include "media/ffmpeg/encoding_thread.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include <sys/resource.h>
#include <unistd.h>

#include "base/util/sanitizers.h"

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

// No thread can be had for the encoder, here because the address space leaves no room for its stack: the movie fails
// as one that the encoder refused, where the exception went to the one adding the frame.
TEST(EncodingThread, NoThreadForTheEncoderFailsTheMovie) {
    if (PANELVIA_ADDRESS_SANITIZER || PANELVIA_THREAD_SANITIZER)
        GTEST_SKIP() << "A sanitizer reserves more address space than any limit leaves.";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            long pages = 0;
            if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(statm, "%ld", &pages) != 1)
                    pages = 0;
                std::fclose(statm);
            }
            int encoded = 0;
            EncodingThread<int> thread(2, [&encoded](int&) { return ++encoded > 0; });
            // A megabyte more than the child has: room for the item, not for a thread's stack.
            const rlim_t room = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t{1} << 20);
            rlimit limit = {};
            limit.rlim_cur = limit.rlim_max = room;
            if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
                std::exit(2);
            const bool added = thread.Add(1);
            std::exit(!added && thread.Failed() && !thread.Finish() && encoded == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
