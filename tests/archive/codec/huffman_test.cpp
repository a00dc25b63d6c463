/*
 * Checks the Huffman encoder's codeword sizes and the decoder built from such sizes, each on its
 * own. The encoder tests feed frequencies through sizes_for and judge the sizes directly or by
 * their Kraft sum. The decoder tests write codewords as text, which bits_of packs into bytes for a
 * bit_input, and expect the symbols back or a given error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/basic/exception.h"
#include "archive/codec/bit_input.h"
#include "archive/codec/huffman_decoder.h"
#include "archive/codec/huffman_encoder.h"
#include "tests/archive/support/memory_channels.h"

namespace {

// The sizes the encoder gives, and the Kraft sum of the code in units of 2^-limit (complete: 2^limit).
std::vector<uint8_t> sizes_for(std::vector<uint32_t> const& frequencies, int limit, uint64_t* cost = nullptr) {
    huffman::encoder encoder;
    // The calls depend on their order: init sets the alphabet and the limit, add supplies the
    // frequencies, and make_tree turns them into sizes. The cost is read last because it belongs
    // to the finished tree.
    encoder.init(static_cast<int>(frequencies.size()), nullptr, 0, limit);
    encoder.begin();
    for (size_t s = 0; s < frequencies.size(); ++s)
        encoder.add(static_cast<int>(s), frequencies[s]);
    std::vector<uint8_t> sizes(frequencies.size());
    encoder.make_tree(sizes.data());
    if (cost)
        *cost = encoder.cost();
    return sizes;
}

// Size 0 means no codeword and adds nothing. No size may exceed the limit, or the shift count
// would be negative. With limit 2, sizes 1, 2, 2 give 2 + 1 + 1 = 4, a complete code.
uint64_t kraft(std::vector<uint8_t> const& sizes, int limit) {
    uint64_t sum = 0;
    for (uint8_t size : sizes)
        if (size)
            sum += uint64_t{1} << (limit - size);
    return sum;
}

TEST(HuffmanEncoder, EveryCodeHasTwoCodewordsAndTheAddedOnesCostNothing) {
    struct Case {
        std::vector<uint32_t> frequencies;
        std::vector<uint8_t> sizes;
    } const cases[] = {
        {{5, 0, 0, 0}, {1, 1, 0, 0}},  // only 0: adds 1
        {{0, 5, 0, 0}, {0, 1, 1, 0}},  // only 1: adds 2
        {{0, 0, 0, 5}, {1, 0, 0, 1}},  // a higher one: adds 0
        {{0, 0, 0, 0}, {0, 1, 1, 0}},  // none: adds 1 and 2
        {{5, 0}, {1, 1}},              // two symbols: what is added stays within them
        {{0, 5}, {1, 1}},
        {{0, 0}, {1, 1}},
    };
    for (Case const& c : cases) {
        uint64_t cost = 0;
        EXPECT_EQ(sizes_for(c.frequencies, 15, &cost), c.sizes);
        uint32_t total = 0;
        for (uint32_t f : c.frequencies)
            total += f;
        // Each used symbol here has a one-bit codeword, so the cost in bits equals the sum of the
        // frequencies. An added symbol has frequency 0: {5, 0, 0, 0} costs 5 * 1 + 0 * 1 = 5.
        EXPECT_EQ(cost, total);
    }
}

TEST(HuffmanEncoder, RefusesAnAlphabetOfOneSymbol) {
    // Unlike the two-symbol cases above, there is no second symbol that could be added.
    EXPECT_THROW(sizes_for({5}, 15), basic::algorithm_exception);
}

TEST(HuffmanEncoder, LengthLimitKeepsTheCodeComplete) {
    // Frequencies that double: an unlimited code would need 18 bits.
    std::vector<uint32_t> skewed(19);
    // The sum of all smaller frequencies stays below the next one (1 + 2 < 4, 1 + 2 + 4 < 8), so
    // each merge takes in just one more symbol and the tree becomes a chain.
    for (size_t s = 0; s < skewed.size(); ++s)
        skewed[s] = 1u << s;
    std::vector<uint8_t> const sizes = sizes_for(skewed, 7);
    for (uint8_t size : sizes)
        EXPECT_LE(size, 7);
    EXPECT_EQ(kraft(sizes, 7), 1u << 7);
    std::vector<uint32_t> literals(286);
    // The added 1 keeps each frequency above zero, so all 286 symbols need a codeword.
    for (size_t s = 0; s < literals.size(); ++s)
        literals[s] = static_cast<uint32_t>(1 + (s * s * 7919) % 100000);
    EXPECT_EQ(kraft(sizes_for(literals, 15), 15), 1u << 15);
}

// Bits given as text, first bit first.
std::string bits_of(char const* text) {
    std::string bytes;
    int count = 0;
    for (char const* c = text; *c; ++c, ++count) {
        // Each byte fills from its lowest bit, so "01" becomes 0x02. A ninth character starts a
        // new byte, and bits left over stay 0.
        if (count % 8 == 0)
            bytes += '\0';
        if (*c == '1')
            bytes.back() = static_cast<char>(bytes.back() | 1 << (count % 8));
    }
    return bytes;
}

std::string failure_to_construct(std::vector<uint8_t> sizes) {
    // The cases list only the leading sizes; the zeros appended here give the decoder one size for
    // each of its 19 symbols.
    sizes.resize(19);
    huffman::decoder<19, 15, 8> decoder;
    try {
        decoder.construct(sizes.data());
    } catch (basic::exception const& e) {
        return e.what();
    }
    return "";
}

TEST(HuffmanDecoder, SizeSetsAndUnassignedPatterns) {
    // Three one-bit codewords claim 3/2 of the code space, sizes 1 and 2 fill only 3/4 of it, and
    // 16 is over the decoder's limit of 15.
    EXPECT_EQ(failure_to_construct({1, 1, 1}), "invalid Huffman codeword size set");
    EXPECT_EQ(failure_to_construct({1, 2}), "incomplete Huffman codeword size set");
    EXPECT_EQ(failure_to_construct({16}), "Huffman codeword is too long");

    // One codeword of one bit: 0 is symbol 0, 1 is no codeword.
    std::vector<uint8_t> one(19, 0);
    // This code is incomplete too, yet construct accepts it; the unassigned pattern is reported
    // only when decode meets it.
    one[0] = 1;
    huffman::decoder<19, 15, 8> decoder;
    decoder.construct(one.data());
    std::string const zero = bits_of("0"), ones = bits_of("1");
    archive_test::string_input good(zero), bad(ones);
    nio::bit_input<true, true, false> good_bits(good), bad_bits(bad);
    good_bits.begin();
    bad_bits.begin();
    EXPECT_EQ(decoder.decode(good_bits), 0);
    try {
        decoder.decode(bad_bits);
        FAIL();
    } catch (basic::algorithm_exception const& e) {
        EXPECT_STREQ(e.what(), "bad Huffman codeword");
    }
    // An empty code takes no pattern at all.
    std::vector<uint8_t> none(19, 0);
    // The decoder is reused on the input that gave symbol 0 before, so the throw also shows that
    // construct replaced the earlier code.
    decoder.construct(none.data());
    archive_test::string_input empty_in(zero);
    nio::bit_input<true, true, false> empty_bits(empty_in);
    empty_bits.begin();
    EXPECT_THROW(decoder.decode(empty_bits), basic::algorithm_exception);
}

TEST(HuffmanDecoder, LongCodesPastTheLookUpTable) {
    // Sizes 1, 2, ..., 12, 12: codes longer than the 8-bit table resolve through the limits.
    std::vector<uint8_t> sizes(19, 0);
    for (int s = 0; s < 12; ++s)
        sizes[static_cast<size_t>(s)] = static_cast<uint8_t>(s + 1);
    // The second size of 12 completes the code: 1/2 + 1/4 + ... + 1/4096 + 1/4096 = 1.
    sizes[12] = 12;
    huffman::decoder<19, 15, 8> decoder;
    decoder.construct(sizes.data());
    // Canonical: symbol s < 12 is s ones and a zero; symbol 12 is twelve ones.
    std::string text;
    // Symbols 11 and 12 share eleven leading ones and differ only in their twelfth bit. The short
    // codes between the long ones show that each decode consumes exactly its own length: 1 + 12 +
    // 4 + 12 + 11 = 40 bits, five full bytes.
    for (int s : {0, 11, 3, 12, 10}) {
        text += std::string(static_cast<size_t>(s == 12 ? 12 : s), '1');
        if (s != 12)
            text += '0';
    }
    std::string const bytes = bits_of(text.c_str());
    archive_test::string_input in(bytes);
    nio::bit_input<true, true, false> bits(in);
    bits.begin();
    for (int s : {0, 11, 3, 12, 10})
        EXPECT_EQ(decoder.decode(bits), s);
}

}  // namespace
