/*
 * Imports SVG and Illustrator art into a 2D mesh and checks the curves, styles, alerts and limits
 * that result. The usual path is a text written to a file, read by ImportOutlineFile() into the
 * fixture's mesh and tested there for broken invariants before the test looks at points and
 * shapes. For the comparison of looks, the mesh is written back as SVG and rsvg-convert draws both
 * it and the source. The fixture also acts as the engine's host, so the messages an import raises
 * are collected in a list instead of being shown.
 */
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "engine/engine_host.h"
#include "engine/outline/outline_import.h"
#include "gfx/image/qk_base_image.h"
#include "media/image/qk_image_io.h"
#include "tests/engine/mesh/mesh_matchers.h"
#include "tests/engine/support/damage.h"
#include "tests/engine/support/file_fixtures.h"
#include "tests/support/found.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

using testing::ElementsAre;
using testing::HasSubstr;
using namespace std::string_literals;

namespace {

// Line widths in a mesh are fractions of this height, so a stroke of 4 is stored as 0.01. It is
// also the side of the SVG that AsSvg() writes, which lets the widths be multiplied back.
constexpr int kDocHeight = 400;
constexpr const char* kIllustratorHeader = "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n";

// Writes the colour and opacity as attributes into a tag that the caller has opened. The plus
// signs turn the bytes into ints, which the stream would otherwise print as characters.
void WritePaint(std::ostream& out, const char* name, rgb_color color) {
    out << name << "='rgb(" << +color.r << ',' << +color.g << ',' << +color.b << ")' " << name << "-opacity='"
        << color.a / 255.0 << "' ";
}

// Writes the path data and closes the tag. With strokedOnly, segments that are switched off are
// left out; a fill needs them, since they still bound it.
void WritePath(std::ostream& out, const M_Shape& shape, bool strokedOnly) {
    out << "d='";
    // A place where no segment begins, so that the first one always writes its move.
    QK_Vector2 pen(1e9f, 1e9f);
    for (const ShapeEdge& edge : shape.Edges()) {
        if (strokedOnly && !shape.CurveOf(edge)->IsSegmentOn(edge.segment))
            continue;
        const BezierControls controls = shape.CurveOf(edge)->ControlPoints(edge.segment, false);
        // A move is written only where a segment does not start at the end of the last one
        // written, as after a skipped segment or at a new curve. The mesh has y upwards and SVG
        // downwards, hence the minus signs.
        if (controls[0] != pen)
            out << 'M' << controls[0].x << ' ' << -controls[0].y;
        for (int i = 1; i < 4; ++i)
            out << (i == 1 ? 'C' : ' ') << controls[i].x << ' ' << -controls[i].y;
        pen = controls[3];
    }
    out << "'/>\n";
}

/// The mesh's own Bezier segments, so that one renderer can draw both the file and what became of it.
std::string AsSvg(const M_Mesh& mesh) {
    std::ostringstream out;
    // By the even-odd rule, which the paths inherit from the root, a curve inside another of the
    // same shape cuts a hole.
    out << "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='400' fill-rule='evenodd'>\n";
    for (const auto& shape : mesh.Shapes()) {
        if (shape->fHasFill) {
            WritePaint(out << "<path ", "fill", shape->fMyStyle.fFillCol.value);
            WritePath(out, *shape, false);
        }
        // The outline is a path of its own, written after the fill so that it lies on top, because
        // the two may cover different segments.
        if (shape->fHasOutline) {
            out << "<path fill='none' stroke-width='" << shape->fMyStyle.fLineWidth * kDocHeight << "' ";
            WritePaint(out, "stroke", shape->fMyStyle.fLineCol.value);
            WritePath(out, *shape, true);
        }
    }
    return out.str() + "</svg>";
}

class OutlineImport : public testing::Test, public EngineHost {
protected:
    // Without normalizing, the points keep the file's own numbers, which most tests compare
    // directly.
    OutlineImport() { fOptions.normalize = false; }

    // Keeps only the first line of the message, and returns at once so that the import goes on.
    int Alert(EngineAlert& alert) override {
        fAlerts.emplace_back(alert.fLines[0]);
        return 0;
    }

    OutlineImportResult Import(OutlineFormat format, const std::string& text) {
        // The mesh is emptied so that the ids and counts a test reads belong to this import alone.
        // The alerts are not cleared and add up over several imports.
        fMesh.Empty();
        const auto result = ImportOutlineFile(fMesh, format, fFolder.Write("art", text).c_str(), kDocHeight, fOptions);
        EXPECT_EQ(BrokenInvariant(fMesh), "") << text;
        return result;
    }

    QK_BaseImage Rendered(const std::string& svg) {
        const std::string png = fFolder.Path("out.png");
        // The picture file is overwritten by each call, so it is loaded before returning.
        EXPECT_EQ(RunProgram({"rsvg-convert", "-o", png, fFolder.Write("in.svg", svg)}).status, 0);
        QK_BaseImage image;
        EXPECT_EQ(QK_ImageIo::LoadImage(png.c_str(), &image), 0);
        return image;
    }

    const M_Style& Style(int shapeID) const { return fMesh.GetShape(shapeID)->fMyStyle; }

    TempDir fFolder;
    M_Mesh fMesh;
    OutlineImportOptions fOptions;
    std::vector<std::string> fAlerts;
    // Declared last, so that the list of alerts exists before the fixture is handed over as host,
    // and is still there when that ends.
    ScopedEngineHost fHost{*this};
};

TEST_F(OutlineImport, SvgLooksAsAnotherRendererDrawsIt) {
    ASSERT_EQ(Import(OutlineFormat::SVG, kDrawing), OutlineImportResult::Imported);
    const QK_BaseImage expected = Rendered(kDrawing);
    const QK_BaseImage actual = Rendered(AsSvg(fMesh));
    ASSERT_EQ(actual.Width(), 400);
    int differing = 0;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            // The bytes are subtracted as ints, so the difference may be negative. A pixel differs
            // when any of its four channels is off by 40 or more.
            const auto isClose = [](uint8_t a, uint8_t b) { return std::abs(a - b) < 40; };
            differing +=
                !std::equal(actual.PixelPtr(x, y), actual.PixelPtr(x, y) + 4, expected.PixelPtr(x, y), isClose);
        }
    }
    // 900 of the 160,000 pixels is little more than half a percent.
    EXPECT_LT(differing, 900) << "a mesh only approximates curves, but by no more than a pixel or two at some edges";
}

TEST_F(OutlineImport, SvgPathsMayOmitSeparatorsAndMoves) {
    // Each case gives the x of the points of the last curve. In the first, "7 7" precedes any
    // command and is skipped, "1.5.5" is 1.5 and .5, and "3e1" is 30. The second starts at the
    // origin for want of a move. In the third, "z" returns to (1, 0), from where "l5 5" starts a
    // new curve to x 6. In the fourth, a radius of 0 gives a straight line, and "000" is two flags
    // and an x.
    const std::pair<std::string, std::vector<float>> cases[] = {
        {"7 7M1.5.5 2-9,3e1 1E1", {1.5f, 2, 30}},
        {"L4 9 8 0", {0, 4, 8}},
        {"m1 0 2 9h2zl5 5", {1, 6}},
        {"M0 0A0 5 0 0 0 4 4a1 1 0 000 0", {0, 4}},
        // A number out of range ends the command's arguments until the next letter. A million digits were read again
        // after each of them, which kept the import busy for an hour.
        {"M1 0L2 0 1e50 5 5L7 0", {1, 2, 7}},
        {"M1 0L2 0 " + std::string(1'000'000, '9') + ".5e9-3 5 5L7 0", {1, 2, 7}},
    };
    for (const auto& [data, lastCurve] : cases) {
        // Cut to 40 characters, so that a failure does not print a million digits.
        const std::string shown = data.substr(0, 40);
        Import(OutlineFormat::SVG, "<svg><path stroke='red' d='" + data + "'/></svg>");
        EXPECT_EQ(Xs(*Last(fMesh.Curves())), lastCurve) << shown;
        EXPECT_EQ(fMesh.GetNumShapes(), 1) << shown;
    }
}

TEST_F(OutlineImport, ArtIsCentredAndScaledEvenWithoutExtent) {
    const rgb_color red = {255, 0, 0, 255};
    fOptions.normalize = true;
    fOptions.fillColor = &red;
    Import(OutlineFormat::SVG, R"(<svg><rect x="7" width="100" height="50" stroke="red" stroke-width="5"/></svg>)");
    // The longer side becomes 2 units, so the scale is 2 / 100. The corner (107, 50) lies (50, 25)
    // from the centre, which gives (1, -0.5) with y turned upwards.
    EXPECT_THAT(fMesh.GetPoint(2)->fAnimPos.GetValue(0), IsAt(1, -0.5f));
    EXPECT_FLOAT_EQ(Style(0).fLineWidth, 0.05f) << "a 20th of the width, as in the file: the frame is 2 units high";
    EXPECT_EQ(Style(0).fFillCol.value, red);

    // Both ends lie on one point, so there is no extent to divide by. The point goes to the centre
    // and the stroke keeps its unscaled width.
    Import(OutlineFormat::SVG, R"(<svg><line x1="3" x2="3" stroke="red" stroke-width="4"/></svg>)");
    EXPECT_THAT(fMesh.GetPoint(1)->fPos, IsAt(0, 0));
    EXPECT_FLOAT_EQ(Style(0).fLineWidth, 4.0f / kDocHeight);

    // The "s" suffix makes the literal a std::string; without it two pointers would be added.
    Import(OutlineFormat::Illustrator, kIllustratorHeader + "%%BoundingBox: 0 5 100 5\n2 w 0 0 m 10 0 l S\n"s);
    EXPECT_FLOAT_EQ(Style(0).fLineWidth, 2.0f / kDocHeight) << "a flat box scales by 1";
    EXPECT_TRUE(fMesh.GetPoint(1)->fPos.IsFinite());

    // A rectangle without a height draws nothing, which is told apart from a file that cannot be
    // opened.
    EXPECT_EQ(Import(OutlineFormat::SVG, "<svg><rect width='5'/></svg>"), OutlineImportResult::NoArt);
    EXPECT_EQ(ImportOutlineFile(fMesh, OutlineFormat::SVG, fFolder.Path("none").c_str(), kDocHeight, fOptions),
              OutlineImportResult::NotOpened);
}

TEST_F(OutlineImport, IllustratorPathsArePaintedInTheirColours) {
    Import(OutlineFormat::Illustrator, kArtwork);
    ASSERT_EQ(fMesh.GetNumShapes(), 4);
    EXPECT_THAT(Xs(*fMesh.GetCurve(0)), ElementsAre(0, 100, 100, 0));
    EXPECT_TRUE(fMesh.GetShape(0)->fHasFill && fMesh.GetShape(0)->fHasOutline);
    EXPECT_EQ(Style(0).fFillCol.value, (rgb_color{0, 0, 0, 255}));
    EXPECT_EQ(Style(0).fLineCol.value, (rgb_color{0, 127, 127, 255}));
    EXPECT_FLOAT_EQ(Style(0).fLineWidth, 3.0f / 200);

    // Curves are numbered across the whole mesh: shape 0 has curve 0, this compound shape has 1
    // and 2, the next has 3 and the last has 4 and 5.
    EXPECT_EQ(EdgeList(*fMesh.GetShape(1)), "1.0 1.1 1.2 2.0 2.1 2.2");
    EXPECT_EQ(Style(1).fFillCol.value.g, 127);

    EXPECT_FALSE(fMesh.GetShape(2)->fHasFill || fMesh.GetCurve(3)->fClosed);
    // An arch and a conic, each with the points between its ends that the curve needs to follow it.
    const std::vector<float> arch = Xs(*fMesh.GetCurve(3));
    ASSERT_GT(arch.size(), 4u);
    EXPECT_TRUE(std::ranges::is_sorted(arch)) << "the arch and the conic run left to right";
    EXPECT_EQ(arch.front(), 50);
    EXPECT_EQ(arch.back(), 90);
    EXPECT_EQ(Style(2).fLineCol.value, (rgb_color{0, 255, 0, 255}));

    EXPECT_EQ(fMesh.GetShape(3)->GetNumEdges(), 6);
    EXPECT_THAT(Xs(*fMesh.GetCurve(4)), ElementsAre(10, 20, 20));
    EXPECT_THAT(Xs(*fMesh.GetCurve(5)), ElementsAre(15, 20, 20));
    EXPECT_EQ(Style(3).fFillCol.value.r, 255);
    EXPECT_THAT(fAlerts, ElementsAre());
}

TEST_F(OutlineImport, IllustratorDropsPathsClosedOnTwoPoints) {
    // "f" and "s" both close their path, and one closed on two points encloses nothing. Only the
    // middle path, stroked open by "S", remains.
    Import(OutlineFormat::Illustrator, kIllustratorHeader + "0 0 m 10 0 l f\n5 5 m 20 5 l S\n30 0 m 40 0 l s\n"s);
    EXPECT_EQ(fMesh.GetNumCurves(), 1);
    EXPECT_EQ(fMesh.GetNumPoints(), 2);
    ASSERT_EQ(fMesh.GetNumShapes(), 1);
    EXPECT_FALSE(fMesh.GetCurve(0)->fClosed);
}

TEST_F(OutlineImport, IllustratorStopsAtPdfAndAtTooManyPoints) {
    EXPECT_EQ(Import(OutlineFormat::Illustrator, std::string("%PDF-1.4\n") + kArtwork), OutlineImportResult::NoArt);
    std::string many = kIllustratorHeader;
    // 3500 paths of three points make 10,500, which is past the limit of about 10,000. What was
    // read up to there is kept, and the import still succeeds.
    for (int i = 0; i < 3500; ++i)
        many += "0 0 m 1 0 l 1 1 l n\n";
    EXPECT_EQ(Import(OutlineFormat::Illustrator, many), OutlineImportResult::Imported);
    EXPECT_NEAR(fMesh.GetNumPoints(), 10000, 3);
    // Both imports of this test add to the list, and the second warns once although many paths
    // follow the limit.
    EXPECT_THAT(fAlerts,
                ElementsAre("This file can't be imported.", "There are too many curves and points in this file."));
}

// Each cubic of these wanders across the drawing and takes many points. Both readers stop at the most points that an
// import takes, whatever the caller allows, where a file of a few megabytes took half a minute and gigabytes.
TEST_F(OutlineImport, HostileCubicsStopAtTheMostPointsOfAnImport) {
    constexpr int kCubics = 60000;
    std::ostringstream svg;
    std::ostringstream illustrator;
    svg << "<svg width='500' height='500'><path d='M0 0";
    illustrator << kIllustratorHeader << "0 0 m\n";
    for (int i = 0; i < kCubics; ++i) {
        // The remainders keep every coordinate below 500, and both formats get the same numbers.
        const int numbers[] = {i % 500, i * 7 % 500, i * 13 % 500, i * 3 % 500, i * 11 % 500, i * 17 % 500};
        svg << " C";
        for (const int number : numbers) {
            svg << ' ' << number;
            illustrator << number << ' ';
        }
        illustrator << "c\n";
    }
    svg << "'/></svg>";
    illustrator << "f\n";
    // Lifts the lower limit of the test above, so that only kMostImportedPoints can stop the
    // reading.
    fOptions.noPointLimit = true;
    for (const auto& [format, text] :
         {std::pair(OutlineFormat::SVG, svg.str()), std::pair(OutlineFormat::Illustrator, illustrator.str())}) {
        // Import() is not used here, so the mesh is emptied by hand, and the alerts are cleared so
        // that each format must raise its own.
        fAlerts.clear();
        fMesh.Empty();
        // Not Import(), whose checks of the mesh would take minutes over so many points.
        const std::string path = fFolder.Write("hostile", text);
        EXPECT_EQ(ImportOutlineFile(fMesh, format, path.c_str(), kDocHeight, fOptions), OutlineImportResult::Imported);
        // The whole file would take about 900,000; a curve cut short is simplified once read.
        EXPECT_GT(fMesh.GetNumPoints(), TextObj::kMostImportedPoints * 9 / 10);
        EXPECT_LT(fMesh.GetNumPoints(), TextObj::kMostImportedPoints + 100);
        EXPECT_THAT(fAlerts, ElementsAre("There are too many curves and points in this file."));
    }
}

TEST_F(OutlineImport, DamagedFilesGiveSoundMeshes) {
    std::mt19937 random(3);
    // Makes the scaling work on whatever extent the damaged numbers give.
    fOptions.normalize = true;
    // Stops at the first failure, so that the text printed is the one that caused it. The checks
    // are inside Import(), and its result is ignored because a damaged file may or may not still
    // hold art.
    for (int round = 0; round < 150 && !HasFailure(); ++round) {
        Import(OutlineFormat::SVG, Damaged(Damaged(kDrawing, random), random));
        Import(OutlineFormat::Illustrator, Damaged(Damaged(kArtwork, random), random));
    }
}

}  // namespace
