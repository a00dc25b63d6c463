#include "media/image/codecs/adler32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace {

// zlib checks the sum of every PNG that we write, so ours must give its numbers: at the edges of the blocks that are
// summed at once, for bytes of 255 (the largest sums), from any start and at any alignment.
TEST(Adler32, GivesZlibsNumbers) {
    std::vector<uint8_t> noise(70000);
    std::mt19937 random(7);
    for (uint8_t& byte : noise)
        byte = uint8_t(random());
    const std::vector<uint8_t> full(noise.size(), 255);
    const std::vector<uint8_t>* const kinds[] = {&noise, &full};
    for (const std::vector<uint8_t>* bytes : kinds) {
        for (const size_t size : {0, 1, 15, 16, 17, 2047, 2048, 2049, 5552, 5553, 65536, 69997}) {
            for (const size_t offset : {size_t{0}, size_t{3}}) {
                for (const uint32_t start : {1u, 0xFFF0FFF0u, 0x1234ABCDu}) {
                    const uint8_t* data = bytes->data() + offset;
                    EXPECT_EQ(Adler32(start, data, size), adler32(start, data, uInt(size)))
                        << size << " bytes from " << offset << ", start " << start;
                }
            }
        }
    }
}

// A run's sum, taken without going through its bytes, is zlib's over them: for runs around the modulus and far
// past it, of the largest byte, from starts near the modulus in either sum.
TEST(Adler32, SumsARunAsZlibSumsItsBytes) {
    for (const size_t length : {0, 1, 2, 258, 65520, 65521, 65522, 131043, 300000}) {
        for (const uint8_t value : {0, 1, 255}) {
            const std::vector<uint8_t> run(length, value);
            // zlib answers 1 for no bytes at all, which have no address.
            for (const uint32_t start : {1u, 0xFFF0FFF0u, 0x1234ABCDu})
                EXPECT_EQ(Adler32OfRun(start, value, length),
                          length == 0 ? start : adler32(start, run.data(), uInt(length)))
                    << length << " bytes of " << int(value) << ", start " << start;
        }
    }
}

// Pieces summed one after the other, as a deflater sums its literals, byte by byte or by vectors, and its runs by their
// length, give the sum of all their bytes: short pieces, long ones, runs of zeros and of other bytes, and thousands of
// long runs of 255, over which the unreduced sums would overflow 64 bits if they were never reduced.
TEST(AdlerSums, GivesTheSumOfAllPieces) {
    std::vector<uint8_t> noise(70000);
    std::mt19937 random(11);
    for (uint8_t& byte : noise)
        byte = uint8_t(random());
    AdlerSums sums;
    uint32_t expected = 1;
    constexpr int kForZlib = 300;
    std::vector<uint8_t> all;  // The bytes of the first pieces, for zlib.
    for (int piece = 0; piece < 12000; ++piece) {
        const bool longRuns = piece >= 2000 && piece < 10000;
        const unsigned kind = longRuns ? 3 : unsigned(random() % 4);
        if (kind < 2) {
            const size_t size = kind == 0 ? random() % 16 : random() % AdlerSums::kMostUnreducedBytes;
            const uint8_t* data = noise.data() + random() % (noise.size() - size);
            if (kind == 0) {
                size_t handed = 0;  // Bytes handed on at their places.
                sums.AddEach(data, size, [&](uint8_t byte, size_t i) { handed += byte == data[i]; });
                EXPECT_EQ(handed, size);
                sums.ReduceWhenLarge();
            } else {
                sums.Add(data, size);
            }
            expected = Adler32(expected, data, size);
            if (piece < kForZlib)
                all.insert(all.end(), data, data + size);
        } else {
            const uint8_t value = kind == 2 ? 0 : longRuns ? 255 : uint8_t(random());
            const uint64_t length = longRuns ? 65520 : random() % 300000;
            sums.AddRun(value, length);
            expected = Adler32OfRun(expected, value, length);
            if (piece < kForZlib)
                all.insert(all.end(), length, value);
        }
        if (piece == kForZlib - 1) {
            ASSERT_EQ(sums.Value(), adler32(1, all.data(), uInt(all.size())));
        }
        if (piece % 500 == 0 || piece == 11999) {
            ASSERT_EQ(sums.Value(), expected) << "after piece " << piece;
        }
    }
}

}  // namespace
