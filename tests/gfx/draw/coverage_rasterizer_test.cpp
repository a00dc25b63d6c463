#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "gfx/draw/coverage_rasterizer.h"
#include "gfx/draw/coverage_window.h"
#include "gfx/image/coverage_plane.h"
#include "tests/gfx/support/test_images.h"

namespace {

/// Contours of random corners, some far outside the picture, some on whole and half pixels, some on one row or
/// column, as curves, cut strokes and clipped shapes give.
std::vector<OutlineEdge> RandomOutline(std::mt19937& random, float reach) {
    std::vector<OutlineEdge> outline;
    const auto coordinate = [&](float size) {
        switch (random() % 5) {
            case 0: return float(int(random() % unsigned(size)));
            case 1: return float(int(random() % unsigned(size))) + 0.5f;
            default: return std::uniform_real_distribution(-reach, size + reach)(random);
        }
    };
    for (int contour = 0, contours = 1 + int(random() % 3); contour < contours; ++contour) {
        std::vector<QK_Vector2> corners;
        for (int i = 0, count = 3 + int(random() % 8); i < count; ++i) {
            QK_Vector2 corner(coordinate(70), coordinate(50));
            if (!corners.empty() && random() % 6 == 0)
                corner.y = corners.back().y;  // a horizontal edge
            if (!corners.empty() && random() % 6 == 0)
                corner.x = corners.back().x;  // a vertical one
            corners.push_back(corner);
        }
        for (size_t i = 0; i < corners.size(); ++i) {
            // Most contours close themselves; the rest are closed by the rasterizer.
            if (i + 1 < corners.size() || random() % 3 != 0)
                outline.push_back({corners[i], corners[(i + 1) % corners.size()]});
        }
    }
    return outline;
}

TEST(CoverageRasterizer, TheDenseGridCoversAsAggsOwnCellsDo) {
    std::mt19937 random(7);
    CoverageRasterizer dense;
    CoverageRasterizer sparse(CoverageRasterizer::Cells::kSparse);
    // The last rounds keep inside the picture, where the grid takes the lines without AGG's clipper.
    for (int round = 0; round < 500; ++round) {
        const float reach = round % 4 == 0 ? 30000.0f : round >= 400 ? 0.0f : 20.0f;
        const std::vector<OutlineEdge> outline = RandomOutline(random, reach);
        const rgb_color color{uint8_t(random()), uint8_t(random()), uint8_t(random()),
                              uint8_t(random() % 2 ? 255 : random())};
        const QK_BaseImage under = RandomImage(70, 50, unsigned(round));
        QK_BaseImage fromDense, fromSparse;
        fromDense.CopyFrom(under);
        fromSparse.CopyFrom(under);
        EXPECT_EQ(dense.Fill(outline, *fromDense.Image(), color), sparse.Fill(outline, *fromSparse.Image(), color))
            << round;
        ASSERT_EQ(MaxDifference(fromDense, fromSparse), 0) << round;

        QK_BaseImage planeDense(70, 50, 8), planeSparse(70, 50, 8);
        for (int twice = 0; twice < 2; ++twice) {
            EXPECT_EQ(dense.AddCoverage(outline, *planeDense.Image()),
                      sparse.AddCoverage(outline, *planeSparse.Image()));
        }
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 70; ++x)
                ASSERT_EQ(planeDense.RowPtr(y)[x], planeSparse.RowPtr(y)[x]) << round << ": " << x << ", " << y;
        }
    }
}

// Outlines of more cells than most: stars, which cross many of their cells and take the grid, one after the other
// larger, so that the grid grows past its usual size, the last partly outside the picture; and a plain square, which
// crosses few and is left to AGG's cells whichever rasterizer draws it.
TEST(CoverageRasterizer, LargeOutlinesCoverAsAggsOwnCellsDo) {
    const auto star = [](QK_Vector2 center, float radius) {
        std::vector<OutlineEdge> outline;
        constexpr int kCorners = 3000;
        const auto corner = [&](int i) {
            const float angle = 6.2831853f * float(i % kCorners) / kCorners;
            const float reach = i % 2 ? radius * 0.4f : radius;
            return center + QK_Vector2(reach * std::cos(angle), reach * std::sin(angle));
        };
        for (int i = 0; i < kCorners; ++i)
            outline.push_back({corner(i), corner(i + 1)});
        return outline;
    };
    const std::vector<OutlineEdge> outlines[] = {
        star({360, 280}, 150.3f),
        star({360, 280}, 250.7f),
        star({361, 280.5f}, 270.2f),
        star({600, 150}, 350),
        {{{20.5f, 30}, {700, 30.25f}}, {{700, 30.25f}, {690, 540}}, {{690, 540}, {20.5f, 30}}},
    };
    CoverageRasterizer dense;
    CoverageRasterizer sparse(CoverageRasterizer::Cells::kSparse);
    for (size_t i = 0; i < std::size(outlines); ++i) {
        const QK_BaseImage under = RandomImage(720, 560, unsigned(i));
        QK_BaseImage fromDense, fromSparse;
        fromDense.CopyFrom(under);
        fromSparse.CopyFrom(under);
        const rgb_color color{200, 90, 40, 150};
        EXPECT_EQ(dense.Fill(outlines[i], *fromDense.Image(), color),
                  sparse.Fill(outlines[i], *fromSparse.Image(), color))
            << i;
        EXPECT_EQ(MaxDifference(fromDense, fromSparse), 0) << i;
    }
}

// Several outlines a round, small ones first, so that the window grows while it holds coverage; the window is used
// again round after round, so that what one round leaves behind would show in the next. Some rounds lay the window
// out over some pixels first, of any size and partly outside, or ask for that again while it holds coverage.
TEST(CoverageRasterizer, AWindowGathersWhatAPictureSizedPlaneWould) {
    std::mt19937 random(5);
    CoverageRasterizer rasterizer;
    CoverageWindow window;
    // Pictures of other sizes in turn, larger and smaller, which the same window serves one after the other: it takes
    // room for the whole picture when it first outgrows its bytes, and must grow within that room as it grew before.
    constexpr struct { int width, height; } kPictures[] = {{70, 50}, {24, 18}, {131, 77}, {70, 50}};
    const auto someArea = [&] {
        const int left = int(random() % 90) - 10, top = int(random() % 70) - 10;
        return QK_Rect(left, top, left + int(random() % 60), top + int(random() % 40));
    };
    for (int round = 0; round < 400; ++round) {
        const auto [width, height] = kPictures[round / 100];
        const QK_BaseImage image(width, height);
        QK_BaseImage plane(width, height, 8);
        window.Begin(width, height);
        if (round % 3 == 1)
            window.Reserve(someArea());
        QK_Rect covered = kNoPixels;
        for (int outline = 0, count = 1 + int(random() % 4); outline < count; ++outline) {
            if (round % 3 == 2 && outline > 0)
                window.Reserve(someArea());
            std::vector<OutlineEdge> edges = RandomOutline(random, outline == count - 1 ? 20.0f : 0.0f);
            if (outline + 1 < count) {
                // A small outline somewhere in the picture.
                const QK_Vector2 at(float(random() % 60), float(random() % 40));
                for (OutlineEdge& edge : edges) {
                    edge.from = at + edge.from * 0.15f;
                    edge.to = at + edge.to * 0.15f;
                }
            }
            const QK_Rect onPlane = rasterizer.AddCoverage(edges, *plane.Image());
            ASSERT_EQ(rasterizer.AddCoverage(edges, *image.Image(), window), onPlane) << round;
            covered.Accumulate(onPlane);
        }
        const QK_Rect area = window.Area();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool held = x >= area.left && x <= area.right && y >= area.top && y <= area.bottom;
                ASSERT_EQ(held ? *window.At(x, y) : 0, plane.RowPtr(y)[x]) << round << ": " << x << ", " << y;
            }
        }
        if (covered.IsNormal()) {
            const QK_image view = window.View(covered);
            EXPECT_EQ(view.width, covered.Width()) << round;
            EXPECT_EQ(view.bits, window.At(covered.left, covered.top)) << round;
        }
        window.End();
    }
}

// AGG's own cells draw a line 16384 pixels or more across twice, in halves and then whole: only a picture that wide
// has one once the lines are clipped to it.
TEST(CoverageRasterizer, AggsCellsCoverALineAcrossAVeryWidePictureOnce) {
    const std::vector<OutlineEdge> sliver{
        {{0.5f, 0.5f}, {16999.5f, 1.25f}}, {{16999.5f, 1.25f}, {16999.5f, 2.5f}}, {{16999.5f, 2.5f}, {0.5f, 2.0f}}};
    QK_BaseImage fromDense(17000, 3), fromSparse(17000, 3);
    fromDense.Clear(rgb_color{255, 255, 255, 255});
    fromSparse.Clear(rgb_color{255, 255, 255, 255});
    const rgb_color color{200, 90, 40, 255};
    EXPECT_EQ(CoverageRasterizer().Fill(sliver, *fromDense.Image(), color),
              CoverageRasterizer(CoverageRasterizer::Cells::kSparse).Fill(sliver, *fromSparse.Image(), color));
    EXPECT_EQ(MaxDifference(fromDense, fromSparse), 0);
}

// Runs of one coverage go through their own loop, so shapes with large insides are among the outlines; the pictures
// are placed so that every side of the image is cut off in some rounds.
TEST(CoverageRasterizer, LaysAFillOnAPictureAsItsPlaneWouldBeLaid) {
    std::mt19937 random(11);
    CoverageRasterizer dense;
    CoverageRasterizer sparse(CoverageRasterizer::Cells::kSparse);
    const QK_BaseImage image(70, 50);
    for (int round = 0; round < 300; ++round) {
        const std::vector<OutlineEdge> outline = RandomOutline(random, round % 3 == 0 ? 200.0f : 20.0f);
        const rgb_color color{uint8_t(random()), uint8_t(random()), uint8_t(random()), uint8_t(random())};
        const QK_Point shift(int(random() % 21) - 10, int(random() % 21) - 10);
        const int width = 50 + int(random() % 40);
        const int height = 30 + int(random() % 40);
        CoverageRasterizer& rasterizer = round % 2 ? dense : sparse;

        QK_BaseImage plane(70, 50, 8);
        QK_BaseImage fromPlane = RandomImage(width, height, unsigned(round));
        const QK_Rect gathered = rasterizer.AddCoverage(outline, *plane.Image());
        BlitCoveragePlane(plane, color, fromPlane, -shift.x, -shift.y);

        QK_BaseImage laid = RandomImage(width, height, unsigned(round));
        EXPECT_EQ(rasterizer.Lay(outline, *image.Image(), *laid.Image(), shift, color), gathered) << round;
        ASSERT_EQ(MaxDifference(fromPlane, laid), 0) << round;
    }
}

// A coordinate that is not a number, which a degenerate transform or a script can give, counts as 0, wherever it lies
// in the outline, on every road: nothing is written outside the grid or the picture.
TEST(CoverageRasterizer, ACoordinateThatIsNoNumberCountsAsZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CoverageRasterizer dense;
    CoverageRasterizer sparse(CoverageRasterizer::Cells::kSparse);
    CoverageWindow window;
    const QK_BaseImage image(64, 48);
    for (int corner = 0; corner < 8; ++corner) {
        std::vector<QK_Vector2> corners = {{10.5f, 10}, {50, 12}, {52, 40.5f}, {12, 38}};
        std::vector<QK_Vector2> zeroed = corners;
        (corner % 2 ? corners[corner / 2].y : corners[corner / 2].x) = nan;
        (corner % 2 ? zeroed[corner / 2].y : zeroed[corner / 2].x) = 0;
        std::vector<OutlineEdge> outline, expected;
        for (size_t i = 0; i < corners.size(); ++i) {
            outline.push_back({corners[i], corners[(i + 1) % corners.size()]});
            expected.push_back({zeroed[i], zeroed[(i + 1) % zeroed.size()]});
        }
        const rgb_color color{200, 30, 90, 255};
        QK_BaseImage want = RandomImage(64, 48, unsigned(corner));
        const QK_Rect wanted = sparse.Fill(expected, *want.Image(), color);
        for (CoverageRasterizer* rasterizer : {&dense, &sparse}) {
            QK_BaseImage filled = RandomImage(64, 48, unsigned(corner));
            EXPECT_EQ(rasterizer->Fill(outline, *filled.Image(), color), wanted) << corner;
            EXPECT_EQ(MaxDifference(filled, want), 0) << corner;

            QK_BaseImage laid = RandomImage(64, 48, unsigned(corner));
            EXPECT_EQ(rasterizer->Lay(outline, *image.Image(), *laid.Image(), {}, color), wanted) << corner;
            window.Begin(64, 48);
            EXPECT_EQ(rasterizer->AddCoverage(outline, *image.Image(), window), wanted) << corner;
            window.End();
        }
    }
}

}  // namespace
