#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "archive/basic/exception.h"
#include "archive/codec/bit_output.h"
#include "archive/codec/huffman_decoder.h"
#include "archive/codec/legacy_decoders.h"
#include "tests/archive/support/memory_channels.h"

namespace {

using archive_test::string_input;
using archive_test::string_output;

// Bits least significant first, as the old methods send them; codes go most significant bit first, inverted
// where the method inverts them.
struct writer {
    string_output out;
    nio::bit_output<true> bits{out};
    writer() { bits.begin(); }
    writer& put(uint32_t value, int n) {
        bits.write_bits(value, n);
        return *this;
    }
    writer& code(uint32_t codeword, int size) {
        bits.write_bits(huffman::reverse_bits(~codeword & ((1u << size) - 1), size), size);
        return *this;
    }
    std::string finish() {
        bits.flush();
        return out.data;
    }
};

// The canonical codewords of a set of sizes: shorter first, equal sizes by symbol.
std::vector<uint32_t> canonical(std::vector<int> const& sizes) {
    std::vector<uint32_t> codes(sizes.size());
    uint32_t code = 0;
    for (int size = 1; size <= 16; ++size) {
        for (size_t s = 0; s < sizes.size(); ++s)
            if (sizes[s] == size)
                codes[s] = code++;
        code <<= 1;
    }
    return codes;
}

template <class Decoder, class... Args>
std::string run(std::string const& stream, Args... args) {
    string_input in(stream);
    string_output out;
    Decoder(in, out, args...).run();
    return out.data;
}

template <class Decoder, class... Args>
std::string failure_of(std::string const& stream, Args... args) {
    try {
        run<Decoder>(stream, args...);
    } catch (basic::exception const& e) {
        return e.what();
    }
    return "";
}

TEST(Shrink, CodesAndTheCodeBeingDefined) {
    // "a", "b", 257 = "ab", and 259, the code being defined: the previous string and its first byte, "aba".
    writer w;
    w.put('a', 9).put('b', 9).put(257, 9).put(259, 9);
    std::string const stream = w.finish();
    EXPECT_EQ(run<pk::shrink_decoder>(stream, uint64_t{stream.size()}, uint64_t{7}), "abababa");
    // The uncompressed size stops the decoder, inside a string too.
    EXPECT_EQ(run<pk::shrink_decoder>(stream, uint64_t{stream.size()}, uint64_t{5}), "ababa");
}

TEST(Shrink, PartialClearingFreesOnlyLeaves) {
    // After "a", "b", "ab", "aba", codes 258 ("ba") and 259 ("aba") are leaves; 257 ("ab") is 259's parent.
    writer keeps;
    keeps.put('a', 9).put('b', 9).put(257, 9).put(259, 9).put(256, 9).put(2, 9).put(257, 9);
    std::string const kept = keeps.finish();
    EXPECT_EQ(run<pk::shrink_decoder>(kept, uint64_t{kept.size()}, uint64_t{9}), "abababaab");
    writer frees;
    frees.put('a', 9).put('b', 9).put(257, 9).put(259, 9).put(256, 9).put(2, 9).put(259, 9);
    std::string const freed = frees.finish();
    EXPECT_EQ(failure_of<pk::shrink_decoder>(freed, uint64_t{freed.size()}, uint64_t{20}),
              "shrink code names a free entry");
}

TEST(Shrink, CraftedStreamsAreRefused) {
    struct Case {
        std::vector<uint32_t> codes;
        char const* failure;
    } const cases[] = {
        {{}, "end of channel reading the first shrink code"},
        {{300}, "shrink data begins with a code that is not a byte"},
        {{'a', 400}, "shrink code names a free entry"},
        {{'a', 256, 1, 256, 1, 256, 1, 256, 1, 256, 1}, "shrink code size passes 13 bits"},
        {{'a', 'b'}, "shrink data ends early"},
    };
    for (Case const& c : cases) {
        writer w;
        int size = 9;
        for (size_t i = 0; i < c.codes.size(); ++i) {
            w.put(c.codes[i], size);
            if (i > 0 && c.codes[i - 1] == 256 && c.codes[i] == 1)
                ++size;
        }
        std::string const stream = w.finish();
        EXPECT_EQ(failure_of<pk::shrink_decoder>(stream, uint64_t{stream.size()}, uint64_t{100}), c.failure)
            << c.failure;
    }
    // A full table takes no new code: the decoder stops instead of redefining the last entry.
    writer full;
    for (int i = 0; i < 8192; ++i)
        full.put('a', 9);
    std::string const stream = full.finish();
    EXPECT_EQ(failure_of<pk::shrink_decoder>(stream, uint64_t{stream.size()}, uint64_t{10000}),
              "shrink code table is full");
}

// Reduce with empty follower sets, so that every byte goes as 8 plain bits.
std::string reduce_stream(std::vector<int> const& bytes) {
    writer w;
    for (int i = 0; i < 256; ++i)
        w.put(0, 6);
    for (int b : bytes)
        w.put(static_cast<uint32_t>(b), 8);
    return w.finish();
}

TEST(Reduce, RepeatsMatchesAndLiteral144) {
    // Factor 4: length mask 15, distance bits 4. 144 then 0 is one 144; 144, V, c copies V & 15 + 3 bytes from
    // ((V >> 4) & 15) x 256 + c + 1 back, reading zeros before the data.
    EXPECT_EQ(run<pk::reduce_decoder>(reduce_stream({'x', 144, 0, 'y'}), 4, uint64_t{3}), "x\x90y");
    EXPECT_EQ(run<pk::reduce_decoder>(reduce_stream({'a', 'b', 'c', 144, 0x02, 2}), 4, uint64_t{8}), "abcabcab");
    EXPECT_EQ(run<pk::reduce_decoder>(reduce_stream({'a', 144, 0x01, 9}), 4, uint64_t{5}), std::string("a\0\0\0\0", 5));
    // Factor 1: a length of 127 takes one more byte.
    EXPECT_EQ(run<pk::reduce_decoder>(reduce_stream({'z', 144, 0x7F, 1, 0}), 1, uint64_t{132}), std::string(132, 'z'));
}

TEST(Reduce, FollowerIndexBeyondItsSetIsRefused) {
    writer w;
    for (int byte = 255; byte >= 0; --byte) {
        w.put(byte == 0 ? 3 : 0, 6);
        if (byte == 0)
            w.put('p', 8).put('q', 8).put('r', 8);
    }
    w.put(0, 1).put(1, 2);  // follower 1 of byte 0: 'q'
    w.put(0, 8);            // then byte 'q' has no followers: plain 0
    std::string const good = w.put(0, 0).finish();
    EXPECT_EQ(run<pk::reduce_decoder>(good, 2, uint64_t{1}), "q");
    writer bad;
    for (int byte = 255; byte >= 0; --byte) {
        bad.put(byte == 0 ? 3 : 0, 6);
        if (byte == 0)
            bad.put('p', 8).put('q', 8).put('r', 8);
    }
    bad.put(0, 1).put(3, 2);
    EXPECT_EQ(failure_of<pk::reduce_decoder>(bad.finish(), 2, uint64_t{1}), "reduce follower index is beyond its set");
    EXPECT_EQ(failure_of<pk::reduce_decoder>(std::string(10, '\0'), 2, uint64_t{1}), "reduce data ends early");
}

// A tree of 64 codes of size 6, as four bytes of sixteen codes each.
void put_flat_tree(writer& w) {
    w.put(3, 8);
    for (int i = 0; i < 4; ++i)
        w.put(0xF5, 8);
}

TEST(Implode, MatchesBeforeTheDataReadZeros) {
    // No literal tree, 4 KiB dictionary: lengths are code + 2, distances (code << 6) + 6 bits + 1.
    writer w;
    put_flat_tree(w);  // lengths
    put_flat_tree(w);  // distances
    w.put(1, 1).put('a', 8);
    w.put(0, 1).put(0, 6).code(0, 6).code(2, 6);  // distance 1, length 4: "aaaa"
    w.put(0, 1).put(9, 6).code(1, 6).code(1, 6);  // distance 64 + 9 + 1, length 3: before the data
    std::string const stream = w.finish();
    EXPECT_EQ(run<pk::implode_decoder>(stream, uint64_t{8}, false, false), std::string("aaaaa\0\0\0", 8));
}

TEST(Implode, TreesThatDoNotDescribeTheirSizesAreRefused) {
    for (int total : {255, 257}) {
        writer w;
        int const full = total / 16;
        w.put(static_cast<uint32_t>(full), 8);  // full bytes, then one for the rest
        for (int i = 0; i < full; ++i)
            w.put(0xF7, 8);
        w.put(static_cast<uint32_t>((total % 16 - 1) << 4 | 7), 8);
        EXPECT_EQ(failure_of<pk::implode_decoder>(w.finish(), uint64_t{1}, true, true), "bad implode literal tree")
            << total;
    }
    writer past;
    past.put(4, 8);
    for (int i = 0; i < 5; ++i)
        past.put(0xF5, 8);  // 80 codes for a tree of 64
    EXPECT_EQ(failure_of<pk::implode_decoder>(past.finish(), uint64_t{1}, false, false), "bad implode length tree");
}

std::vector<int> const kDclLengthSizes = {3, 2, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7, 7};
std::vector<int> dcl_distance_sizes() {
    std::vector<int> sizes{2, 4, 4};
    sizes.insert(sizes.end(), 4, 5);
    sizes.insert(sizes.end(), 15, 6);
    sizes.insert(sizes.end(), 26, 7);
    sizes.insert(sizes.end(), 16, 8);
    return sizes;
}

void put_dcl_end(writer& w) {
    auto const lengths = canonical(kDclLengthSizes);
    w.put(1, 1).code(lengths[15], 7).put(255, 8);
}

TEST(Dcl, EndCodeMatchesAndErrors) {
    writer empty;
    empty.put(0, 8).put(4, 8);
    put_dcl_end(empty);
    EXPECT_EQ(run<pk::dcl_decoder>(empty.finish()), "");

    // Raw literals "ab", then a length-2 match: 2 low distance bits whatever the dictionary (here 6 bits).
    auto const lengths = canonical(kDclLengthSizes);
    auto const distances = canonical(dcl_distance_sizes());
    writer match;
    match.put(0, 8).put(6, 8);
    match.put(0, 1).put('a', 8).put(0, 1).put('b', 8);
    match.put(1, 1).code(lengths[0], 3).code(distances[0], 2).put(1, 2);  // length 2 from distance 2
    put_dcl_end(match);
    EXPECT_EQ(run<pk::dcl_decoder>(match.finish()), "abab");

    writer far;
    far.put(0, 8).put(4, 8).put(0, 1).put('a', 8);
    far.put(1, 1).code(lengths[1], 2).code(distances[1], 4).put(0, 4);  // length 3 from distance 17
    EXPECT_EQ(failure_of<pk::dcl_decoder>(far.finish()), "dcl distance reaches before the start of the data");

    EXPECT_EQ(failure_of<pk::dcl_decoder>(std::string("\x02\x04", 2)), "bad dcl literal flag byte");
    EXPECT_EQ(failure_of<pk::dcl_decoder>(std::string("\x00\x07", 2)), "bad dcl window size flag byte");
    EXPECT_EQ(failure_of<pk::dcl_decoder>(std::string("\x00\x04\x01", 3)), "dcl data ends early");
}

}  // namespace

namespace {

TEST(LegacyDecoders, RandomInputEndsWithinItsSize) {
    std::mt19937 random(17);
    for (int round = 0; round < 50; ++round) {
        std::string const input = archive_test::noise(200 + random() % 300, static_cast<uint32_t>(random()));
        uint64_t const size = 100000;
        auto bounded = [&](auto&& decode) {
            try {
                EXPECT_LE(decode().size(), size);
            } catch (basic::exception const&) {
            }
        };
        bounded([&] { return run<pk::shrink_decoder>(input, uint64_t{input.size()}, size); });
        bounded([&] { return run<pk::reduce_decoder>(input, 1 + round % 4, size); });
        bounded([&] { return run<pk::implode_decoder>(input, size, round % 2 == 0, round % 3 == 0); });
        std::string dcl = input;
        dcl[0] = static_cast<char>(round % 2);
        dcl[1] = static_cast<char>(4 + round % 3);
        bounded([&] { return run<pk::dcl_decoder>(dcl); });
    }
}

}  // namespace
