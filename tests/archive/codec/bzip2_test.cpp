#include <gtest/gtest.h>

#include <random>
#include <string>

#include "archive/basic/exception.h"
#include "archive/codec/bzip2_decompressor.h"
#include "archive/codec/bzip2_output.h"
#include "archive/codec/bzip2_randomisation.h"
#include "tests/archive/support/memory_channels.h"

extern "C" int BZ2_rNums[512];  // the table libbz2 carries, as a judge of ours

namespace {

using archive_test::string_input;
using archive_test::string_output;

std::string compress(std::string const& data, int level) {
    string_output out;
    bzip2::output bz(out, level);
    bz.begin();
    for (size_t i = 0; i < data.size(); i += 100000)
        bz.write(data.data() + i, std::min<size_t>(100000, data.size() - i));
    bz.end();
    return out.data;
}

std::string decompress(std::string const& stream, std::string* rest = nullptr) {
    string_input in(stream, 3001);
    string_output out;
    bzip2::decompressor decoder(in, out);
    decoder.run();
    if (rest) {
        char buffer[256];
        size_t got;
        while ((got = in.read(buffer, sizeof buffer)) != 0)
            rest->append(buffer, got);
    }
    return out.data;
}

std::string failure_of(std::string const& stream) {
    try {
        decompress(stream);
    } catch (basic::exception const& e) {
        return e.what();
    }
    return "";
}

// The header of level 9 and the end record of a stream with no blocks.
std::string const kEmptyStream("BZh9\x17\x72\x45\x38\x50\x90\0\0\0\0", 14);

TEST(Bzip2, RandomisationTableIsTheFormats) {
    for (size_t i = 0; i < 512; ++i)
        ASSERT_EQ(bzip2::kRandomDistances[i], BZ2_rNums[i]) << i;
}

TEST(Bzip2, RoundTripsAtSeveralLevels) {
    std::string const data = archive_test::mixed_data(1'500'000, 8) + std::string(300000, 'q');
    for (int level : {0, 1, 9}) {
        std::string const stream = compress(data, level);
        EXPECT_EQ(stream[3], level == 0 ? '1' : '0' + level);
        EXPECT_EQ(decompress(stream), data) << level;
    }
    EXPECT_EQ(decompress(compress("", 5)), "");
    string_output sink;
    EXPECT_EQ(bzip2::output(sink, -1).level(), 5);
    EXPECT_EQ(bzip2::output(sink, -3).level(), 1);
    EXPECT_EQ(bzip2::output(sink, 12).level(), 9);
}

TEST(Bzip2, WriteAfterEndIsRefused) {
    string_output out;
    bzip2::output bz(out, 5);
    bz.begin();
    bz.end();
    try {
        bz.write("x", 1);
        FAIL();
    } catch (basic::algorithm_exception const& e) {
        EXPECT_STREQ(e.what(), "bzip2 output output already finalized");
    }
}

TEST(Bzip2, ConcatenatedAndEmptyStreamsDecodeInOrder) {
    std::string const a = archive_test::mixed_data(50000, 1), b = archive_test::mixed_data(70000, 2);
    // An empty stream in the middle no longer hides the one after it.
    std::string rest;
    EXPECT_EQ(decompress(compress(a, 3) + kEmptyStream + compress(b, 5) + "trailing", &rest), a + b);
    EXPECT_EQ(rest, "trailing");
    // A smaller block after a larger one reads none of what the larger one left in the work array.
    EXPECT_EQ(decompress(compress(b, 9) + compress(a, 1) + compress(a + a, 2)), b + a + a + a);
    EXPECT_EQ(decompress(kEmptyStream), "");
    EXPECT_EQ(decompress(""), "");
}

TEST(Bzip2, InputThatIsNotBzip2IsRefused) {
    EXPECT_EQ(failure_of("plain text, long enough"), "not a bzip2 compressed stream");
    EXPECT_EQ(failure_of("BZh"), "not a bzip2 compressed stream");
    std::string bad_crc = kEmptyStream;
    bad_crc[13] = 1;
    EXPECT_EQ(failure_of(bad_crc), "file digest mismatch, data is invalid");
}

TEST(Bzip2, DamagedBlocksEndInAnError) {
    std::string const data = archive_test::mixed_data(200000, 4);
    std::string stream = compress(data, 9);
    std::string block_crc = stream;
    block_crc[10] ^= 0x40;  // the block's stored CRC
    EXPECT_EQ(failure_of(block_crc), "block digest mismatch, data is invalid");
    std::string combined = stream;
    combined[combined.size() - 2] ^= 0x01;  // inside the combined CRC (the last byte holds padding too)
    EXPECT_EQ(failure_of(combined), "file digest mismatch, data is invalid");
    for (size_t cut = 10; cut < stream.size(); cut += 997)
        EXPECT_NE(failure_of(stream.substr(0, cut)), "") << cut;
    // Flipped bytes end in an error or in other bytes, never in a hang.
    std::mt19937 random(5);
    for (int round = 0; round < 60; ++round) {
        std::string mutated = stream;
        mutated[4 + random() % (mutated.size() - 4)] ^= static_cast<char>(1 << (random() % 8));
        EXPECT_NE(failure_of(mutated), "") << round;
    }
}

// Bits most significant first.
struct msb_writer {
    std::string out;
    uint64_t bits = 0;
    int count = 0;
    void put(uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            bits = bits << 1 | ((value >> i) & 1);
            if (++count == 8) {
                out += static_cast<char>(bits);
                bits = count = 0;
            }
        }
    }
    std::string finish() {
        while (count != 0)
            put(0, 1);
        return out;
    }
};

TEST(Bzip2, EndlessRunsAreRefusedBeforeTheyOverflow) {
    msb_writer w;
    for (char c : std::string("BZh1"))
        w.put(static_cast<uint8_t>(c), 8);
    for (int b : {0x31, 0x41, 0x59, 0x26, 0x53, 0x59})
        w.put(static_cast<uint32_t>(b), 8);
    w.put(0, 32);       // block CRC
    w.put(0, 1);        // not randomised
    w.put(0, 24);       // original pointer
    w.put(0x8000, 16);  // byte group 0 in use
    w.put(0x0002, 16);  // only byte 14 in use
    w.put(2, 3);        // two tables
    w.put(1, 15);       // one selector
    w.put(0, 1);        // selector 0
    for (int table = 0; table < 2; ++table) {
        w.put(1, 5);  // RUNA 1 bit, RUNB and the end 2 bits each
        w.put(0, 1);
        w.put(0b10, 2);
        w.put(0, 1);
        w.put(0, 1);
    }
    for (int i = 0; i < 40; ++i)
        w.put(0, 1);  // RUNA, again and again
    EXPECT_EQ(failure_of(w.finish()), "bzip2 data error");
}

}  // namespace
