/*
 * Checks nio::pipe, a bounded queue of bytes between two threads, and the stages that run a
 * transform on a thread of their own with a pipe on the caller's side. A writer waits while the
 * pipe is full and a reader while it has too little; finish lets the reader take the rest, and
 * abandon makes both sides throw. A stage passes bytes between begin and end, and hands the
 * transform's exception to its caller.
 */
#include "archive/nio/pipe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "archive/nio/block.h"
#include "archive/nio/transform_stage.h"

namespace {

TEST(ArchivePipe, SizeMustBeAPowerOfTwo) {
    for (size_t size : {0, 3, 100})
        EXPECT_THROW(nio::pipe{size}, basic::exception) << size;
    EXPECT_NO_THROW(nio::pipe{16});
}

TEST(ArchivePipe, HoldsOneByteLessThanItsSize) {
    nio::pipe pipe(65536);
    std::vector<char> bytes(65536, 'a');
    pipe.write(bytes.data(), 65535);  // does not block
    std::atomic<bool> written{false};
    // The pipe is full by now, so this last byte needs a second thread: it can go in only once the
    // read below makes room.
    std::thread writer([&] {
        pipe.write("b", 1);
        written = true;
        pipe.finish();
    });
    std::vector<char> got(70000);
    // Asks for more than will ever come, so the read ends at the finish and returns all 65536
    // bytes.
    size_t n = pipe.read(got.data(), got.size());  // waits for the finish
    writer.join();
    EXPECT_TRUE(written);
    ASSERT_EQ(n, 65536u);
    EXPECT_EQ(got[65535], 'b');
    EXPECT_EQ(pipe.read(got.data(), 10), 0u);
    EXPECT_EQ(pipe.read_char(), -1);
}

TEST(ArchivePipe, ReaderDrainsTheRestAfterFinish) {
    nio::pipe pipe(64);
    pipe.write("0123456789", 10);
    pipe.finish();
    char bytes[100];
    EXPECT_EQ(pipe.read(bytes, 100), 10u);
    EXPECT_EQ(pipe.read(bytes, 100), 0u);
    EXPECT_THROW(pipe.write("x", 1), basic::cancel_exception);
}

TEST(ArchivePipe, AbandonWakesBothSides) {
    nio::pipe full(16), empty(16);
    std::string writerText, readerText;
    std::thread writer([&] {
        try {
            // 100 bytes cannot fit into a pipe of 16 that nobody reads, so this write cannot
            // complete by itself.
            std::vector<char> bytes(100);
            full.write(bytes.data(), bytes.size());
        } catch (const basic::cancel_exception& failure) {
            writerText = failure.what();
        }
    });
    std::thread reader([&] {
        try {
            char byte;
            empty.read(&byte, 1);
        } catch (const basic::cancel_exception& failure) {
            readerText = failure.what();
        }
    });
    // Only makes it likelier that both threads are already waiting; the same exceptions are
    // expected if abandon comes first.
    std::this_thread::yield();
    full.abandon();
    empty.abandon();
    writer.join();
    reader.join();
    EXPECT_EQ(writerText, "writing to abandoned pipe");
    EXPECT_EQ(readerText, "reading from abandoned pipe");
}

// Copies its source to its sink with each byte turned to upper case; fails on a '!'.
struct Upper : nio::transform {
    using nio::transform::transform;
    void _run() override {
        char bytes[1000];
        while (size_t n = fSource->read(bytes, sizeof bytes)) {
            for (size_t i = 0; i < n; ++i) {
                // The throw comes before the write below, so no byte of the piece that holds the
                // '!' reaches the sink.
                if (bytes[i] == '!')
                    throw basic::format_exception("an exclamation");
                bytes[i] = char(std::toupper(static_cast<unsigned char>(bytes[i])));
            }
            fSink->write(bytes, n);
        }
    }
};

struct UpperOutput : nio::transform_output<Upper> {
    explicit UpperOutput(nio::output& sink) : nio::transform_output<Upper>(sink) {
        // The caller's writes go into the pipe, and the transform reads them there and writes to
        // the sink.
        set_transform(std::make_unique<Upper>(pipe(), sink));
    }
};

struct UpperInput : nio::transform_input<Upper> {
    explicit UpperInput(nio::input& source) : nio::transform_input<Upper>(source) {
        // The other way round: the transform fills the pipe from the source, and the caller's
        // reads empty it.
        set_transform(std::make_unique<Upper>(source, pipe()));
    }
};

TEST(ArchiveStage, CompressingStageRunsTheTransformOnItsThread) {
    nio::block<true> sink(300000);
    UpperOutput stage(sink);
    stage.write("ignored", 7);  // not begun yet
    EXPECT_EQ(stage.tell(), 0);
    stage.begin();
    std::string text(200000, 'q');
    stage.write(text.data(), text.size());
    stage.end();
    // A second end must change nothing: the counts below stay at 200000.
    stage.end();
    EXPECT_EQ(stage.tell(), 200000);
    EXPECT_EQ(sink.tell(), 200000);
    EXPECT_EQ(std::string(sink.data(), 3), "QQQ");
}

TEST(ArchiveStage, TransformFailureReachesTheCallerWithItsOwnText) {
    nio::block<true> sink(300000);
    UpperOutput stage(sink);
    stage.begin();
    std::string text(200000, 'q');
    text[10] = '!';
    try {
        stage.write(text.data(), text.size());
        // The failure may surface in write or only here, depending on how far the transform's
        // thread has come, so both calls stand inside the try.
        stage.end();
        FAIL();
    } catch (const basic::format_exception& failure) {
        EXPECT_STREQ(failure.what(), "an exclamation");
    }

    nio::block<true> source(150000);
    std::fill(source.data(), source.data() + source.size(), 'z');
    // Placed late, so that many good bytes pass through the pipe before the transform fails.
    source.data()[140000] = '!';
    UpperInput decoded(source);
    decoded.begin();
    std::vector<char> bytes(150000);
    EXPECT_THROW(
        {
            while (decoded.read(bytes.data(), 1000)) {
            }
            decoded.end();
        },
        basic::format_exception);
}

}  // namespace
