#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "archive/basic/exception.h"
#include "archive/codec/bit_output.h"
#include "archive/codec/deflate_compressor.h"
#include "archive/codec/deflate_decompressor.h"
#include "archive/codec/deflate_new_input.h"
#include "archive/codec/deflate_old_input.h"
#include "archive/codec/deflate_tables.h"
#include "archive/codec/huffman_decoder.h"
#include "base/util/sanitizers.h"
#include "tests/archive/support/memory_channels.h"

namespace {

using archive_test::string_input;
using archive_test::string_output;

std::string compress(std::string const& data, int extent, int level, bool zip, size_t piece = 1 << 20) {
    string_input in(data, piece);
    string_output out;
    deflate::compressor compressor(in, out, extent, level, zip);
    compressor.run();
    return out.data;
}

std::string decompress(std::string const& stream, int extent, size_t piece = 1 << 20) {
    string_input in(stream, piece);
    string_output out;
    deflate::decompressor decompressor(in, out, extent);
    decompressor.run();
    return out.data;
}

// The error text a stream ends in, or "" when it decodes.
std::string failure_of(std::string const& stream, int extent) {
    try {
        decompress(stream, extent);
    } catch (basic::exception const& e) {
        return e.what();
    }
    return "";
}

TEST(DeflateTables, SlotsAtTheirEdges) {
    EXPECT_EQ(deflate::length_slot_index[255], 28);  // length 258: symbol 285
    EXPECT_EQ(deflate::length_slot_index[254], 27);
    EXPECT_EQ(254 - deflate::length_slot_start[27], 30);
    EXPECT_EQ(deflate::distance_slot(0), 0u);
    EXPECT_EQ(deflate::distance_slot(255), 15u);
    EXPECT_EQ(deflate::distance_slot(32767), 29u);
    EXPECT_EQ(deflate::distance_slot(32768), 30u);  // Deflate64
    EXPECT_EQ(deflate::distance_slot(65535), 31u);
    EXPECT_EQ(deflate::distance_slot((1u << 25) - 1), 49u);
}

TEST(Deflate, EmptyInputIsOneStoredFinalBlock) {
    EXPECT_EQ(compress("", 15, 6, true), std::string("\x01\x00\x00\xff\xff", 5));
    EXPECT_EQ(compress("", 20, 6, false), std::string("\x14\x01\x00\x00\xff\xff", 6));
    EXPECT_EQ(decompress(compress("", 15, 6, true), 15), "");
}

TEST(Deflate, EveryLevelInflatesWithZlib) {
    std::string const data = archive_test::mixed_data(300000);
    for (int level = 1; level <= 9; ++level) {
        std::string const stream = compress(data, 15, level, true, 7919);
        std::string inflated;
        ASSERT_TRUE(archive_test::zlib_inflate(stream, inflated)) << level;
        EXPECT_EQ(inflated, data) << level;
        EXPECT_LT(stream.size(), data.size() / 2) << level;
        EXPECT_EQ(decompress(stream, 15, 4093), data) << level;
    }
}

// Each level has its own row of lazy length, nice length and chain limit, and each row changes what is found: on
// text whose three-byte prefixes repeat in long chains, no two levels give the same stream, and level 9, with the
// longest chains, is the smallest of them.
TEST(Deflate, EachLevelSearchesAsItsRowSays) {
    std::string data;
    uint32_t state = 12345;
    static const char* const kWords[] = {"the ", "then ", "there ", "these ", "they ", "them ", "thesis ", "theme "};
    while (data.size() < 400000) {
        state = state * 1103515245u + 12345u;
        data += kWords[(state >> 16) & 7];
        if ((state >> 8 & 31) == 0)
            data += std::to_string(state % 1000) + "\n";
    }
    std::vector<std::string> streams;
    for (int level = 1; level <= 9; ++level)
        streams.push_back(compress(data, 15, level, true));
    for (int level = 2; level <= 9; ++level)
        EXPECT_NE(streams[level - 1], streams[level - 2]) << level;
    for (int level = 1; level <= 8; ++level)
        EXPECT_LT(streams[8].size(), streams[level - 1].size()) << level;
}

TEST(Deflate, OptimalLevelsInflateWithZlibAndBeatLevel9) {
    std::string const data = archive_test::mixed_data(300000, 12) + std::string(5000, 'r') + "tail";
    size_t const level9 = compress(data, 15, 9, true).size();
    for (int level = 10; level <= 15; ++level) {
        std::string const stream = compress(data, 15, level, true, 5003);
        std::string inflated;
        ASSERT_TRUE(archive_test::zlib_inflate(stream, inflated)) << level;
        EXPECT_EQ(inflated, data) << level;
        EXPECT_LT(stream.size(), level9) << level;
    }
    // Deflate64 and a small extended window, where the parser's lead is longer than the window.
    EXPECT_EQ(decompress(compress(data, 16, 12, true), 16), data);
    EXPECT_EQ(decompress(compress(data, 10, 15, false), 0), data);
}

TEST(Deflate, ZlibOutputInflatesHereAtEveryLevel) {
    std::string const data = archive_test::mixed_data(200000, 5) + std::string(70000, 'z');
    for (int level = 0; level <= 9; ++level)
        EXPECT_EQ(decompress(archive_test::zlib_deflate(data, level), 15, 1000), data) << level;
}

TEST(Inflate, CopiesOfEveryShortGapAndLengthAcrossTheEndsOfTheInputAtHand) {
    // Repeats of every gap from 1 to 40 and of many lengths, with literals of long codewords between them, so
    // that overlapping copies, copies a word at a time and codewords beyond the tables' first look-up all occur;
    // read in pieces of many sizes, so that symbols fall on the ends of the bytes at hand.
    std::mt19937 random(9);
    std::string data;
    for (int round = 0; round < 40; ++round)
        for (size_t gap = 1; gap <= 40; ++gap) {
            std::string pattern;
            for (size_t i = 0; i < gap; ++i)
                pattern += static_cast<char>(random() % 256);
            size_t const length = gap + 3 + random() % 300;
            for (size_t i = 0; i < length; ++i)
                data += pattern[i % gap];
            data += archive_test::noise(random() % 7, static_cast<uint32_t>(round * 100 + gap));
        }
    data += archive_test::mixed_data(100000, 4);
    std::string const zlib = archive_test::zlib_deflate(data, 9);
    std::string const d64 = compress(data + std::string(70000, 'q') + data, 16, 9, true);
    for (size_t const piece : std::initializer_list<size_t>{1, 7, 16, 17, 1000, size_t{1} << 20}) {
        EXPECT_EQ(decompress(zlib, 15, piece), data) << piece;
        EXPECT_EQ(decompress(d64, 16, piece), data + std::string(70000, 'q') + data) << piece;
    }
}

TEST(Deflate, AMatchFinderThatTakesOverTheTablesOfAnotherItemWritesTheSameStream) {
    // A thread's next match finder takes over the tables of its last one, clearing only what that one wrote.
    std::string const tiny = archive_test::mixed_data(1500, 14);  // its heads are cleared one by one
    std::string const small = archive_test::mixed_data(5000, 11);
    std::string const mid = archive_test::mixed_data(40000, 12);
    auto fresh = [](std::string const& data, int extent) {
        std::string stream;
        std::thread([&] { stream = compress(data, extent, 5, true); }).join();
        return stream;
    };
    std::string const tiny_alone = fresh(tiny, 15), small_alone = fresh(small, 15), mid_alone = fresh(mid, 15);
    std::thread([&] {
        compress(archive_test::mixed_data(300000, 13), 15, 5, true);  // slides: every table is written
        EXPECT_EQ(compress(small, 15, 5, true), small_alone);
        EXPECT_EQ(compress(mid, 15, 5, true), mid_alone);  // past what the small item wrote
        EXPECT_EQ(compress(small, 15, 5, true), small_alone);
        EXPECT_EQ(compress(tiny, 15, 5, true), tiny_alone);
        EXPECT_EQ(compress(tiny, 15, 5, true), tiny_alone);
        EXPECT_EQ(compress(small, 15, 5, true), small_alone);
        EXPECT_EQ(compress(tiny, 15, 5, true), tiny_alone);
        compress(mid, 16, 5, true);  // tables of another size are not taken over
        EXPECT_EQ(compress(small, 15, 5, true), small_alone);
    }).join();
}

// A long input parsed a segment at a time on several threads gives the stream that one parse of it gives.
TEST(Deflate, ParallelParseWritesTheSameStream) {
    std::mt19937 random(21);
    auto picture = [&](size_t size) {  // rows of grain with a little black between them
        std::string out(size, '\0');
        for (size_t i = 0; i < size; ++i)
            out[i] = static_cast<char>(i % 64 < 48 ? random() >> 24 : 0);
        return out;
    };
    std::string repeats;  // short matches far back, where a stored block may cost less
    std::string const base = archive_test::noise(40000, 8);
    while (repeats.size() < 900000)
        repeats += random() % 2 ? base.substr(random() % 39000, 3 + random() % 3) : std::string(1, char(random()));
    struct Case {
        char const* what;
        std::string data;
    } const cases[] = {
        {"text", archive_test::mixed_data(3'000'000, 12)},
        {"pictures", picture(2'000'000)},
        {"noise", archive_test::noise(1'500'000, 5)},
        {"far repeats", repeats},
        {"runs longer than a segment",
         std::string(700000, 'a') + archive_test::mixed_data(300000, 2) + std::string(1'200'000, '\0') + "end"},
        {"a little", "only this"},
        {"nothing", ""},
    };
#if PANELVIA_THREAD_SANITIZER
    // The thread checker runs the same hand-overs on fewer levels and one window, in the time that a test may take.
    std::initializer_list<int> const levels = {1, 9}, extents = {15};
#else
    std::initializer_list<int> const levels = {1, 5, 9}, extents = {15, 16};
#endif
    for (Case const& c : cases)
        for (int level : levels)
            for (int extent : extents) {
                std::string const one = compress(c.data, extent, level, true);
                string_input in(c.data, 70000);
                string_output out;
                deflate::compressor compressor(in, out, extent, level, true);
                compressor.set_parallel_workers(3);
                compressor.run();
                EXPECT_TRUE(out.data == one) << c.what << ", level " << level << ", extent " << extent << ": "
                                             << out.data.size() << " bytes, against " << one.size();
            }
}

TEST(Deflate, IncompressibleInputGoesStored) {
    std::string const data = archive_test::noise(200000);
    std::string const stream = compress(data, 15, 6, true);
    EXPECT_LT(stream.size(), data.size() + data.size() / 1000);
    std::string inflated;
    ASSERT_TRUE(archive_test::zlib_inflate(stream, inflated));
    EXPECT_EQ(inflated, data);
}

TEST(Deflate, Deflate64AndExtendedWindowsRoundTrip) {
    // Repeats 40000 bytes apart need the larger windows.
    std::string const block = archive_test::noise(40000, 2);
    std::string const data = block + archive_test::mixed_data(1000) + block + block;
    std::string const d64 = compress(data, 16, 9, true);
    EXPECT_LT(d64.size(), data.size() * 6 / 10);
    EXPECT_EQ(decompress(d64, 16, 333), data);
    std::string const runs(300000, 'r');
    EXPECT_EQ(decompress(compress(runs, 16, 9, true), 16), runs);
    std::string const extended = compress(data, 20, 9, false);
    EXPECT_EQ(static_cast<unsigned char>(extended[0]), 20);
    EXPECT_EQ(decompress(extended, 0), data);
}

TEST(Deflate, ParametersAreClamped) {
    string_input in("");
    string_output out;
    struct Case {
        int extent, level, want_extent, want_level;
    } const cases[] = {{-1, -1, 15, 6}, {5, 0, 10, 1}, {30, -7, 25, 1}, {16, 40, 16, 15}};
    for (Case const& c : cases) {
        deflate::compressor compressor(in, out, c.extent, c.level, false);
        EXPECT_EQ(compressor.extent(), c.want_extent);
        EXPECT_EQ(compressor.level(), c.want_level);
    }
    deflate::compressor outside(in, out, 20, 6, true);
    try {
        outside.run();
        FAIL();
    } catch (basic::algorithm_exception const& e) {
        EXPECT_STREQ(e.what(), "deflate extent is outside zip range");
    }
    EXPECT_TRUE(out.data.empty());
}

// Writes codewords of the fixed code, most significant bit first as the format sends them.
struct fixed_writer {
    string_output out;
    nio::bit_output<true> bits{out};
    fixed_writer() { bits.begin(); }
    void code(uint32_t codeword, int size) { bits.write_bits(huffman::reverse_bits(codeword, size), size); }
    void literal(int byte) { byte < 144 ? code(0x30 + byte, 8) : code(0x190 + byte - 144, 9); }
    void symbol(int s) { s < 280 ? code(s - 256, 7) : code(0xC0 + s - 280, 8); }
    std::string finish() {
        bits.flush();
        return out.data;
    }
};

TEST(Inflate, HandMadeBlocks) {
    {
        fixed_writer w;  // a final fixed block with only the end code
        w.bits.write_bits(0b011, 3);
        w.symbol(256);
        EXPECT_EQ(decompress(w.finish(), 15), "");
    }
    {
        fixed_writer w;  // Deflate64's symbol 285 takes 16 extra bits: 3 + 65535 copies
        w.bits.write_bits(0b011, 3);
        w.literal('a');
        w.symbol(285);
        w.bits.write_bits(65535, 16);
        w.code(0, 5);
        w.symbol(256);
        EXPECT_EQ(decompress(w.finish(), 16), std::string(65539, 'a'));
    }
    // Stored blocks of 0 and 65535 bytes, and a length whose complement does not match.
    std::string const big(65535, 'b');
    std::string stored = std::string("\x00\x00\x00\xff\xff\x01\xff\xff\x00\x00", 10) + big;
    EXPECT_EQ(decompress(stored, 15), big);
    EXPECT_EQ(failure_of(std::string("\x01\x05\x00\x05\x00hello", 10), 15), "deflate compressed size mismatch");
    EXPECT_EQ(failure_of(std::string("\x07", 1), 15), "bad deflate block type");
}

TEST(Inflate, DistanceBeforeTheDataIsAnError) {
    fixed_writer w;
    w.bits.write_bits(0b011, 3);
    w.literal('a');
    w.symbol(257);
    w.code(1, 5);  // distance 2, one byte too far
    w.symbol(256);
    EXPECT_EQ(failure_of(w.finish(), 15), "deflate distance reaches before the start of the data");
}

TEST(Inflate, SourceContinuesAfterTheStream) {
    std::string const data = archive_test::mixed_data(100000);
    std::string const stream = compress(data, 15, 6, true) + "TAIL";
    string_input in(stream, 999);
    string_output out;
    deflate::decompressor decompressor(in, out, 15);
    decompressor.run();
    EXPECT_EQ(out.data, data);
    char tail[8] = {};
    EXPECT_EQ(in.read(tail, sizeof tail), 4u);
    EXPECT_EQ(std::string(tail, 4), "TAIL");
}

TEST(Inflate, TruncatedAndMutatedStreamsEndInAnError) {
    std::string const data = archive_test::mixed_data(60000, 11);
    for (int extent : {15, 16}) {
        std::string const stream = compress(data, extent, 6, true);
        for (size_t cut = 0; cut < stream.size(); cut += 1 + cut / 10)
            EXPECT_NE(failure_of(stream.substr(0, cut), extent), "") << cut;
        std::mt19937 random(3);
        for (int round = 0; round < 300; ++round) {
            std::string mutated = stream;
            for (int flips = 0; flips < 3; ++flips)
                mutated[random() % mutated.size()] ^= static_cast<char>(1 << (random() % 8));
            try {
                std::string const out = decompress(mutated, extent);
                EXPECT_LT(out.size(), 2 * data.size() + 70000);
            } catch (basic::exception const&) {
            }
        }
    }
}

}  // namespace

TEST(Deflate, BothMatchFindersReportWhatIsAheadAndMoveOnAsTheyYield) {
    std::string const data = archive_test::mixed_data(3000, 21);
    // The tree finder runs ahead of the coder, so it may have nothing ahead before its last steps are yielded.
    auto walk = [&](deflate::match_input& finder, bool ahead_until_ended) {
        finder.init();
        EXPECT_EQ(finder.position(), 0u);
        uint64_t covered = 0, last_position = 0;
        while (!finder.ended()) {
            EXPECT_TRUE(!ahead_until_ended || finder.available() > 0);
            uint64_t distance = 0;
            covered += finder.longest_match(distance);
            EXPECT_GE(finder.position(), last_position);
            last_position = finder.position();
        }
        EXPECT_EQ(covered, data.size());
        EXPECT_EQ(finder.available(), 0u);
    };
    string_input chain_source(data, 700), tree_source(data, 700);
    deflate::old_input chain(chain_source, 1 << 15, 258, 5);
    walk(chain, true);
    deflate::new_input tree(tree_source, 1 << 15, 258, 64);
    walk(tree, false);
    EXPECT_EQ(tree.position(), data.size());
}
