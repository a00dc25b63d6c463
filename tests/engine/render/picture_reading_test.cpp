// Pictures of the kinds other programs write, drawn by the render tool as the outside program reads them.

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "tests/support/project_paths.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using testing::HasSubstr;

/// The frame of a picture drawn alone at `size`, as the tool writes it.
ProgramResult DrawPicture(const std::string& picture, const std::string& frame, const std::string& size) {
    return RunProgram({"sh", "-c", "\"$0\" \"$1\" \"$2\" --size \"$3\" 2>&1", BuildPath("tools/render_document"),
                       picture, frame, size});
}

/// The largest difference, out of 255, between two pictures laid over the same grey, so that colours where they are
/// clear do not count and those where they are half clear count by how much they show.
std::string LargestDifferenceOverGrey(const std::string& one, const std::string& other) {
    return RunProgram({"convert",    "(",
                       one,          "-colorspace",
                       "sRGB",       "-background",
                       "gray50",     "-flatten",
                       ")",          "(",
                       other,        "-colorspace",
                       "sRGB",       "-background",
                       "gray50",     "-flatten",
                       ")",          "-compose",
                       "difference", "-composite",
                       "-format",    "%[fx:round(255*maxima)]",
                       "info:"})
        .output;
}

}  // namespace

// The image library dropped the alpha of a CMYK file at 8 bits and did not read one of 16 at all; it mixed up the
// samples of grey with alpha stored in tiles, and showed red, green and blue stored multiplied by their alpha darkened
// by it once more.
TEST(PictureReading, ATiffPictureWithAlphaIsDrawnAsTheOutsideProgramReadsIt) {
    const TempDir folder;
    // Red over blue, from clear at the left through half clear to opaque at the right.
    const std::string plain = folder.Path("plain.png");
    ASSERT_EQ(RunProgram({"convert",     "-size",      "48x24", "xc:red",
                          "-fill",       "blue",       "-draw", "rectangle 0,12 47,23",
                          "(",           "-size",      "48x24", "xc:black",
                          "-fill",       "gray50",     "-draw", "rectangle 16,0 31,23",
                          "-fill",       "white",      "-draw", "rectangle 32,0 47,23",
                          ")",           "-alpha",     "off",   "-compose",
                          "CopyOpacity", "-composite", plain})
                  .status,
              0);
    const std::vector<std::vector<std::string>> kinds = {
        {"-colorspace", "cmyk", "-depth", "8"},
        {"-colorspace", "cmyk", "-depth", "16", "-compress", "lzw"},
        {"-colorspace", "cmyk", "-depth", "8", "-define", "tiff:tile-geometry=16x16"},
        {"-colorspace", "cmyk", "-depth", "16", "-define", "tiff:tile-geometry=16x16"},
        {"-colorspace", "gray", "-depth", "8", "-define", "tiff:tile-geometry=16x16"},
        {"-colorspace", "gray", "-depth", "16", "-compress", "zip", "-define", "tiff:tile-geometry=16x16"},
        {"-colorspace", "gray", "-depth", "8", "-define", "tiff:alpha=associated", "-define",
         "tiff:tile-geometry=16x16"},
        {"-depth", "8", "-define", "tiff:alpha=associated"},
        {"-depth", "16", "-define", "tiff:alpha=associated", "-define", "tiff:tile-geometry=16x16"},
    };
    const std::string picture = folder.Path("picture.tif");
    const std::string frame = folder.Path("frame.png");
    for (const std::vector<std::string>& kind : kinds) {
        SCOPED_TRACE(testing::PrintToString(kind));
        std::vector<std::string> arguments = {"convert", plain};
        arguments.insert(arguments.end(), kind.begin(), kind.end());
        arguments.push_back(picture);
        ASSERT_EQ(RunProgram(arguments).status, 0);
        const ProgramResult drawn = DrawPicture(picture, frame, "48x24");
        EXPECT_EQ(drawn.status, 0) << drawn.output;
        if (drawn.status != 0)
            continue;
        EXPECT_EQ(LargestDifferenceOverGrey(frame, picture), "0");
    }
}
