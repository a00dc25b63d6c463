/*
 * Checks the adding and blitting of 8-bit coverage against integer formulas, and each vector level
 * against the scalar code. Random planes and images from fixed seeds feed the functions, while a
 * scoped level chooses the code that runs. Results must agree to the last bit, so the rounding in
 * the formulas is part of what is tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gfx/image/coverage_plane.h"
#include "gfx/image/vector_level.h"
#include "tests/gfx/support/test_images.h"

namespace {

// A level wider than the processor runs is narrowed to its widest, so on such a machine the last
// entry repeats an earlier one instead of failing.
constexpr VectorLevel kLevels[] = {VectorLevel::kScalar, VectorLevel::kSse2, VectorLevel::kAvx2};

// Divides by 255 to the nearest whole number. Ties cannot occur, as 255 is odd. Mul(255, v) gives
// v and Mul(0, v) gives 0, so full and empty coverage are exact; Mul(128, 150) is 19327 / 255 =
// 75.
int Mul(int alpha, int value) {
    return (alpha * value + 127) / 255;
}

/// Bytes with many zeros and many 255s among them, as a shape's coverage has.
std::vector<uint8_t> RandomCoverage(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes) {
        // Of six picks, two give 0, one gives 255 and three give the low byte of a second draw.
        const unsigned pick = random() % 6;
        byte = pick < 2 ? 0 : pick == 2 ? 255 : uint8_t(random());
    }
    return bytes;
}

QK_BaseImage RandomPlane(int width, int height, unsigned seed) {
    QK_BaseImage plane(width, height, 8);
    // These bytes are packed without gaps, while the image's rows may be further apart than its
    // width, so each row is copied by its own pointer.
    const std::vector<uint8_t> bytes = RandomCoverage(size_t(width) * height, seed);
    for (int y = 0; y < height; ++y)
        std::copy_n(bytes.begin() + y * width, width, plane.RowPtr(y));
    return plane;
}

TEST(CoveragePlane, AddingCoverageGivesTheCoverageOfBothAtEveryWidth) {
    // The counts lie on and beside multiples of 16 and 32 bytes, so whole vector steps occur both
    // alone and with bytes left over; 56 is 32 + 16 + 8.
    for (const int count : {1, 15, 16, 17, 24, 31, 32, 33, 56, 63, 100}) {
        const std::vector<uint8_t> before = RandomCoverage(size_t(count), 1);
        const std::vector<uint8_t> covers = RandomCoverage(size_t(count), 2);
        for (const VectorLevel level : kLevels) {
            const ScopedVectorLevel scoped(level);
            std::vector<uint8_t> plane = before;
            AddCoverage(plane.data(), covers.data(), count);
            std::vector<uint8_t> run = before;
            AddCoverageRun(run.data(), covers[0], count);
            for (int x = 0; x < count; ++x) {
                // What is already covered fills only the part that the new coverage leaves open,
                // so the sum cannot pass 255. For 128 over 128 it is 128 + Mul(127, 128) = 128 +
                // 64 = 192.
                ASSERT_EQ(plane[size_t(x)], covers[size_t(x)] + Mul(255 - covers[size_t(x)], before[size_t(x)]))
                    << count << " at " << x << ", level " << int(level);
                ASSERT_EQ(run[size_t(x)], covers[0] + Mul(255 - covers[0], before[size_t(x)])) << count << " at " << x;
            }
        }
    }
}

TEST(CoveragePlane, BlittingMixesTheOpaqueColourByCoverageTimesAlphaAtEveryWidth) {
    const QK_BaseImage plane = RandomPlane(61, 40, 3);
    const QK_BaseImage under = RandomImage(50, 50, 4);
    // Rows of 50 and 46 pixels: whole steps of eight and what they leave, of four and two.
    for (const auto& [color, shift] : {std::pair{rgb_color{200, 90, 40, 150}, 3},
                                       {rgb_color{0, 0, 0, 255}, 3},
                                       {rgb_color{9, 250, 3, 1}, 3},
                                       {rgb_color{200, 90, 40, 150}, 15}}) {
        for (const VectorLevel level : kLevels) {
            const ScopedVectorLevel scoped(level);
            QK_BaseImage target;
            target.CopyFrom(under);
            // The plane starts left of the target and 15 rows down, so it is clipped at the left
            // and at the bottom: 61 - 15 = 46 columns remain at the larger shift, and 35 of its 40
            // rows.
            BlitCoveragePlane(plane, color, target, -shift, 15);
            for (int y = 0; y < 50; ++y) {
                for (int x = 0; x < 50; ++x) {
                    const bool inside = x + shift < 61 && y >= 15;
                    // Outside the plane the weight is 0, and the formula below then gives back the
                    // old pixel exactly. Coverage 128 at alpha 150 weighs 75.
                    const int weight = inside ? Mul(plane.RowPtr(y - 15)[x + shift], color.a) : 0;
                    const Pixel32 old = under.Row32(y)[x];
                    // Both products are rounded before they are added. Rounding their sum once
                    // instead could differ by one and fail the exact comparison. At weight 75, 200
                    // over 100 gives 59 + 71 = 130.
                    const auto mix = [&](int over, int was) {
                        return uint8_t(Mul(weight, over) + Mul(255 - weight, was));
                    };
                    // Pixel32 lists alpha first. Alpha is mixed towards 255, not towards the
                    // colour's own alpha, which has already gone into the weight.
                    const Pixel32 expected{mix(255, old.a), mix(color.r, old.r), mix(color.g, old.g),
                                           mix(color.b, old.b)};
                    ASSERT_EQ(target.Row32(y)[x], expected)
                        << x << ", " << y << " at level " << int(level) << ", shifted by " << shift;
                }
            }
        }
    }
}

// A run of one coverage, as exact fills lay the insides of shapes, at each width of vectors and with every count of
// pixels that whole steps of them leave over.
TEST(CoveragePlane, ARunMixesAsARowOfOneCoverageDoes) {
    const QK_BaseImage under = RandomImage(40, 1, 7);
    for (const rgb_color color : {rgb_color{200, 90, 40, 150}, rgb_color{0, 0, 0, 255}, rgb_color{9, 250, 3, 1}}) {
        for (const int cover : {0, 1, 128, 254, 255}) {
            for (const int count : {1, 3, 4, 5, 8, 9, 12, 15, 16, 17, 33}) {
                const std::vector<uint8_t> covers(size_t(count), static_cast<uint8_t>(cover));
                QK_BaseImage row;
                row.CopyFrom(under);
                {
                    const ScopedVectorLevel scalar(VectorLevel::kScalar);
                    // Starting one pixel in leaves untouched pixels on both sides, since 1 + 33 is
                    // less than 40. The comparison of whole rows therefore also finds a write
                    // outside the run.
                    BlitCoverageRow(covers.data(), row.Row32(0) + 1, count, color);
                }
                for (const VectorLevel level : kLevels) {
                    const ScopedVectorLevel scoped(level);
                    QK_BaseImage run;
                    run.CopyFrom(under);
                    BlitCoverageRun(run.Row32(0) + 1, count, uint8_t(cover), color);
                    ASSERT_EQ(MaxDifference(run, row), 0) << count << " at " << cover << ", level " << int(level);
                }
            }
        }
    }
}

// Every length from nothing to past two of the widest steps, at every offset within a vector, through each level of
// vectors and the narrower ones that take what it leaves: the bytes and pixels the scalar code gives, and none
// touched beyond the row.
TEST(CoveragePlane, EveryLevelGivesTheScalarRowsAtEveryLengthAndOffset) {
    // Two steps of 32 bytes and 8 more. With room on both sides, the furthest row ends at 31 + 72
    // = 103 of 136 bytes.
    constexpr int kMostCount = 72;
    constexpr int kOffsets = 32;
    constexpr int kRoom = kOffsets + kMostCount + kOffsets;
    const std::vector<uint8_t> plane = RandomCoverage(kRoom, 8);
    const std::vector<uint8_t> covers = RandomCoverage(kRoom, 9);
    const QK_BaseImage under = RandomImage(kRoom, 1, 10);
    const rgb_color color{200, 90, 40, 150};
    struct Rows {
        std::vector<uint8_t> added, addedRun;
        QK_BaseImage blitted, blittedRun;
    };
    // Runs the four functions on fresh copies of the same input at whatever level is set when it
    // is called, so the caller must hold a ScopedVectorLevel around it.
    const auto rowsAt = [&](int offset, int count) {
        Rows rows{plane, plane, {}, {}};
        rows.blitted.CopyFrom(under);
        rows.blittedRun.CopyFrom(under);
        AddCoverage(rows.added.data() + offset, covers.data() + offset, count);
        AddCoverageRun(rows.addedRun.data() + offset, covers[size_t(offset)], count);
        BlitCoverageRow(covers.data() + offset, rows.blitted.Row32(0) + offset, count, color);
        BlitCoverageRun(rows.blittedRun.Row32(0) + offset, count, 77, color);
        return rows;
    };
    for (int offset = 0; offset < kOffsets; ++offset) {
        for (int count = 0; count <= kMostCount; ++count) {
            Rows scalar;
            {
                const ScopedVectorLevel scoped(VectorLevel::kScalar);
                scalar = rowsAt(offset, count);
            }
            // The scalar result is first shown to leave the bytes before and after the row alone.
            // The vector results are then compared with it over their full length, so they are
            // held to the same bounds.
            ASSERT_TRUE(std::equal(scalar.added.begin(), scalar.added.begin() + offset, plane.begin()));
            ASSERT_TRUE(
                std::equal(scalar.added.begin() + offset + count, scalar.added.end(), plane.begin() + offset + count));
            for (const VectorLevel level : kLevels) {
                const ScopedVectorLevel scoped(level);
                const Rows vectors = rowsAt(offset, count);
                const std::string where = std::to_string(count) + " from " + std::to_string(offset) + " at level " +
                                          std::to_string(int(level));
                ASSERT_EQ(vectors.added, scalar.added) << where;
                ASSERT_EQ(vectors.addedRun, scalar.addedRun) << where;
                ASSERT_EQ(MaxDifference(vectors.blitted, scalar.blitted), 0) << where;
                ASSERT_EQ(MaxDifference(vectors.blittedRun, scalar.blittedRun), 0) << where;
            }
        }
    }
}

TEST(CoveragePlane, MergingDrawsWhiteAtEachCoverage) {
    const QK_BaseImage plane = RandomPlane(20, 10, 5);
    const QK_BaseImage under = RandomImage(20, 10, 6);
    QK_BaseImage buffer;
    buffer.CopyFrom(under);
    MergeCoveragePlane(plane, buffer, 0, 0);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            const int cover = plane.RowPtr(y)[x];
            const Pixel32 old = under.Row32(y)[x];
            // White at full alpha makes every byte's target 255, and Mul(cover, 255) is cover
            // itself, so the mix shortens to this.
            const auto over = [&](int was) { return uint8_t(cover + Mul(255 - cover, was)); };
            ASSERT_EQ(buffer.Row32(y)[x], (Pixel32{over(old.a), over(old.r), over(old.g), over(old.b)}))
                << x << ", " << y;
        }
    }
}

}  // namespace
