#include "media/image/codecs/paeth_filter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "gfx/image/vector_level.h"

namespace {

/// The filter as PNG defines it, byte by byte, on rows already in PNG's order.
std::vector<uint8_t> Reference(const std::vector<uint8_t>& row, const std::vector<uint8_t>& above) {
    const auto order = [](const std::vector<uint8_t>& ours) {
        std::vector<uint8_t> png(ours.size());
        for (size_t i = 0; i < ours.size(); i += 4)
            png[i] = ours[i + 1], png[i + 1] = ours[i + 2], png[i + 2] = ours[i + 3], png[i + 3] = ours[i];
        return png;
    };
    const std::vector<uint8_t> x = order(row), b = order(above);
    std::vector<uint8_t> out(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        const int left = i >= 4 ? x[i - 4] : 0, up = b[i], upLeft = i >= 4 ? b[i - 4] : 0;
        const int p = left + up - upLeft;
        const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
        const int predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
        out[i] = uint8_t(x[i] - predicted);
    }
    return out;
}

// Every width of vector gives PNG's bytes: for rows of any length (the vectors' tails), of noise, of extremes where
// the differences overflow a byte, of rows that repeat the one above here and there, and of rows that repeat it but
// for a byte or two anywhere in a long stretch; and for any part of a row alone.
TEST(PaethFilter, GivesPngsBytesAtEveryVectorLevel) {
    std::mt19937 random(11);
    for (const int width : {1, 2, 4, 5, 7, 8, 9, 16, 17, 31, 640}) {
        const size_t bytes = size_t(width) * 4;
        for (int kind = 0; kind < 4; ++kind) {
            std::vector<uint8_t> above(bytes), row(bytes);
            for (size_t i = 0; i < bytes; ++i) {
                above[i] = kind == 1 ? uint8_t(random() % 2 * 255) : uint8_t(random());
                row[i] = kind == 1 ? uint8_t(random() % 2 * 255) : uint8_t(random());
            }
            if (kind == 2) {
                for (size_t i = 0; i < bytes; ++i)
                    row[i] = random() % 4 == 0 ? row[i] : above[i];  // Stretches alike, and others not.
                for (size_t i = 0; i + 64 <= bytes; i += 128)
                    std::copy_n(above.begin() + long(i), 64, row.begin() + long(i));
            }
            if (kind == 3) {
                row = above;
                for (size_t i = random() % 80; i < bytes; i += 1 + random() % 150)
                    row[i] = uint8_t(row[i] + 1 + random() % 255);
            }
            const std::vector<uint8_t> expected = Reference(row, above);
            for (const VectorLevel level : {VectorLevel::kScalar, VectorLevel::kSse2, VectorLevel::kAvx2}) {
                const ScopedVectorLevel limited(level);
                std::vector<uint8_t> out(bytes, 0xCD);
                PaethFilterRow(row.data(), above.data(), width, out.data());
                EXPECT_EQ(out, expected) << width << " pixels, kind " << kind << ", level " << int(level);
                // A part of the row gives the same bytes in their places, and leaves the others.
                const int from = int(random() % unsigned(width)),
                          to = from + int(random() % unsigned(width - from + 1));
                std::vector<uint8_t> part(bytes, 0xCD);
                PaethFilterPixels(row.data(), above.data(), from, to, part.data());
                for (size_t i = 0; i < bytes; ++i) {
                    const bool inside = i >= size_t(from) * 4 && i < size_t(to) * 4;
                    ASSERT_EQ(part[i], inside ? expected[i] : 0xCD)
                        << "byte " << i << " of pixels " << from << " to " << to << ", " << width << " pixels, level "
                        << int(level);
                }
            }
        }
    }
}

}  // namespace
