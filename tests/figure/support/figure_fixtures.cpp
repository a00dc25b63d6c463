/*
 * Builds figure scenes as JSON text by joining strings, so that tests can write them to a file,
 * cut them short or swap pieces first. The arm takes both of its boxes from Box, while the chain
 * makes one vertex grid and repeats it in each nested part. Tests search the arm's text for exact
 * pieces, so its spacing and number format matter as much as its values.
 */
#include "tests/figure/support/figure_fixtures.h"

#include <fstream>

namespace {

/// The eight corners and six sides, turned outwards, of a box from x0 to x1 and -0.5 to 0.5 across.
std::string Box(float x0, float x1, int material) {
    // The bits of a corner's index choose its place: bit 0 the x end, bit 1 the sign of y, bit 2
    // the sign of z. Corner 1 is (x1, -0.5, -0.5) and corner 7 is (x1, 0.5, 0.5).
    std::string vertices;
    for (int corner = 0; corner < 8; ++corner) {
        vertices += (corner ? ", " : "") + std::to_string(corner & 1 ? x1 : x0) + ", " + (corner & 2 ? "0.5" : "-0.5") +
                    ", " + (corner & 4 ? "0.5" : "-0.5");
    }
    // Corners run counterclockwise as seen from outside: 4, 5, 7, 6 goes round the side at z =
    // 0.5.
    constexpr const char* kSides[] = {"4, 5, 7, 6", "0, 2, 3, 1", "1, 3, 7, 5",
                                      "0, 4, 6, 2", "2, 6, 7, 3", "0, 1, 5, 4"};
    std::string polygons;
    for (const char* side : kSides) {
        polygons += std::string(polygons.empty() ? "" : ", ") + "{\"material\": " + std::to_string(material) +
                    ", \"corners\": [" + side + "]}";
    }
    return "\"vertices\": [" + vertices + "], \"polygons\": [" + polygons + "]";
}

}  // namespace

std::string ArmFigureText() {
    return R"({"format": "zl3", "version": 1, "frames_per_second": 24, "frames": 24,
  "figures": [{"name": "Arm",
    "materials": [{"name": "Red", "color": [1, 0, 0], "edge_color": [0, 0, 0]},
                  {"name": "Blue", "color": [0, 0, 1], "edge_color": [0, 0, 0], "transparency": 0.25}],
    "root": {"name": "base", "label": "Base", )" +
           Box(0, 1, 0) + R"(,
      "children": [{"name": "tip", "label": "Tip", "pivot": [1, 0, 0], )" +
           Box(1, 2, 1) + R"(,
        "parameters": [
          {"name": "Bend", "effect": "z_rotate", "min": -180, "max": 180,
           "keys": [{"frame": 0, "value": 0, "interpolation": "linear"}, {"frame": 12, "value": 90}]},
          {"name": "Hidden", "effect": "x_rotate", "hidden": true},
          {"name": "Twist", "effect": "x_rotate", "value": 0}]}]}}]}
)";
}

// `side` must be at least 2, because coordinates are divided by side - 1.
std::string ChainFigureText(int parts, int side) {
    std::string grid = "\"vertices\": [";
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            grid += (x || y ? ", " : "") + std::to_string(float(x) / float(side - 1)) + ", " +
                    std::to_string(float(y) / float(side - 1)) + ", 0";
    }
    grid += "], \"polygons\": [";
    for (int y = 0; y + 1 < side; ++y) {
        for (int x = 0; x + 1 < side; ++x) {
            // Vertices were written row by row, so the one above `corner` is `side` further on.
            // With a side of 3, the quad at x = 1, y = 0 has the corners 1, 2, 5, 4.
            const int corner = y * side + x;
            grid += std::string(x || y ? ", " : "") + "{\"corners\": [" + std::to_string(corner) + ", " +
                    std::to_string(corner + 1) + ", " + std::to_string(corner + side + 1) + ", " +
                    std::to_string(corner + side) + "]}";
        }
    }
    grid += "]";
    const std::string bend = R"("parameters": [{"name": "Bend", "effect": "z_rotate",
        "keys": [{"frame": 0, "value": 0}, {"frame": 20, "value": 30}]}])";
    std::string text = R"({"format": "zl3", "version": 1, "frames_per_second": 24, "frames": 24,
        "figures": [{"name": "Chain", "root": )";
    // Each part leaves its list of children open for the next one to go into; the second loop
    // closes them all, and the last part's list stays empty.
    for (int i = 0; i < parts; ++i)
        text += "{\"name\": \"p" + std::to_string(i) + "\", \"pivot\": [0, " + std::to_string(i) + ", 0], " + bend +
                ", " + grid + ", \"children\": [";
    for (int i = 0; i < parts; ++i)
        text += "]}";
    return text + "}]}";
}

std::string MakeFigureFolder(const std::string& folder) {
    // The temporary stream closes at the end of this statement, so the marker is written out
    // before the folder is returned.
    std::ofstream(folder + "/figures.json") << "{\"format\": \"zl3-folder\", \"version\": 1}\n";
    return folder;
}
