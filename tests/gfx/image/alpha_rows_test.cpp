/*
 * Compares the alpha operations, pixel by pixel, with slow reference rules (Mul, Over, Divided).
 * Seeded builders make repeatable images and planes; a test keeps the original as the state
 * before, runs the operation on a Copy, and works out the expected pixel from the original. Views
 * confine an operation to a part, and the whole image is compared afterwards so that writes beside
 * the part show up. LayImage has no rule of its own here: separate passes supply its expected
 * result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gfx/image/alpha_rows.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/image/vector_level.h"
#include "tests/gfx/support/test_images.h"

// BlitAlpha, PrepForBlackAlpha and the operations between a coverage plane and alphas at every width of vectors,
// against the rules written out a byte at a time.

namespace {

using Ops = QK_ImageOps;

constexpr VectorLevel kLevels[] = {VectorLevel::kScalar, VectorLevel::kSse2, VectorLevel::kAvx2};

// Rounds alpha * value / 255 to the nearest whole number; 255 is odd, so there are no ties. For
// 128 and 127 the product is 16256, and (16256 + 127) / 255 gives 64. Both arguments must lie in 0
// to 255, which keeps the result there too.
int Mul(int alpha, int value) {
    return (alpha * value + 127) / 255;
}

// Alpha 128 over alpha 128 accumulates to 128 + Mul(128, 127) = 192; without accumulating, the
// destination's alpha stays 128. A colour of 200 over 100 becomes Mul(128, 200) + Mul(127, 100) =
// 100 + 50 = 150. The destination's alpha plays no part in the colours.
Pixel32 Over(Pixel32 s, Pixel32 d, bool accumulate) {
    if (s.a == 0)
        return d;
    const auto mix = [&](int over, int under) { return uint8_t(Mul(s.a, over) + Mul(255 - s.a, under)); };
    const int alpha = accumulate ? std::min(255, d.a + Mul(s.a, 255 - d.a)) : d.a;
    return {uint8_t(alpha), mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b)};
}

// Scales a colour by 255 / alpha, rounded, and caps it: with alpha 128, 64 becomes (16320 + 64) /
// 128 = 128; with alpha 100, 200 would become 510 and is held at 255. Alpha itself is kept.
Pixel32 Divided(Pixel32 p) {
    const auto divide = [&](int value) { return uint8_t(std::min(255, (255 * value + p.a / 2) / p.a)); };
    // divide would divide by zero for alpha 0, so such a pixel must take the first branch, which
    // leaves its colours alone.
    return p.a == 0 ? p : Pixel32{p.a, divide(p.r), divide(p.g), divide(p.b)};
}

/// Runs of up to 20 pixels of one kind (transparent, opaque, barely visible, nearly opaque or any alpha), as a
/// layer's pixels come, so that the vectors meet blocks that are all of a kind as well as mixed ones.
QK_BaseImage RunsImage(int width, int height, unsigned seed) {
    QK_BaseImage image(width, height);
    std::mt19937 random(seed);
    const auto byte = [&] { return uint8_t(random()); };
    // Both outlive a row, so a run goes on from the end of one row to the start of the next. Zero
    // makes the first pixel draw a kind.
    int left = 0;
    unsigned kind = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, --left) {
            if (left <= 0) {
                left = int(random() % 20) + 1;
                kind = random() % 5;
            }
            // One byte is drawn here whether the kind uses it or not, so the last kind gets a new
            // alpha at each pixel. Transparent pixels get random colours too, which shows when an
            // operation lets them through.
            const uint8_t alphas[] = {0, 255, 1, 254, byte()};
            image.Row32(y)[x] = {alphas[kind], byte(), byte(), byte()};
        }
    }
    return image;
}

/// Every alpha in a row of its own, with every value in each colour.
QK_BaseImage EveryPair() {
    QK_BaseImage image(256, 256);
    // The alpha is the row and the value the column. The three colours are different permutations
    // of 0 to 255, so a mix-up of channels shows, and many exceed their alpha, which brings the
    // cap in Divided into play.
    for (int a = 0; a < 256; ++a) {
        for (int v = 0; v < 256; ++v)
            image.Row32(a)[v] = {uint8_t(a), uint8_t(v), uint8_t(255 - v), uint8_t(v ^ 0x5A)};
    }
    return image;
}

QK_BaseImage Copy(const QK_image* image) {
    QK_BaseImage copy;
    copy.CopyFrom(image);
    return copy;
}

struct Place {
    QK_Rect source;  ///< the part of the source that is blitted, so that rows start anywhere
    int x, y;
};

// Rectangles include their right and bottom edges: {0, 0, 6, 2} is 7 pixels by 3. In the 80 by 12
// destination, {{3, 1, 33, 4}, -5, 1} loses its first 5 columns, and {{2, 2, 18, 11}, 70, 3}, 17
// by 10, keeps 10 columns and 9 rows.
constexpr Place kPlaces[] = {
    {{0, 0, 0, 0}, 0, 0},    {{0, 0, 6, 2}, 0, 0},     {{0, 0, 7, 1}, 1, 0},
    {{1, 0, 9, 4}, 3, 2},    {{3, 1, 33, 4}, -5, 1},   {{0, 0, 63, 2}, 0, 0},
    {{5, 0, 71, 8}, 13, -2}, {{0, 0, 99, 11}, -9, -1}, {{2, 2, 18, 11}, 70, 3},
};

TEST(AlphaRows, BlitAlphaGivesTheRuleAtEveryWidthOfVectorsAndEveryPlace) {
    const QK_BaseImage source = RunsImage(100, 12, 1);
    const QK_BaseImage under = RunsImage(80, 12, 2);
    for (const VectorLevel level : kLevels) {
        const ScopedVectorLevel scoped(level);
        for (const bool accumulate : {false, true}) {
            for (const Place& place : kPlaces) {
                const QK_image part = source.Image()->View(place.source);
                QK_BaseImage actual = Copy(under);
                Ops::BlitAlpha(&part, actual, place.x, place.y, accumulate);
                for (int y = 0; y < under.Height(); ++y) {
                    for (int x = 0; x < under.Width(); ++x) {
                        // Maps a destination pixel back into the part. Outside the part the
                        // destination must come out as it went in, which catches a store that runs
                        // past a row's end.
                        const int u = x - place.x, v = y - place.y;
                        const bool inside = u >= 0 && u < part.width && v >= 0 && v < part.height;
                        const Pixel32 d = under.Row32(y)[x];
                        const Pixel32 expected = inside ? Over(part.Row32(v)[u], d, accumulate) : d;
                        ASSERT_EQ(actual.Row32(y)[x], expected)
                            << "level " << int(level) << ", accumulating " << accumulate << ", source column "
                            << place.source.left << " at " << place.x << ", " << place.y << ": " << x << ", " << y;
                    }
                }
            }
        }
    }
}

TEST(AlphaRows, BlitAlphaGivesTheRuleForEveryAlphaAndValue) {
    const QK_BaseImage source = EveryPair();
    for (const unsigned seed : {3u, 4u}) {
        const QK_BaseImage under = RunsImage(256, 256, seed);
        for (const VectorLevel level : kLevels) {
            const ScopedVectorLevel scoped(level);
            for (const bool accumulate : {false, true}) {
                QK_BaseImage actual = Copy(under);
                Ops::BlitAlpha(source, actual, 0, 0, accumulate);
                for (int y = 0; y < 256; ++y) {
                    for (int x = 0; x < 256; ++x) {
                        ASSERT_EQ(actual.Row32(y)[x], Over(source.Row32(y)[x], under.Row32(y)[x], accumulate))
                            << "level " << int(level) << ", accumulating " << accumulate << " at " << x << ", " << y;
                    }
                }
            }
        }
    }
}

TEST(AlphaRows, PrepForBlackAlphaGivesTheTableForEveryAlphaAndValueAndLeavesTheRest) {
    const QK_BaseImage pairs = EveryPair();
    const QK_BaseImage runs = RunsImage(77, 9, 5);
    for (const VectorLevel level : kLevels) {
        const ScopedVectorLevel scoped(level);
        for (const QK_BaseImage* before : {&pairs, &runs}) {
            // A view whose rows start and end between vectors; the columns around it must stay as they were.
            const QK_Rect inside(3, 1, before->Width() - 3, before->Height() - 1);
            QK_BaseImage actual = Copy(*before);
            const QK_image view = actual.Image()->View(inside);
            Ops::PrepForBlackAlpha(&view);
            for (int y = 0; y < before->Height(); ++y) {
                for (int x = 0; x < before->Width(); ++x) {
                    const Pixel32 pixel = before->Row32(y)[x];
                    ASSERT_EQ(actual.Row32(y)[x], inside.Contains(QK_Point(x, y)) ? Divided(pixel) : pixel)
                        << "level " << int(level) << " at " << x << ", " << y;
                }
            }
            // A row divided into one of its own gives the same, from a row that is left as it was.
            const QK_BaseImage source = Copy(*before);
            // One pixel more than a row needs. The division fills inside.Width() entries, and the
            // one after them has to keep its 9s in each round, as the row is used again for the
            // next y.
            std::vector<Pixel32> row(size_t(before->Width()) + 1, Pixel32{9, 9, 9, 9});
            for (int y = 0; y < before->Height(); ++y) {
                DivideRowByAlpha(source.Row32(y) + inside.left, row.data(), inside.Width());
                for (int x = inside.left; x <= inside.right; ++x) {
                    ASSERT_EQ(row[size_t(x - inside.left)], Divided(before->Row32(y)[x]))
                        << "into a row, level " << int(level) << " at " << x << ", " << y;
                }
                ASSERT_EQ(row[size_t(inside.Width())], (Pixel32{9, 9, 9, 9})) << "past the row's end";
                ASSERT_EQ(std::memcmp(source.Row32(y), before->Row32(y), size_t(before->Width()) * 4), 0);
            }
        }
    }
}

/// A plane of coverage in runs as well: closed, open, or anything.
QK_BaseImage RunsPlane(int width, int height, unsigned seed) {
    QK_BaseImage plane(width, height, 8);
    // Reusing these alphas gives the plane runs of 0 and 255; another seed makes them change at
    // other columns than the image's.
    const QK_BaseImage runs = RunsImage(width, height, seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            plane.RowPtr(y)[x] = runs.Row32(y)[x].a;
    }
    return plane;
}

struct PlaneCase {
    const char* name;
    void (*operation)(const QK_image& plane, const QK_image& pixels);
    int (*rule)(int coverage, int alpha);  ///< the new coverage, or the new alpha for Scale
    bool changesPlane;
};

// Each wrapper takes the plane first; adding and subtracting expect the pixels first, so those two
// swap the arguments. Adding stops at 255 (200 + 100) and subtracting at 0 (60 - 100).
const PlaneCase kPlaneCases[] = {
    {"scale", [](const QK_image& plane, const QK_image& pixels) { ScaleAlphasByPlane(plane, pixels); },
     [](int coverage, int alpha) { return Mul(coverage, alpha); }, false},
    {"add", [](const QK_image& plane, const QK_image& pixels) { AddAlphasToPlane(pixels, plane); },
     [](int coverage, int alpha) { return std::min(coverage + alpha, 255); }, true},
    {"subtract", [](const QK_image& plane, const QK_image& pixels) { SubtractAlphasFromPlane(pixels, plane); },
     [](int coverage, int alpha) { return std::max(coverage - alpha, 0); }, true},
};

TEST(AlphaRows, APlaneAndAlphasMeetByTheirRuleAtEveryWidthOfVectors) {
    const QK_BaseImage planeBefore = RunsPlane(61, 9, 6);
    const QK_BaseImage pixelsBefore = RunsImage(61, 9, 7);
    // Views that start and end between vectors, of one size in both images but at other places in each.
    constexpr QK_Rect kInPlane[] = {{0, 0, 60, 8}, {1, 2, 33, 6}, {5, 0, 5, 8}, {9, 1, 25, 1}};
    // Added to a place in the plane, the shift of the same index gives the place in the pixels:
    // {5, 0, 5, 8} moves to {55, 0, 55, 8}. The shifted rectangles have to stay inside 61 by 9, or
    // clipping would give the two views different sizes.
    constexpr QK_Point kShift[] = {{0, 0}, {2, -1}, {50, 0}, {-3, 3}};
    for (const VectorLevel level : kLevels) {
        const ScopedVectorLevel scoped(level);
        for (const PlaneCase& test : kPlaneCases) {
            for (size_t place = 0; place < std::size(kInPlane); ++place) {
                QK_Rect inPixels = kInPlane[place];
                inPixels.OffsetBy(kShift[place].x, kShift[place].y);
                // Being const doesn't protect the pixels: the operation writes through the views
                // taken from these copies.
                const QK_BaseImage plane = Copy(planeBefore);
                const QK_BaseImage pixels = Copy(pixelsBefore);
                test.operation(plane.View(kInPlane[place]), pixels.View(inPixels));
                for (int y = 0; y < 9; ++y) {
                    for (int x = 0; x < 61; ++x) {
                        // there can lie outside the image, as for x = 60 with a shift of 50. Its
                        // pixel is read only when met is true, so that condition must guard the
                        // rule below.
                        const QK_Point at(x, y), there(x + kShift[place].x, y + kShift[place].y);
                        const int coverage = planeBefore.RowPtr(y)[x];
                        const bool met = kInPlane[place].Contains(at);
                        const int expectedCoverage = met && test.changesPlane
                                                         ? test.rule(coverage, pixelsBefore.Row32(there.y)[there.x].a)
                                                         : coverage;
                        ASSERT_EQ(plane.RowPtr(y)[x], expectedCoverage)
                            << test.name << " at level " << int(level) << ", place " << place << ": " << x << ", " << y;
                        Pixel32 pixel = pixelsBefore.Row32(y)[x];
                        // The way back from pixels to plane subtracts the shift, and is valid only
                        // inside the shifted rectangle.
                        const bool scaled = !test.changesPlane && inPixels.Contains(at);
                        if (scaled)
                            pixel.a = uint8_t(
                                test.rule(planeBefore.RowPtr(y - kShift[place].y)[x - kShift[place].x], pixel.a));
                        ASSERT_EQ(pixels.Row32(y)[x], pixel)
                            << test.name << " at level " << int(level) << ", place " << place << ": " << x << ", " << y;
                    }
                }
            }
        }
    }
}

// The passes run in a fixed order: add the alphas to the plane, divide, scale, composite. Dividing
// has to come before scaling because it reads the alpha that scaling changes. With alpha 128,
// colour 64 and coverage 128, dividing first gives colour 128 and then alpha 64; scaling first
// would give colour 255.
TEST(AlphaRows, LayingAnImageGivesWhatItsPassesGiveOneAfterTheOtherAndLeavesItEmpty) {
    const QK_BaseImage pairs = EveryPair();
    const QK_BaseImage pairsUnder = RunsImage(256, 256, 9);
    const QK_BaseImage pairsPlane = RunsPlane(256, 256, 10);
    // Rows that end between vectors, and runs of every kind in the plane as well as in both images.
    const QK_BaseImage runs = RunsImage(75, 13, 11);
    const QK_BaseImage runsUnder = RunsImage(75, 13, 12);
    const QK_BaseImage runsPlane = RunsPlane(75, 13, 13);
    const struct {
        const QK_BaseImage* source;
        const QK_BaseImage* under;
        const QK_BaseImage* plane;
    } kImages[] = {{&pairs, &pairsUnder, &pairsPlane}, {&runs, &runsUnder, &runsPlane}};
    enum { kNone, kScale, kAdd };
    // Compares pixels only, row by row, since the bytes that pad a row, as in the plane that is 75
    // pixels wide, need not agree. Sizes come from the first image, so both must have the same.
    const auto same = [](const QK_BaseImage& one, const QK_BaseImage& other) {
        const size_t bytes = size_t(one.Width()) * one.PixelBytes();
        for (int y = 0; y < one.Height(); ++y) {
            if (std::memcmp(one.RowPtr(y), other.RowPtr(y), bytes) != 0)
                return false;
        }
        return true;
    };
    for (const VectorLevel level : kLevels) {
        const ScopedVectorLevel scoped(level);
        for (const auto& images : kImages) {
            QK_BaseImage empty(images.source->Width(), images.source->Height());
            empty.Clear(rgb_color{});
            for (const bool divide : {false, true}) {
                for (const int plane : {kNone, kScale, kAdd}) {
                    for (const bool accumulate : {false, true}) {
                        QK_BaseImage passes = Copy(*images.source);
                        QK_BaseImage expectedPlane = Copy(*images.plane);
                        if (plane == kAdd)
                            AddAlphasToPlane(*passes.Image(), *expectedPlane.Image());
                        if (divide)
                            DivideByAlpha(*passes.Image());
                        if (plane == kScale)
                            ScaleAlphasByPlane(*expectedPlane.Image(), *passes.Image());
                        QK_BaseImage expected = Copy(*images.under);
                        CompositeImage(*passes.Image(), *expected.Image(), accumulate);

                        QK_BaseImage source = Copy(*images.source);
                        QK_BaseImage actual = Copy(*images.under);
                        QK_BaseImage actualPlane = Copy(*images.plane);
                        LayImage(*source.Image(), plane == kNone ? nullptr : actualPlane.Image(), plane == kAdd,
                                 *actual.Image(), divide, accumulate);
                        const std::string what = "level " + std::to_string(int(level)) + ", width " +
                                                 std::to_string(source.Width()) + ", dividing " +
                                                 std::to_string(divide) + ", plane " + std::to_string(plane) +
                                                 ", accumulating " + std::to_string(accumulate);
                        EXPECT_TRUE(same(actual, expected)) << what;
                        EXPECT_TRUE(same(actualPlane, expectedPlane)) << what << ": the plane";
                        EXPECT_TRUE(same(source, empty)) << what << ": the source is left with pixels";
                    }
                }
            }
        }
    }
}

TEST(AlphaRows, RescalingAlphasMapsEveryPixelOfAViewWhetherTransparentOnesStaySoOrNot) {
    const QK_BaseImage before = RunsImage(37, 5, 8);
    const QK_Rect inside(1, 0, 35, 4);
    // From 0 to 255 keeps 0 at 0, so transparent pixels may be passed over; from 255 to 0 makes them 200.
    for (const auto& [low, high] : {std::pair{0, 255}, std::pair{255, 0}}) {
        QK_BaseImage actual = Copy(before);
        const QK_image view = actual.View(inside);
        Ops::RescaleAlpha(&view, low, high, 200);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 37; ++x) {
                Pixel32 pixel = before.Row32(y)[x];
                // Alpha 128 becomes 128 / 255 * 200 = 100.4, so 100, on the rising range, and -127
                // / -255 * 200 = 99.6, again 100, on the falling one. Adding 0.5 before the cast
                // rounds to nearest, as the cast alone cuts the fraction off.
                const float scaled = (float(pixel.a) - float(low)) / (float(high) - float(low)) * 200.0f;
                if (inside.Contains(QK_Point(x, y)))
                    pixel.a = uint8_t(scaled + 0.5f);
                ASSERT_EQ(actual.Row32(y)[x], pixel) << low << " to " << high << " at " << x << ", " << y;
            }
        }
    }
}

}  // namespace
