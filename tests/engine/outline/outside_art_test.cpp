// Vector art from other programs, drawn by the document renderer and set beside their own renderings.

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gfx/image/qk_base_image.h"
#include "media/image/qk_image_io.h"
#include "tests/support/project_paths.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using testing::AllOf;
using testing::HasSubstr;

class OutsideArt : public testing::Test {
protected:
    OutsideArt() { QK_ImageIo::InitImageLoader(); }

    /// Through render_document at the given size; empty when it fails.
    QK_BaseImage Ours(const std::string& file, const std::string& size) {
        const std::string png = fFolder.Path("ours.png");
        return RunProgram({BuildPath("tools/render_document"), file, png, "--size", size}).status == 0 ? Loaded(png)
                                                                                                       : QK_BaseImage();
    }

    QK_BaseImage Theirs(const std::string& file, int width, int height) {
        const std::string png = fFolder.Path("theirs.png");
        EXPECT_EQ(
            RunProgram({"rsvg-convert", "-w", std::to_string(width), "-h", std::to_string(height), "-o", png, file})
                .status,
            0);
        return Loaded(png);
    }

    /// Standard error and the exit status of render_document.
    ProgramResult Refusal(const std::string& file) {
        return RunProgram({"sh", "-c", "\"$0\" \"$1\" - 2>&1 >/dev/null", BuildPath("tools/render_document"), file});
    }

    static QK_BaseImage Loaded(const std::string& path) {
        QK_BaseImage image;
        if (QK_ImageIo::LoadImage(path.c_str(), &image) != 0)
            image.Free();
        return image;
    }

    /// The length of the run of dark, opaque pixels that starts at the first dark one from (x, y) in the direction
    /// given.
    static int DarkRun(const QK_BaseImage& image, int x, int y, int dx, int dy) {
        const auto isDark = [&] { return image.Row32(y)[x].a > 128 && image.Row32(y)[x].g < 128; };
        while (x >= 0 && y >= 0 && x < image.Width() && y < image.Height() && !isDark())
            x += dx, y += dy;
        int run = 0;
        for (; x >= 0 && y >= 0 && x < image.Width() && y < image.Height() && isDark(); x += dx, y += dy)
            ++run;
        return run;
    }

    static double Psnr(const QK_BaseImage& a, const QK_BaseImage& b) {
        if (!a.IsValid() || a.Width() != b.Width() || a.Height() != b.Height())
            return 0;
        double squares = 0;
        for (int y = 0; y < a.Height(); ++y) {
            for (int x = 0; x < a.Width(); ++x) {
                const Pixel32 p = a.Row32(y)[x];
                const Pixel32 q = b.Row32(y)[x];
                for (const int d : {p.r - q.r, p.g - q.g, p.b - q.b})
                    squares += double(d) * d;
            }
        }
        const double mean = squares / (3.0 * a.Width() * a.Height());
        return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
    }

    static int DifferingPixels(const QK_BaseImage& a, const QK_BaseImage& b) {
        if (!a.IsValid() || !b.IsValid() || a.Width() != b.Width() || a.Height() != b.Height())
            return -1;
        int differing = 0;
        for (int y = 0; y < a.Height(); ++y) {
            for (int x = 0; x < a.Width(); ++x)
                differing += a.Row32(y)[x] == b.Row32(y)[x] ? 0 : 1;
        }
        return differing;
    }

    /// The lines of the document that render_document saves of a file, without those that name it and its time.
    std::vector<std::string> SavedDocument(const std::string& file, const std::string& name) {
        const std::string saved = fFolder.Path(name);
        EXPECT_EQ(RunProgram({BuildPath("tools/render_document"), file, saved}).status, 0) << file;
        std::istringstream text(ReadWholeFile(saved));
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);) {
            if (!line.starts_with("###"))
                lines.push_back(line);
        }
        return lines;
    }

    /// The number and text of the first line in which two documents differ, empty when they do not.
    static std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
        const auto [left, right] = std::ranges::mismatch(a, b);
        if (left == a.end() && right == b.end())
            return {};
        const auto shown = [](const auto& at, const auto& end) { return at == end ? "(the end)" : *at; };
        return "line " + std::to_string(left - a.begin() + 1) + ": " + shown(left, a.end()) + " | " +
               shown(right, b.end());
    }

    TempDir fFolder;
};

// librsvg strokes in the file's units, so a scale widens the stroke with the shape, and a stretch widens the edges
// that run across it.
TEST_F(OutsideArt, StrokesAreAsWideAsTheirTransformMakesThem) {
    const std::string file =
        fFolder.Write("strokes.svg", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="300">
<rect width="300" height="300" fill="white"/>
<g transform="scale(3)"><circle cx="30" cy="30" r="20" fill="none" stroke="black" stroke-width="4"/></g>
<g transform="translate(180 40) scale(2,1)"><rect width="40" height="200" fill="none" stroke="black" stroke-width="8"/></g>
</svg>)svg");
    const QK_BaseImage ours = Ours(file, "300x300");
    const QK_BaseImage theirs = Theirs(file, 300, 300);
    ASSERT_TRUE(ours.IsValid());
    struct Probe {
        const char* what;
        int x, y, dx, dy;
        int width;
    };
    const Probe probes[] = {
        {"the circle's left edge", 0, 90, 1, 0, 12},
        {"the circle's top", 90, 0, 0, 1, 12},
        {"the rectangle's left edge", 150, 140, 1, 0, 16},
        {"the rectangle's top edge", 220, 0, 0, 1, 8},
    };
    for (const Probe& probe : probes) {
        EXPECT_NEAR(DarkRun(theirs, probe.x, probe.y, probe.dx, probe.dy), probe.width, 1) << probe.what;
        EXPECT_NEAR(DarkRun(ours, probe.x, probe.y, probe.dx, probe.dy), probe.width, 1) << probe.what;
    }
}

// Reading a document works out from its curves which edges lead nowhere, and a fill leaves those out. Imported art
// must come out of its first save and reopening as it went in: drawn the same, and saved the same again. The
// coordinates are whole multiples of a sixteenth of the frame, which the document's text keeps exactly; the view
// box makes the frame that side.
TEST_F(OutsideArt, ImportedArtIsTheSameOnceSavedAndReopened) {
    const std::pair<const char*, const char*> kArt[] = {
        {"open.svg", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200" viewBox="20 20 160 160">
<path d="M 20 20 L 180 40 L 100 180" fill="none" stroke="#0000ff" stroke-width="10"/>
<line x1="20" y1="180" x2="180" y2="100" stroke="#ff0000" stroke-width="10"/>
<rect x="60" y="60" width="80" height="60" fill="#00ff00" stroke="#000000" stroke-width="5"/>
</svg>)svg"},
        // A compound path whose open, stroked part joins the shape of its filled part.
        {"compound.ai",
         "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n%%BoundingBox: 0 0 200 200\n"
         "*u\n4 w\n20 180 m 180 180 l 100 110 l S\n20 20 m 180 20 l 100 100 l f\n*U\n"},
    };
    for (const auto& [name, text] : kArt) {
        const std::string file = fFolder.Write(name, text);
        const QK_BaseImage imported = Ours(file, "200x200");
        const std::vector<std::string> saved = SavedDocument(file, "saved.plix");
        EXPECT_EQ(DifferingPixels(imported, Ours(fFolder.Path("saved.plix"), "200x200")), 0) << name;
        EXPECT_EQ(FirstDifference(saved, SavedDocument(fFolder.Path("saved.plix"), "again.plix")), "") << name;
    }
}

// A drawing's size and view box place it; a stroke that reaches past its background must not shrink it.
TEST_F(OutsideArt, ADrawingFillsTheFrameThatItsSizeAndViewBoxGive) {
    std::mt19937 random(34);
    const auto uniform = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
    std::ostringstream scene;
    scene << R"(<svg xmlns="http://www.w3.org/2000/svg" width="960" height="540" viewBox="0 0 1920 1080">)"
          << R"(<rect width="1920" height="1080" fill="#d8e0f0"/>)";
    for (int shape = 0; shape < 500; ++shape) {
        scene << "<rect x='" << uniform(0, 1800) << "' y='" << uniform(0, 1000) << "' width='" << uniform(20, 200)
              << "' height='" << uniform(20, 120) << "' fill='rgb(" << uniform(0, 255) << ',' << uniform(0, 255) << ','
              << uniform(0, 255) << ")' stroke='#202020' stroke-width='" << uniform(2, 6) << "'/>";
    }
    const std::string file = fFolder.Write("scene.svg", scene.str() + "</svg>");
    const QK_BaseImage ours = Ours(file, "960x540");
    const QK_BaseImage theirs = Theirs(file, 960, 540);
    ASSERT_TRUE(ours.IsValid());
    EXPECT_GT(Psnr(ours, theirs), 28);
    for (const int x : {0, 959})
        EXPECT_EQ(ours.Row32(270)[x], theirs.Row32(270)[x]) << "column " << x << " holds the background";

    // A view box of another shape than the size is centred in it, as "xMidYMid meet" says.
    const std::string wide =
        fFolder.Write("wide.svg", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200"
viewBox="0 0 100 50"><rect width="100" height="50" fill="black" stroke="red" stroke-width="6"/></svg>)svg");
    const QK_BaseImage wideOurs = Ours(wide, "200x200");
    const QK_BaseImage wideTheirs = Theirs(wide, 200, 200);
    ASSERT_TRUE(wideOurs.IsValid());
    EXPECT_EQ(DarkRun(wideOurs, 100, 0, 0, 1), DarkRun(wideTheirs, 100, 0, 0, 1));
    EXPECT_GT(Psnr(wideOurs, wideTheirs), 20) << "the edges of the stroke differ by a pixel";
}

// An "svg" element inside the drawing moves what it holds to its x and y and fits its view box into its width and
// height, by its aspect ratio, its lengths in percentages of the viewport around it: what it held was drawn at the
// origin, in its own units. Nothing reaches past a viewport here, which librsvg would clip and the import does not.
TEST_F(OutsideArt, AnSvgInsideTheDrawingPlacesAndScalesWhatItHolds) {
    const std::pair<const char*, const char*> kCases[] = {
        {"", R"svg(<svg x="100" y="50" width="80" height="40" viewBox="0 0 10 10"><rect width="10" height="10"
fill="#ff0000"/><circle cx="5" cy="5" r="3" fill="#0000ff"/></svg>)svg"},
        {"", R"svg(<svg x="20" y="30" width="160" height="40" viewBox="-5 -5 10 10" preserveAspectRatio="none"><rect
x="-5" y="-5" width="10" height="10" fill="#00a000"/><rect x="-2" y="-2" width="4" height="4"
fill="#ff0000"/></svg>)svg"},
        {"",
         R"svg(<svg x="10" y="10" width="180" height="60" viewBox="0 0 20 20" preserveAspectRatio="xMinYMin meet"><rect
width="20" height="20" fill="#ff0000"/></svg><svg x="10" y="100" width="180" height="60" viewBox="0 0 20 20"
preserveAspectRatio="xMaxYMax"><rect width="20" height="20" fill="#0000ff"/></svg>)svg"},
        {R"svg( viewBox="0 0 400 400")svg",
         R"svg(<svg x="25%" y="10%" width="50%" height="25%" viewBox="0 0 4 2"><rect width="4"
height="2" fill="#ff8000"/></svg>)svg"},
        {"", R"svg(<svg x="60" y="70"><rect width="50" height="30" fill="#800080"/></svg>)svg"},
        // A viewport may start left of or above the one around it, by a length or a percentage.
        {"", R"svg(<svg x="-20" y="-30" width="150" height="150"><rect x="40" y="50" width="50" height="30"
fill="#800080"/></svg><svg x="-10%" y="20" width="100" height="100"><rect x="60" y="40" width="40" height="40"
fill="#008000"/></svg>)svg"},
        // Percentages are of the root's view box, not of the wider part that its viewport shows.
        {R"svg( viewBox="0 0 100 200")svg", R"svg(<svg x="10%" width="50%" height="25%" viewBox="0 0 10 10"
preserveAspectRatio="none"><rect width="10" height="10" fill="#ff0000"/></svg>)svg"},
        // The lengths of shapes are percentages of the viewport they are drawn in, as a background of 100 % is.
        {R"svg( viewBox="0 0 400 400")svg", R"svg(<rect width="100%" height="50%" fill="#ff0000"/><circle cx="50%"
cy="75%" r="10%" fill="#0000ff"/><rect x="5%" y="55%" width="20%" height="30%" rx="5%" fill="#00a000"/><line x1="75%"
y1="55%" x2="95%" y2="95%" stroke="#000000" stroke-width="8"/><svg x="10%" y="10%" width="40%" height="20%"
viewBox="0 0 50 10" preserveAspectRatio="none"><rect x="50%" width="50%" height="100%" fill="#ffff00"/></svg>)svg"},
        // A negative width is as if none were given; one of no size, or a view box of none, shows nothing.
        {"", R"svg(<svg x="50" y="50" width="-40" height="40" viewBox="0 0 10 10"><rect width="10" height="10"
fill="#ff0000"/></svg><svg x="10" y="10" width="0" height="40"><rect width="10" height="10" fill="#ff0000"/></svg><svg
x="10" y="100" width="40" height="40" viewBox="0 0 0 10"><rect width="10" height="10" fill="#ff0000"/></svg><svg
x="100" y="100" width="40" height="40" viewBox="0 0 10 -10"><rect width="10" height="10" fill="#ff0000"/></svg>)svg"},
        // Nor does what a hidden group holds, whatever its own display says.
        {"", R"svg(<g display="none"><rect width="50" height="50" display="inline" fill="#ff0000"/><svg
display="block"><rect x="60" width="50" height="50" fill="#ff0000"/></svg></g>)svg"},
        {"",
         R"svg(<g transform="translate(10 20) rotate(10)"><svg x="20" y="20" width="150" height="150"
viewBox="0 0 100 100"><rect x="5" y="5" width="90" height="90" fill="none" stroke="#000000" stroke-width="4"/><svg
x="50" y="50" width="40" height="40" viewBox="0 0 1 1"><rect width="1" height="1" fill="#ff0000"/></svg></svg></g><rect
x="150" y="170" width="20" height="20" fill="#0000ff"/>)svg"},
    };
    for (const auto& [rootViewBox, inner] : kCases) {
        const std::string file = fFolder.Write(
            "nested.svg", std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200")") +
                              rootViewBox + R"(><rect x="-500" y="-500" width="2000" height="2000" fill="#ffffff"/>)" +
                              inner + "</svg>");
        const QK_BaseImage ours = Ours(file, "200x200");
        ASSERT_TRUE(ours.IsValid()) << inner;
        EXPECT_GT(Psnr(ours, Theirs(file, 200, 200)), 35) << inner;
    }
}

// librsvg and cairo write every colour as percentages, "rgb(20%,40.000001%,80.000001%)": a drawing that went through
// them, as rsvg-convert -f svg writes it, is drawn in the colours of the original, not in the dark reds that the
// first number alone gave.
TEST_F(OutsideArt, ArtWrittenByLibrsvgKeepsItsColours) {
    std::mt19937 random(35);
    const auto uniform = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
    std::ostringstream scene;
    scene << R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300">)"
          << R"(<rect width="400" height="300" fill="#d8e0f0"/>)";
    for (int shape = 0; shape < 40; ++shape) {
        scene << "<circle cx='" << uniform(40, 360) << "' cy='" << uniform(40, 260) << "' r='" << uniform(10, 40)
              << "' fill='rgb(" << uniform(0, 255) << ',' << uniform(0, 255) << ',' << uniform(0, 255) << ")'/>";
    }
    const std::string original = fFolder.Write("original.svg", scene.str() + "</svg>");
    const std::string rewritten = fFolder.Path("rewritten.svg");
    ASSERT_EQ(RunProgram({"rsvg-convert", "-f", "svg", "-o", rewritten, original}).status, 0);
    ASSERT_THAT(ReadWholeFile(rewritten), HasSubstr("%,"));
    const QK_BaseImage ours = Ours(rewritten, "400x300");
    ASSERT_TRUE(ours.IsValid());
    EXPECT_GT(Psnr(ours, Theirs(original, 400, 300)), 28);
}

// A cubic of the file becomes as many smooth points as the curve through them needs to stay near it. One point in
// the middle made an S-shaped cubic, whose middle lies on its chord, a straight line; and dropping the points of a
// gently bending run flattened the hills of a landscape. Quadratics, arcs and round corners take the same road.
TEST_F(OutsideArt, CurvesAreFollowedAsTheirMakerDrawsThem) {
    const std::pair<const char*, const char*> kCurves[] = {
        {"an S", R"svg(<path d="M20 150 C 120 0 280 300 380 150" fill="none" stroke="#203040" stroke-width="4"/>
<path d="M20 350 C 120 200 280 500 380 350 L 380 400 L 20 400 Z" fill="#40a040"/>)svg"},
        {"hills", R"svg(<path d="M0 180 C 120 140, 240 150, 330 175 C 430 200, 540 150, 660 165 L 660 400 L 0 400 Z"
transform="scale(0.6 1)" fill="#66b553"/>)svg"},
        {"a loop",
         R"svg(<path d="M100 300 C 400 0, -200 0, 100 300" fill="none" stroke="#802020" stroke-width="3"/>)svg"},
        {"a cusp",
         R"svg(<path d="M40 350 C 360 40, 40 40, 360 350" fill="none" stroke="#000000" stroke-width="3"/>)svg"},
        {"nearly straight",
         R"svg(<path d="M10 200 C 60 190, 300 215, 390 200" fill="none" stroke="#a00" stroke-width="5"/>)svg"},
        {"quarter circles", R"svg(<path d="M350 200 C 350 282.84, 282.84 350, 200 350 C 117.16 350, 50 282.84, 50 200
C 50 117.16, 117.16 50, 200 50 C 282.84 50, 350 117.16, 350 200 Z" fill="#e0a030" stroke="#000" stroke-width="3"/>)svg"},
        // A line that leaves a curve smoothly, as a rounded corner written out by cairo, stays straight.
        {"lines beside curves", R"svg(<path d="M 60 100 L 300 100 C 330 100 340 120 340 150 L 340 360 L 60 360 Z"
fill="#c0a040"/>)svg"},
        // A control point on its end: the turn between the two cubics is a corner of a quarter turn.
        {"controls on their ends", R"svg(<path d="M 20 100 C 100 100, 200 100, 200 100 C 200 200, 300 300, 380 300"
fill="none" stroke="#000" stroke-width="5"/>)svg"},
        {"quadratics", R"svg(<path d="M 20 200 Q 70 20 120 200 170 380 220 200 T 380 200" fill="none" stroke="#070"
stroke-width="4"/>)svg"},
        {"arcs", R"svg(<path d="M 50 200 H 100 A 100 100 0 0 1 300 200 A 150 60 30 1 1 50 200 Z" fill="#36c"/>)svg"},
        {"round corners", R"svg(<rect x="40" y="40" width="320" height="140" rx="40" fill="#7c7"/>
<rect x="40" y="220" width="320" height="140" ry="60" fill="#c77"/>)svg"},
        {"a slant", R"svg(<g transform="matrix(1 0.3 -0.6 1.2 120 20)"><circle cx="100" cy="100" r="80" fill="#c33"/>
<path d="M 20 220 C 60 140 140 300 180 220" fill="none" stroke="#000" stroke-width="4"/></g>)svg"},
        // Slants given by their angles were left out.
        {"skews", R"svg(<g transform="translate(100 80) skewX(30) skewY(-20)"><rect width="150" height="100" rx="20"
fill="#3a3"/></g><g transform="translate(280 300) skewY(25) scale(2 0.5)"><circle r="50" fill="#048"/></g>)svg"},
    };
    for (const auto& [what, art] : kCurves) {
        const std::string file = fFolder.Write(
            "curve.svg", std::string(R"(<svg xmlns="http://www.w3.org/2000/svg")") + R"( width="400" height="400">)" +
                             R"(<rect width="400" height="400" fill="white"/>)" + art + "</svg>");
        const QK_BaseImage ours = Ours(file, "400x400");
        ASSERT_TRUE(ours.IsValid()) << what;
        EXPECT_GT(Psnr(ours, Theirs(file, 400, 400)), 36) << what;
    }
}

// Tracing programs write outlines of a point every fraction of a unit. The straight runs between them are simplified
// away as the path is read; that once took minutes, point by point, and a straight side of many points took as long
// again, each point measuring all those before it.
TEST_F(OutsideArt, APathOfManyPointsIsReadAtOnce) {
    constexpr int kPoints = 400000;
    const auto disc = [](double angle) { return std::pair(100 + 80 * std::cos(angle), 100 + 80 * std::sin(angle)); };
    const auto square = [](double angle) {
        const double along = std::fmod(angle / (2 * std::numbers::pi) * 4, 1) * 160;
        const std::pair<double, double> corners[] = {
            {20 + along, 20}, {180, 20 + along}, {180 - along, 180}, {20, 180 - along}};
        return corners[int(angle / (2 * std::numbers::pi) * 4) % 4];
    };
    for (const auto& shape : {std::function<std::pair<double, double>(double)>(disc), {square}}) {
        std::ostringstream art;
        art << R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200">)"
            << R"(<rect width="200" height="200" fill="white"/><path fill="#203040" d="M)";
        for (int point = 0; point < kPoints; ++point) {
            const auto [x, y] = shape(2 * std::numbers::pi * point / kPoints);
            art << x << ',' << y << ' ';
        }
        const std::string file = fFolder.Write("traced.svg", art.str() + "z\"/></svg>");
        const auto start = std::chrono::steady_clock::now();
        const QK_BaseImage ours = Ours(file, "200x200");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        ASSERT_TRUE(ours.IsValid());
        EXPECT_GT(Psnr(ours, Theirs(file, 200, 200)), 35);
    }
}

// A mark left far off, beyond the drawing's frame, once took the scale of the whole import, so that what the frame
// shows was squeezed below a float's precision and drawn as nothing.
TEST_F(OutsideArt, AMarkFarBeyondTheFrameLeavesWhatTheFrameShows) {
    for (const char* far : {"1e6", "1e9", "-1e9"}) {
        const std::string file = fFolder.Write(
            "far.svg", std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200">)") +
                           R"(<rect width="200" height="200" fill="white"/><circle cx="50" cy="50" r="20" fill="red"/>)"
                           R"(<rect x="120" y="120" width="3" height="3" fill="blue"/><rect x=")" +
                           far + R"(" y="10" width="5" height="5"/></svg>)");
        EXPECT_GT(Psnr(Ours(file, "200x200"), Theirs(file, 200, 200)), 35) << far;
    }
}

// Some programs write every element with the prefix that the root binds to the namespace of SVG; others mix
// prefixed elements among unprefixed ones, with the prefix bound at the root or further in. Elements of another
// namespace are not drawn.
TEST_F(OutsideArt, ADrawingWhoseElementsHaveAPrefixIsDrawn) {
    const char* kDrawings[] = {
        R"svg(<svg:svg xmlns:svg="http://www.w3.org/2000/svg" width="100" height="100">
<svg:rect width="100" height="100" fill="white"/><svg:g transform="translate(50 50)" fill="blue">
<svg:circle r="30"/><svg:path d="M-10 -10 h20 v20 h-20 z" fill="red"/></svg:g></svg:svg>)svg",
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:s="http://www.w3.org/2000/svg" width="100" height="100">
<rect width="100" height="100" fill="white"/><s:g transform="translate(50 50)" fill="blue"><circle r="30"/>
<s:path d="M-10 -10 h20 v20 h-20 z" fill="red"/></s:g></svg>)svg",
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:x="http://example.com/other" width="100" height="100">
<rect width="100" height="100" fill="white"/><x:rect width="50" height="50" fill="green"/>
<g xmlns:s="http://www.w3.org/2000/svg" transform="translate(50 50)" fill="blue"><s:circle r="30"/></g></svg>)svg",
    };
    for (const char* drawing : kDrawings) {
        const std::string file = fFolder.Write("prefixed.svg", drawing);
        const QK_BaseImage ours = Ours(file, "100x100");
        ASSERT_TRUE(ours.IsValid()) << drawing;
        EXPECT_GT(Psnr(ours, Theirs(file, 100, 100)), 25) << drawing;
    }
}

// XML may be written in UTF-16, either way round, after a byte order mark or without one, where its declaration
// shows the order.
TEST_F(OutsideArt, ADrawingInUtf16IsDrawn) {
    const std::string drawing = R"svg(<?xml version="1.0" encoding="UTF-16"?>
<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect width="100" height="100" fill="white"/>
<circle cx="50" cy="50" r="30" fill="blue"/><!-- )svg"
                                "\xc3\xa9\xf0\x9f\x8e\xa8"
                                R"svg( --></svg>)svg";
    const std::pair<const char*, const char*> kCases[] = {
        {"UTF-16LE", "\\377\\376"}, {"UTF-16BE", "\\376\\377"}, {"UTF-16LE", ""}, {"UTF-16BE", ""}};
    for (const auto& [order, bom] : kCases) {
        const std::string utf8 = fFolder.Write("utf8.svg", drawing);
        const std::string file = fFolder.Path("utf16.svg");
        ASSERT_EQ(RunProgram({"sh", "-c", "{ printf \"$1\"; iconv -f UTF-8 -t \"$2\" \"$3\"; } > \"$4\"", "sh", bom,
                              order, utf8, file})
                      .status,
                  0);
        const QK_BaseImage ours = Ours(file, "100x100");
        ASSERT_TRUE(ours.IsValid()) << order << " " << bom;
        EXPECT_GT(Psnr(ours, Theirs(file, 100, 100)), 25) << order << " " << bom;
    }
}

// Without a byte order mark or a declaration, UTF-16 is no XML that other readers take either; the refusal says so
// whole, where a name read with its zero bytes once ended the message inside its quotes.
TEST_F(OutsideArt, UnannouncedUtf16IsRefusedSayingWhy) {
    const std::string drawing = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">
<rect width="10" height="10"/></svg>)svg";
    for (const char* order : {"UTF-16LE", "UTF-16BE"}) {
        const std::string utf8 = fFolder.Write("utf8.svg", drawing);
        const std::string file = fFolder.Path("utf16.svg");
        ASSERT_EQ(RunProgram({"sh", "-c", "iconv -f UTF-8 -t \"$1\" \"$2\" > \"$3\"", "sh", order, utf8, file}).status,
                  0);
        EXPECT_NE(RunProgram({"rsvg-convert", "-o", fFolder.Path("theirs.png"), file}).status, 0) << order;
        const ProgramResult refused = Refusal(file);
        EXPECT_EQ(refused.status, 1) << order;
        EXPECT_THAT(refused.output, HasSubstr("is in UTF-16, which it must announce with a byte order mark or an XML "
                                              "declaration."))
            << order;
    }
    // A name quoted from the file in any refusal may hold zero bytes too.
    const std::string stray = fFolder.Write("stray.svg", std::string("<svg><g></g\0\n></svg>", 20));
    EXPECT_THAT(Refusal(stray).output, HasSubstr("closes \"g?\" where \"g\" is open."));
    const std::string eps = fFolder.Write("utf16.eps", std::string("%\0!\0P\0S\0\n\0"
                                                                   "0\0 \0g\0\n\0",
                                                                   16));
    EXPECT_THAT(Refusal(eps).output, AllOf(HasSubstr("it uses \"?"), HasSubstr("and fill alone.")));
}

TEST_F(OutsideArt, ACutSvgIsRefusedAsItsMakerRefusesIt) {
    const std::string whole = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">
<g fill="red"><rect width="50" height="50"/><circle cx="70" cy="70" r="20"/></g>
<path d="M0 100 L100 0" stroke="blue"/>
</svg>
)svg";
    ASSERT_EQ(Refusal(fFolder.Write("whole.svg", whole)).status, 0);
    for (size_t length = 20; length + 2 < whole.size(); length += 23) {
        const std::string cut = fFolder.Write("cut.svg", whole.substr(0, length));
        EXPECT_NE(RunProgram({"rsvg-convert", "-o", fFolder.Path("cut.png"), cut}).status, 0) << length;
        const ProgramResult refused = Refusal(cut);
        EXPECT_EQ(refused.status, 1) << length;
        EXPECT_THAT(refused.output, HasSubstr("cut short")) << length;
    }
    const std::string crossed = fFolder.Write("crossed.svg", "<svg><g><rect width='5' height='5'/></svg></g>");
    const std::string verbatim = fFolder.Write(
        "verbatim.svg",
        "<svg><style><![CDATA[ a > b { fill: red } <g> ]]></style><!-- <g> --><rect width='5' height='5'/></svg>");
    EXPECT_EQ(Refusal(verbatim).status, 0) << "tags in comments and character data count for nothing";
    EXPECT_THAT(Refusal(crossed).output, HasSubstr("closes \"svg\" where \"g\" is open"));
}

// XML lets nothing but white space, after a byte order mark, come before its first tag. A picture given a drawing's
// name was taken for UTF-16 when a "<" of its bytes had a zero byte beside it, as the width of one 60 pixels wide
// has, and text before the drawing was passed over.
TEST_F(OutsideArt, AFileThatDoesNotBeginAsXmlIsRefusedAsItsMakerRefusesIt) {
    const std::string picture = fFolder.Path("picture.svg");
    ASSERT_EQ(RunProgram({"convert", "-size", "60x40", "xc:red", "png:" + picture}).status, 0);
    const std::string drawing =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="9" height="9"><rect width="5" height="5"/></svg>)";
    const std::string texted = fFolder.Write("texted.svg", "A drawing: " + drawing);
    for (const std::string& file : {picture, texted}) {
        EXPECT_NE(RunProgram({"rsvg-convert", "-o", fFolder.Path("theirs.png"), file}).status, 0) << file;
        const ProgramResult refused = Refusal(file);
        EXPECT_EQ(refused.status, 1) << file;
        EXPECT_THAT(refused.output, HasSubstr("is not an SVG drawing: it does not begin as XML does.")) << file;
    }
    const std::string marked = fFolder.Write("marked.svg", "\xEF\xBB\xBF\n  " + drawing);
    EXPECT_EQ(RunProgram({"rsvg-convert", "-o", fFolder.Path("theirs.png"), marked}).status, 0);
    EXPECT_EQ(Refusal(marked).status, 0) << "a byte order mark and white space may come first";
}

// cairo writes EPS with procedures of its own and a flipped page; other PostScript colours its paths in ways that
// the Illustrator reader does not follow. Both are refused, saying what is read.
TEST_F(OutsideArt, EpsOfOtherDialectsIsRefusedWithWhatIsRead) {
    const std::string fromCairo = fFolder.Path("cairo.eps");
    ASSERT_EQ(RunProgram({PythonWith("cairo"), "-c",
                          "import cairo, sys\n"
                          "s = cairo.PSSurface(sys.argv[1], 100, 80)\n"
                          "s.set_eps(True)\n"
                          "c = cairo.Context(s)\n"
                          "c.set_source_rgb(0.9, 0.1, 0.1)\n"
                          "c.rectangle(10, 10, 60, 30)\n"
                          "c.fill()\n"
                          "s.finish()\n",
                          fromCairo})
                  .status,
              0);
    const std::string postScript = fFolder.Write("lines.eps",
                                                 "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n"
                                                 "0.2 0.6 0.9 setrgbcolor\n10 10 moveto 90 10 lineto 50 90 lineto "
                                                 "closepath fill\nshowpage\n");
    for (const std::string& file : {fromCairo, postScript}) {
        const ProgramResult refused = Refusal(file);
        EXPECT_EQ(refused.status, 1) << file;
        EXPECT_THAT(refused.output, HasSubstr("Only Adobe Illustrator files of version 8 or earlier")) << file;
    }
    EXPECT_THAT(Refusal(fromCairo).output, HasSubstr("(from cairo"));

    // Plain PostScript paths in grey are read.
    const std::string grey = fFolder.Write("grey.eps",
                                           "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n"
                                           "0.5 setgray\n10 10 moveto 90 10 lineto 50 90 lineto closepath fill\n"
                                           "showpage\n");
    EXPECT_EQ(Refusal(grey).status, 0);
}

}  // namespace
