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

}  // namespace
