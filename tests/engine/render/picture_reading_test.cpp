// Pictures of the kinds other programs write, drawn by the render tool as the outside program reads them, and those
// the tool writes, as the outside program reads them.

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "tests/media/support/icc_profiles.h"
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

/// Draws each picture of `folder` at `size` and expects it as the outside program reads it.
void ExpectDrawnAsTheOutsideProgramReads(const TempDir& folder, std::initializer_list<const char*> pictures,
                                         const std::string& size) {
    const std::string frame = folder.Path("frame.png");
    for (const char* picture : pictures) {
        SCOPED_TRACE(picture);
        const ProgramResult drawn = DrawPicture(folder.Path(picture), frame, size);
        ASSERT_EQ(drawn.status, 0) << drawn.output;
        EXPECT_EQ(LargestDifferenceOverGrey(frame, folder.Path(picture)), "0");
    }
}

/// Writes flat 8 x 8 pictures: PNG files of grey (type 0) or red, green and blue (type 2) that state a gamma, perhaps
/// chromaticities, or carry a grey profile whose light is its sample, and a grey JPEG file with that profile.
constexpr const char* kStatedColours = R"(
import struct, sys, zlib
folder = sys.argv[1]
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
def fixed(*values):
    return b"".join(struct.pack(">I", round(v * 100000)) for v in values)
def tag(kind, data):
    return kind + b"\0" * 4 + data
white = b"".join(struct.pack(">i", round(v * 65536)) for v in (0.9642, 1.0, 0.8249))
name = b"Grey whose light is its sample\0"
description = struct.pack(">I", len(name)) + name + b"\0" * 8 + b"\0" * 70
tags = [(b"desc", tag(b"desc", description + b"\0" * (-len(description) % 4))), (b"wtpt", tag(b"XYZ ", white)),
        (b"kTRC", tag(b"curv", struct.pack(">IH", 1, 256) + b"\0\0"))]
offset = 128 + 4 + 12 * len(tags)
table, data = b"", b""
for signature, body in tags:
    table += signature + struct.pack(">II", offset + len(data), len(body))
    data += body
size = offset + len(data)
header = struct.pack(">I4sI4s4s4s12s4s", size, b"", 0x02100000, b"mntr", b"GRAY", b"XYZ ", b"", b"acsp")
header += b"\0" * (68 - len(header)) + white + b"\0" * 48
grey_profile = header + struct.pack(">I", len(tags)) + table + data
open(folder + "/grey.icc", "wb").write(grey_profile)
srgb = (0.3127, 0.329, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06)
wide = (0.3127, 0.329, 0.64, 0.33, 0.21, 0.71, 0.15, 0.06)
pictures = {
    "grey-linear": (0, b"\x80", chunk(b"gAMA", fixed(1.0))),
    "colour-linear": (2, b"\x80\x40\xc0", chunk(b"gAMA", fixed(1.0))),
    "colour-linear-wide": (2, b"\x40\xc0\x40", chunk(b"gAMA", fixed(1.0)) + chunk(b"cHRM", fixed(*wide))),
    "colour-dark-wide": (2, b"\x40\xc0\x40", chunk(b"gAMA", fixed(1 / 2.8)) + chunk(b"cHRM", fixed(*wide))),
    "grey-profile": (0, b"\x80", chunk(b"iCCP", b"grey\0\0" + zlib.compress(grey_profile))),
    "dark-srgb-gamma": (0, b"\x0a", chunk(b"gAMA", fixed(0.45455))),
    "dark-srgb-stated": (2, b"\x0a\x0a\x0a", chunk(b"gAMA", fixed(0.45455)) + chunk(b"cHRM", fixed(*srgb))),
    "video-frame": (2, b"\x80\x40\xc0", chunk(b"cHRM", fixed(*srgb)) + chunk(b"gAMA", fixed(0.50994))),
    "colour-primaries-only": (2, b"\x40\xc0\x40", chunk(b"cHRM", fixed(*wide))),
}
for name, (kind, pixel, extra) in pictures.items():
    rows = b"".join(b"\0" + pixel * 8 for _ in range(8))
    head = chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 8, kind, 0, 0, 0))
    body = chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
    open(folder + "/" + name + ".png", "wb").write(b"\x89PNG\r\n\x1a\n" + head + extra + body)
)";

/// The colour at the middle of a picture, as "R G B" from 0 to 255.
std::vector<int> MiddleColour(const std::string& picture, int x = 4, int y = 4) {
    const std::string at = "%[fx:round(255*p{" + std::to_string(x) + "," + std::to_string(y) + "}.";
    std::istringstream words(
        RunProgram({"convert", picture, "-format", at + "r)] " + at + "g)] " + at + "b)]", "info:"}).output);
    std::vector<int> colour(3, -1);
    words >> colour[0] >> colour[1] >> colour[2];
    return colour;
}

/// The colours and the coverage of a picture of 48 x 24, as ImageMagick's arguments.
using PictureArguments = std::vector<std::string>;
const PictureArguments kRedOverBlue = {"-size", "48x24", "xc:red", "-fill", "blue", "-draw", "rectangle 0,12 47,23"};
const PictureArguments kOrangeToSky = {"-size", "48x24", "gradient:#f80-#0cf"};  // Down the picture, through grey.
const PictureArguments kClearHalfOpaque = {"-size",
                                           "48x24",
                                           "xc:black",
                                           "-fill",
                                           "gray50",
                                           "-draw",
                                           "rectangle 16,0 31,23",
                                           "-fill",
                                           "white",
                                           "-draw",
                                           "rectangle 32,0 47,23"};
const PictureArguments kClearToOpaque = {"-size", "24x48", "gradient:black-white", "-rotate", "90"};

/// "plain.png" of those colours, as clear as the coverage says from the left to the right; empty where it could not be
/// written.
std::string WriteFadingPicture(const TempDir& folder, const PictureArguments& colours, const PictureArguments& cover) {
    std::vector<std::string> arguments = {"convert"};
    arguments.insert(arguments.end(), colours.begin(), colours.end());
    arguments.push_back("(");
    arguments.insert(arguments.end(), cover.begin(), cover.end());
    const std::string plain = folder.Path("plain.png");
    arguments.insert(arguments.end(), {")", "-alpha", "off", "-compose", "CopyOpacity", "-composite", plain});
    return RunProgram(arguments).status == 0 ? plain : std::string();
}

/// Writes `plain` again as `picture` through the outside program, with `options` before the name; whether it could.
bool WriteAgain(const std::string& plain, const std::vector<std::string>& options, const std::string& picture) {
    std::vector<std::string> arguments = {"convert", plain};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(picture);
    return RunProgram(arguments).status == 0;
}

int LargestDifference(const std::vector<int>& one, const std::vector<int>& other) {
    int largest = 0;
    for (size_t i = 0; i < one.size() && i < other.size(); ++i)
        largest = std::max(largest, std::abs(one[i] - other[i]));
    return largest;
}

}  // namespace

// A PNG file may say what gamma its samples were raised to, and where its primaries lie, in place of carrying a
// profile; a grey picture may carry a grey profile. These were drawn as if the file said nothing, where browsers take
// them: a grey of 128 stored as light showed as 128 in place of 188. So was a grey TIFF picture with a grey profile. A
// file that states sRGB's own gamma of 1/2.2, and perhaps its primaries, as the writers of sRGB pictures do and the
// outside program reads it, is drawn as it is, and so is a frame of video that states the gamma of its transfer, as
// the outside video tool writes them, and one that gives only primaries, which say too little.
TEST(PictureReading, APictureThatStatesItsGammaOrCarriesAGreyProfileIsDrawnAsABrowserShowsIt) {
    const TempDir folder;
    ASSERT_EQ(RunProgram({"python3", "-c", kStatedColours, folder.Path("")}).status, 0);
    for (const char* name : {"grey-profile.jpg", "grey-profile.tif", "grey-profile-16.tif"}) {
        std::vector<std::string> arguments = {"convert", "-size",    "8x8", "xc:gray50", "-colorspace",
                                              "gray",    "-quality", "100", "-profile",  folder.Path("grey.icc")};
        if (std::string(name).find("-16") != std::string::npos)
            arguments.insert(arguments.end(), {"-depth", "16"});
        arguments.push_back(folder.Path(name));
        ASSERT_EQ(RunProgram(arguments).status, 0);
    }
    struct Case {
        const char* file;
        bool asStored;  ///< Drawn as stored, where a browser may differ in the darkest colours.
        /// What the browser is shown in its place, where it reads no file of its kind; the file itself if null.
        const char* shown = nullptr;
    };
    const Case kCases[] = {
        {"grey-linear.png", false},
        {"colour-linear.png", false},
        {"colour-linear-wide.png", false},
        {"colour-dark-wide.png", false},
        {"grey-profile.png", false},
        {"grey-profile.jpg", false},
        {"grey-profile.tif", false, "grey-profile.png"},
        {"grey-profile-16.tif", false, "grey-profile.png"},
        {"dark-srgb-gamma.png", true},
        {"dark-srgb-stated.png", true},
        {"video-frame.png", true},
        {"colour-primaries-only.png", true},
    };
    // The browser shows them all in one page, each 10 times as large, one below the other.
    std::string page = "<html><body style='margin:0'>";
    for (const Case& picture : kCases) {
        page += std::string("<img src='") + (picture.shown ? picture.shown : picture.file) +
                "' style='display:block;width:80px;height:80px'>";
    }
    const std::string shot = folder.Path("shot.png");
    const TempDir profile;
    // Its own complaints, of a desktop that is not there, go with its output.
    const ProgramResult browser =
        RunProgram({"sh", "-c", "exec \"$0\" \"$@\" 2>&1", "chromium", "--headless", "--no-sandbox", "--disable-gpu",
                    "--user-data-dir=" + profile.Path(), "--force-color-profile=srgb", "--hide-scrollbars",
                    "--window-size=80," + std::to_string(80 * std::size(kCases)), "--screenshot=" + shot,
                    "file://" + folder.Write("page.html", page + "</body></html>")});
    ASSERT_TRUE(std::filesystem::exists(shot)) << browser.output;
    const std::string frame = folder.Path("frame.png");
    for (size_t i = 0; i < std::size(kCases); ++i) {
        SCOPED_TRACE(kCases[i].file);
        const ProgramResult drawn = DrawPicture(folder.Path(kCases[i].file), frame, "8x8");
        ASSERT_EQ(drawn.status, 0) << drawn.output;
        const std::vector<int> ours = MiddleColour(frame);
        const std::vector<int> stored = MiddleColour(folder.Path(kCases[i].shown ? kCases[i].shown : kCases[i].file));
        const std::vector<int> shown = MiddleColour(shot, 40, int(80 * i + 40));
        if (kCases[i].asStored) {
            EXPECT_EQ(ours, stored);
        } else {
            EXPECT_GT(LargestDifference(shown, stored), 20) << "the browser shows it as stored";
            EXPECT_LE(LargestDifference(ours, shown), 3)
                << testing::PrintToString(ours) << " against " << testing::PrintToString(shown);
        }
    }
}

// The image library dropped the alpha of a CMYK file at 8 bits and did not read one of 16 at all; it mixed up the
// samples of grey with alpha stored in tiles, and showed red, green and blue stored multiplied by their alpha darkened
// by it once more.
TEST(PictureReading, ATiffPictureWithAlphaIsDrawnAsTheOutsideProgramReadsIt) {
    const TempDir folder;
    const std::string plain = WriteFadingPicture(folder, kRedOverBlue, kClearHalfOpaque);
    ASSERT_FALSE(plain.empty());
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
        // Each sample in a plane of its own: FreeImage dropped the alpha of tiles and drew those multiplied by it
        // darkened.
        {"-interlace", "plane", "-depth", "8", "-define", "tiff:tile-geometry=16x16"},
        {"-interlace", "plane", "-depth", "16", "-compress", "zip", "-define", "tiff:tile-geometry=32x16"},
        {"-interlace", "plane", "-depth", "8", "-define", "tiff:alpha=associated", "-define", "tiff:rows-per-strip=5"},
        {"-interlace", "plane", "-colorspace", "gray", "-depth", "16", "-define", "tiff:tile-geometry=16x16"},
    };
    const std::string picture = folder.Path("picture.tif");
    const std::string frame = folder.Path("frame.png");
    for (const std::vector<std::string>& kind : kinds) {
        SCOPED_TRACE(testing::PrintToString(kind));
        ASSERT_TRUE(WriteAgain(plain, kind, picture));
        const ProgramResult drawn = DrawPicture(picture, frame, "48x24");
        EXPECT_EQ(drawn.status, 0) << drawn.output;
        if (drawn.status != 0)
            continue;
        EXPECT_EQ(LargestDifferenceOverGrey(frame, picture), "0");
    }
}

namespace {

/// Writes "indexed.psd": a Photoshop file of 48 x 24 indexed colours without layers, red at the left of its top half,
/// blue at the right, green below and clear in its last 8 columns, by the palette's index 4 being named clear.
constexpr const char* kIndexedPhotoshop = R"(
import struct, sys
width, height = 48, 24
palette = [(0, 0, 0), (255, 0, 0), (0, 0, 255), (0, 160, 0), (250, 250, 250)] + [(i, i, i) for i in range(5, 256)]
colours = bytes(p[0] for p in palette) + bytes(p[1] for p in palette) + bytes(p[2] for p in palette)
clear = b"8BIM" + struct.pack(">HHI", 1047, 0, 2) + struct.pack(">H", 4)
indexes = bytes(4 if x >= 40 else 3 if y >= 12 else 1 if x < 24 else 2 for y in range(height) for x in range(width))
rows = [indexes[y * width:(y + 1) * width] for y in range(height)]
packed = [bytes([len(row) - 1]) + row for row in rows]  # Each row is one literal run.
out = b"8BPS" + struct.pack(">H6xHIIHH", 1, 1, height, width, 8, 2) + struct.pack(">I", len(colours)) + colours
out += struct.pack(">I", len(clear)) + clear + struct.pack(">I", 0) + struct.pack(">H", 1)
out += b"".join(struct.pack(">H", len(p)) for p in packed) + b"".join(packed)
open(sys.argv[1] + "/indexed.psd", "wb").write(out)
)";

}  // namespace

// A Photoshop picture's ICC profile was not applied, where the same profile in a PNG file is.
TEST(PictureReading, APhotoshopPictureWithAProfileIsDrawnThroughItAsAPngPictureIs) {
    const TempDir folder;
    ASSERT_EQ(RunProgram({"python3", "-c", kStatedColours, folder.Path("")}).status, 0);
    WriteLinearRgbProfile(folder.Path("rgb-linear.icc"));
    struct Case {
        const char* colour;
        const char* space;
        const char* profile;
    };
    for (const Case& kind : {Case{"rgb(128,64,192)", "sRGB", "rgb-linear.icc"}, Case{"gray50", "gray", "grey.icc"}}) {
        SCOPED_TRACE(kind.profile);
        std::vector<int> drawn[2];
        for (const char* extension : {".png", ".psd"}) {
            const std::string picture = folder.Path(std::string("picture") + extension);
            ASSERT_EQ(RunProgram({"convert", "-size", "8x8", std::string("xc:") + kind.colour, "-colorspace",
                                  kind.space, "-profile", folder.Path(kind.profile), picture})
                          .status,
                      0);
            const std::string frame = folder.Path("frame.png");
            const ProgramResult result = DrawPicture(picture, frame, "8x8");
            ASSERT_EQ(result.status, 0) << result.output;
            drawn[extension[2] == 's'] = MiddleColour(frame);
        }
        EXPECT_GT(LargestDifference(drawn[0], MiddleColour(folder.Path("picture.png"))), 20) << "drawn as stored";
        EXPECT_EQ(drawn[1], drawn[0]);
    }
}

/// Rewrites the Photoshop file argv[1] into argv[2] with its layers where Photoshop puts them at 16 bits a sample: an
/// empty list of layers, an empty global mask, and the list in a block of the key "Lr16".
constexpr const char* kLayersInTheirOwnBlock = R"(
import struct, sys
data = open(sys.argv[1], "rb").read()
at = 26
for _ in range(2):  # The palette, then the resources.
    at += 4 + struct.unpack(">I", data[at:at + 4])[0]
section, listed = struct.unpack(">II", data[at:at + 8])
layers = data[at + 8:at + 8 + listed]
layers += bytes(-len(layers) % 4)
moved = struct.pack(">II", 0, 0) + b"8BIMLr16" + struct.pack(">I", len(layers)) + layers
open(sys.argv[2], "wb").write(data[:at] + struct.pack(">I", len(moved)) + moved + data[at + 4 + section:])
)";

// FreeImage read the merged picture of a Photoshop file of grey or of inks without its transparency, and one of indexed
// colours as the greys of its indexes; one of 16 bits laid out as Photoshop writes it, with its layers in a block of
// their own, lost its transparency after that too.
TEST(PictureReading, APhotoshopPictureOfGreyInksOrAPaletteIsDrawnAsTheOutsideProgramReadsIt) {
    const TempDir folder;
    const std::string plain = WriteFadingPicture(folder, kRedOverBlue, kClearHalfOpaque);
    ASSERT_FALSE(plain.empty());
    const std::string frame = folder.Path("frame.png");
    for (const char* kind : {"gray", "cmyk"}) {
        for (const char* depth : {"8", "16"}) {
            const std::string written = folder.Path(std::string(kind) + depth + ".psd");
            ASSERT_EQ(RunProgram({"convert", plain, "-colorspace", kind, "-depth", depth, written}).status, 0);
            std::vector<std::string> pictures = {written};
            if (std::string(depth) == "16") {
                pictures.push_back(folder.Path(std::string(kind) + "-lr16.psd"));
                ASSERT_EQ(RunProgram({"python3", "-c", kLayersInTheirOwnBlock, written, pictures.back()}).status, 0);
            }
            for (const std::string& picture : pictures) {
                SCOPED_TRACE(picture);
                const ProgramResult drawn = DrawPicture(picture, frame, "48x24");
                ASSERT_EQ(drawn.status, 0) << drawn.output;
                // The outside program lays grey over grey before it makes it sRGB, for it drops the alpha of grey
                // there.
                const bool grey = std::string(kind) == "gray";
                const std::string outside = folder.Path("outside.png");
                ASSERT_EQ(RunProgram({"convert", picture + "[0]", grey ? "-background" : "-colorspace",
                                      grey ? "gray50" : "sRGB", grey ? "-flatten" : "+repage", "PNG32:" + outside})
                              .status,
                          0);
                EXPECT_EQ(LargestDifferenceOverGrey(frame, outside), "0");
            }
        }
    }
    // The outside program reads no indexed Photoshop file, so the palette says what each part shows.
    ASSERT_EQ(RunProgram({"python3", "-c", kIndexedPhotoshop, folder.Path("")}).status, 0);
    const ProgramResult drawn = DrawPicture(folder.Path("indexed.psd"), frame, "48x24");
    ASSERT_EQ(drawn.status, 0) << drawn.output;
    EXPECT_EQ(MiddleColour(frame, 4, 4), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(MiddleColour(frame, 30, 4), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(MiddleColour(frame, 4, 20), (std::vector<int>{0, 160, 0}));
    EXPECT_EQ(
        RunProgram({"convert", frame, "-format", "%[fx:round(255*p{44,4}.a)] %[fx:round(255*p{38,4}.a)]", "info:"})
            .output,
        "0 255");
}

/// Writes TIFF files of 48 x 24 pixels from "colours.rgba" and "greys.rgba", raw 8-bit red, green, blue and alpha, each
/// with its alpha and then a channel more of no stated meaning, as Photoshop saves a selection: "colours.tif",
/// "colours16.tif" of 16 bits and "greys.tif" of grey, from the red.
constexpr const char* kAlphaAndAChannelMore = R"(
import struct, sys
def tiff(name, rgba, colours, bits):
    samples = []
    for i in range(0, len(rgba), 4):
        samples += list(rgba[i:i + colours]) + [rgba[i + 3], 255 - rgba[i]]
    data = b"".join(struct.pack("<H", v * 257) if bits == 16 else bytes([v]) for v in samples)
    n = colours + 2
    entries = [(256, [48]), (257, [24]), (258, [bits] * n), (259, [1]), (262, [2 if colours == 3 else 1]),
               (273, [0]), (277, [n]), (278, [24]), (279, [len(data)]), (338, [2, 0])]
    kinds = [4 if tag in (273, 279) else 3 for tag, _ in entries]
    packed = [struct.pack("<" + ("I" if kind == 4 else "H") * len(v), *v) for kind, (_, v) in zip(kinds, entries)]
    # Values longer than an entry's four bytes lie between the directory and the rows.
    tail_at = 8 + 2 + 12 * len(entries) + 4
    data_at = tail_at + sum(len(p) for p in packed if len(p) > 4)
    ifd, tail = struct.pack("<H", len(entries)), b""
    for (tag, values), kind, packed in zip(entries, kinds, packed):
        packed = struct.pack("<I", data_at) if tag == 273 else packed
        if len(packed) > 4:
            packed, tail = struct.pack("<I", tail_at + len(tail)), tail + packed
        ifd += struct.pack("<HHI", tag, kind, len(values)) + packed + bytes(4 - len(packed))
    open(sys.argv[1] + "/" + name, "wb").write(b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<I", 0) + tail + data)
colours = open(sys.argv[1] + "/colours.rgba", "rb").read()
greys = open(sys.argv[1] + "/greys.rgba", "rb").read()
tiff("colours.tif", colours, 3, 8)
tiff("colours16.tif", colours, 3, 16)
tiff("greys.tif", greys, 1, 8)
)";

// A TIFF picture of colours with alpha and a channel more was drawn by FreeImage in mixed-up colours; one of grey
// lost its alpha. The outside program reads the picture of grey wrongly, so the picture they were made from stands
// for it.
TEST(PictureReading, ATiffPictureWithAlphaAndAChannelMoreIsDrawnByItsAlpha) {
    const TempDir folder;
    const std::string plain = WriteFadingPicture(folder, kRedOverBlue, kClearHalfOpaque);
    ASSERT_FALSE(plain.empty());
    const std::string grey = folder.Path("grey.png");
    ASSERT_EQ(RunProgram({"convert", plain, "-depth", "8", "rgba:" + folder.Path("colours.rgba")}).status, 0);
    ASSERT_EQ(RunProgram({"convert", plain, "-colorspace", "gray", "-depth", "8", "rgba:" + folder.Path("greys.rgba")})
                  .status,
              0);
    ASSERT_EQ(RunProgram({"convert", plain, "-colorspace", "gray", grey}).status, 0);
    ASSERT_EQ(RunProgram({"python3", "-c", kAlphaAndAChannelMore, folder.Path("")}).status, 0);
    const std::string frame = folder.Path("frame.png");
    for (const auto& [picture, made] :
         {std::pair{"colours.tif", plain}, {"colours16.tif", plain}, {"greys.tif", grey}}) {
        SCOPED_TRACE(picture);
        const ProgramResult drawn = DrawPicture(folder.Path(picture), frame, "48x24");
        ASSERT_EQ(drawn.status, 0) << drawn.output;
        EXPECT_EQ(LargestDifferenceOverGrey(frame, made), "0");
    }
}

/// Writes "grey32.psd" and "grey32-packed.psd", Photoshop files of 48 x 24 greys in 32-bit floating point, stored plain
/// and packed in runs, from the reds of "greys.rgba", raw 8-bit red, green, blue and alpha.
constexpr const char* kFloatingPointGrey = R"(
import struct, sys
greys = open(sys.argv[1] + "/greys.rgba", "rb").read()[::4]
rows = [b"".join(struct.pack(">f", g / 255) for g in greys[y * 48:(y + 1) * 48]) for y in range(24)]
header = b"8BPS" + struct.pack(">H6xHIIHH", 1, 1, 24, 48, 32, 1) + struct.pack(">III", 0, 0, 0)
open(sys.argv[1] + "/grey32.psd", "wb").write(header + struct.pack(">H", 0) + b"".join(rows))
# Each row of 192 bytes as two literal runs of 96.
packed = [bytes([95]) + row[:96] + bytes([95]) + row[96:] for row in rows]
data = struct.pack(">H", 1) + b"".join(struct.pack(">H", len(p)) for p in packed) + b"".join(packed)
open(sys.argv[1] + "/grey32-packed.psd", "wb").write(header + data)
)";

// A Photoshop picture of grey in 32-bit floating point was refused as damaged or of no format the program reads.
TEST(PictureReading, APhotoshopPictureOfGreyInFloatingPointIsDrawnAsTheOutsideProgramReadsIt) {
    const TempDir folder;
    const std::string plain = WriteFadingPicture(folder, kOrangeToSky, kClearToOpaque);
    ASSERT_FALSE(plain.empty());
    ASSERT_EQ(RunProgram({"convert", plain, "-colorspace", "gray", "-depth", "8", "rgba:" + folder.Path("greys.rgba")})
                  .status,
              0);
    ASSERT_EQ(RunProgram({"python3", "-c", kFloatingPointGrey, folder.Path("")}).status, 0);
    ExpectDrawnAsTheOutsideProgramReads(folder, {"grey32.psd", "grey32-packed.psd"}, "48x24");
}

/// Writes "grey.psd", a Photoshop file of 8 x 8 greys, and "claims.psd", the same with a colour profile that claims
/// 300 MB where the file ends after the resource's header.
constexpr const char* kProfileClaimingMore = R"(
import struct, sys
def psd(resources, claimed):
    header = b"8BPS" + struct.pack(">H6xHIIHH", 1, 1, 8, 8, 8, 1) + struct.pack(">I", 0)
    return header + struct.pack(">I", claimed) + resources + struct.pack(">IH", 0, 0) + bytes(range(0, 256, 4))
open(sys.argv[1] + "/grey.psd", "wb").write(psd(b"", 0))
claim = 300 << 20
open(sys.argv[1] + "/claims.psd", "wb").write(psd(b"8BIM" + struct.pack(">HHI", 1039, 0, claim), claim + 12))
)";

// A Photoshop file of a few bytes whose colour profile claimed hundreds of megabytes had the decoder fill that much
// memory before it found the file short.
TEST(PictureReading, APhotoshopPictureWhoseProfileClaimsMoreThanTheFileHoldsIsRefusedWithoutTheMemory) {
    const TempDir folder;
    ASSERT_EQ(RunProgram({"python3", "-c", kProfileClaimingMore, folder.Path("")}).status, 0);
    const std::string frame = folder.Path("frame.png");
    EXPECT_EQ(DrawPicture(folder.Path("grey.psd"), frame, "8x8").status, 0);
    const ProgramResult drawn = DrawPicture(folder.Path("claims.psd"), frame, "8x8");
    EXPECT_NE(drawn.status, 0);
    EXPECT_THAT(drawn.output, HasSubstr("It is damaged"));
    const auto peak = [&](const char* picture) {
        return DrawPicture(folder.Path(picture), frame, "8x8").peakKilobytes;
    };
    EXPECT_LT(peak("claims.psd"), peak("grey.psd") + 100 * 1024);
}

// FreeImage showed a TIFF picture of CIE L*a*b* in other colours, and did not read one with alpha, nor one of grey in
// 32-bit floating point; one in 16-bit floating point it drew as integers. The outside program reads a* and b* half a
// step off, and at 16 bits in 257ths where the format has 256ths, so that channels near their ends differ by some
// levels; grey in floating point rounds either way. One of grey or colours in 64-bit floating point it did not read, or
// with grey and alpha drew in other greys, and one of colours with alpha in 16-bit floating point it did not read.
TEST(PictureReading, ATiffPictureOfLabOrOfFloatingPointIsDrawnAsTheOutsideProgramReadsIt) {
    const TempDir folder;
    const std::string plain = WriteFadingPicture(folder, kOrangeToSky, kClearToOpaque);
    ASSERT_FALSE(plain.empty());
    struct Case {
        std::vector<std::string> kind;
        int within;  ///< Out of 255.
    };
    const Case kCases[] = {
        {{"-colorspace", "Lab", "-alpha", "off"}, 8},
        {{"-colorspace", "Lab"}, 8},
        {{"-colorspace", "Lab", "-depth", "16", "-alpha", "off", "-compress", "lzw"}, 8},
        {{"-colorspace", "Lab", "-depth", "16", "-define", "tiff:tile-geometry=16x16"}, 8},
        {{"-colorspace", "gray", "-depth", "32", "-define", "quantum:format=floating-point"}, 1},
        {{"-colorspace", "gray", "-alpha", "off", "-depth", "32", "-define", "quantum:format=floating-point"}, 1},
        {{"-colorspace", "gray", "-depth", "16", "-define", "quantum:format=floating-point"}, 1},
        {{"-colorspace", "gray", "-alpha", "off", "-depth", "16", "-define", "quantum:format=floating-point", "-endian",
          "MSB", "-compress", "zip", "-define", "tiff:predictor=3"},
         1},
        {{"-colorspace", "gray", "-alpha", "off", "-depth", "64", "-define", "quantum:format=floating-point"}, 1},
        {{"-colorspace", "gray", "-depth", "64", "-define", "quantum:format=floating-point", "-endian", "MSB"}, 1},
        {{"-alpha", "off", "-depth", "64", "-define", "quantum:format=floating-point", "-compress", "zip"}, 1},
        {{"-depth", "64", "-define", "quantum:format=floating-point"}, 1},
        {{"-depth", "16", "-define", "quantum:format=floating-point"}, 1},
        {{"-depth", "32", "-define", "quantum:format=floating-point", "-define", "tiff:alpha=associated"}, 1},
    };
    const std::string picture = folder.Path("picture.tif");
    const std::string frame = folder.Path("frame.png");
    for (const Case& kind : kCases) {
        SCOPED_TRACE(testing::PrintToString(kind.kind));
        ASSERT_TRUE(WriteAgain(plain, kind.kind, picture));
        const ProgramResult drawn = DrawPicture(picture, frame, "48x24");
        EXPECT_EQ(drawn.status, 0) << drawn.output;
        if (drawn.status == 0) {
            EXPECT_LE(std::stoi(LargestDifferenceOverGrey(frame, picture)), kind.within);
        }
    }
}

// A TIFF picture of CIE L*a*b* that says it is mirrored or turned was drawn as stored, where one of grey was stood
// upright: in strips, in tiles, compressed or not, and with each orientation.
TEST(PictureReading, ATiffPictureOfLabIsStoodUprightAsItsOrientationSays) {
    const TempDir folder;
    const std::string plain = WriteFadingPicture(folder, kOrangeToSky, kClearToOpaque);
    ASSERT_FALSE(plain.empty());
    const std::string picture = folder.Path("picture.tif");
    const std::string upright = folder.Path("upright.png");
    const std::string frame = folder.Path("frame.png");
    const char* const kOrientations[] = {"TopRight", "BottomRight", "BottomLeft", "LeftTop",
                                         "RightTop", "RightBottom", "LeftBottom"};
    for (const char* storage : {"-compress none", "-define tiff:tile-geometry=16x16", "-compress zip -depth 16"}) {
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(std::string(storage) + " " + kOrientations[i]);
            std::vector<std::string> arguments = {"convert", plain, "-colorspace", "Lab"};
            std::istringstream words(storage);
            for (std::string word; words >> word;)
                arguments.push_back(word);
            arguments.insert(arguments.end(), {"-orient", kOrientations[i], picture});
            ASSERT_EQ(RunProgram(arguments).status, 0);
            ASSERT_EQ(RunProgram({"convert", picture, "-auto-orient", "+repage", upright}).status, 0);
            const ProgramResult drawn = DrawPicture(picture, frame, i < 3 ? "48x24" : "24x48");
            ASSERT_EQ(drawn.status, 0) << drawn.output;
            EXPECT_LE(std::stoi(LargestDifferenceOverGrey(frame, upright)), 8);
        }
    }
}

namespace {

/// Writes "first.tif", a 64 x 64 palette TIFF file whose directory and palette come before its rows, in 8 strips.
constexpr const char* kDirectoryFirstTiff = R"(
import struct, sys
# A palette TIFF whose directory and palette come before its rows, in 8 strips.
w, h, strips = 64, 64, 8
rows = h // strips
entries = []
colormap = b"".join(struct.pack("<H", (i * 257) if c == 0 else ((255 - i) * 257 if c == 2 else 0)) for c in range(3) for i in range(256))
n = 11
ifd_at = 8
ifd_bytes = 2 + 12 * n + 4
cmap_at = ifd_at + ifd_bytes
offsets_at = cmap_at + len(colormap)
counts_at = offsets_at + 4 * strips
data_at = counts_at + 4 * strips
pixels = bytes((x * 4) & 255 for y in range(h) for x in range(w))
strip_bytes = w * rows
offsets = [data_at + i * strip_bytes for i in range(strips)]
def e(tag, typ, count, value): return struct.pack("<HHII", tag, typ, count, value)
ifd = struct.pack("<H", n) + e(256, 3, 1, w) + e(257, 3, 1, h) + e(258, 3, 1, 8) + e(259, 3, 1, 1) + e(262, 3, 1, 3) \
    + e(273, 4, strips, offsets_at) + e(277, 3, 1, 1) + e(278, 3, 1, rows) + e(279, 4, strips, counts_at) \
    + e(284, 3, 1, 1) + e(320, 3, 768, cmap_at) + struct.pack("<I", 0)
out = b"II*\0" + struct.pack("<I", ifd_at) + ifd + colormap + struct.pack("<" + "I" * strips, *offsets) \
    + struct.pack("<" + "I" * strips, *([strip_bytes] * strips)) + pixels
open(sys.argv[1] + "/first.tif", "wb").write(out)
)";

}  // namespace

/// Writes "lab8.tif" and "lab16.tif": TIFF pictures of 8 x 8 that say they are of CIE L*a*b* but hold one sample a
/// pixel.
constexpr const char* kOneSampleLab = R"(
import struct, sys
for bits in (8, 16):
    rows = bytes(range(0, 256, 4)) * (bits // 8)
    entries = [(256, 8), (257, 8), (258, bits), (259, 1), (262, 8), (273, 8), (277, 1), (278, 8), (279, len(rows))]
    ifd = struct.pack("<H", len(entries)) + b"".join(struct.pack("<HHII", t, 3 if t != 273 and t != 279 else 4, 1, v)
                                                     for t, v in entries) + struct.pack("<I", 0)
    out = b"II*\0" + struct.pack("<I", 8 + len(rows)) + rows + ifd
    open(sys.argv[1] + "/lab%d.tif" % bits, "wb").write(out)
)";

// A TIFF picture of CIE L*a*b* of one sample a pixel was drawn from three, read past the end of each row.
TEST(PictureReading, ATiffPictureOfLabWithTooFewSamplesIsRefused) {
    const TempDir folder;
    ASSERT_EQ(RunProgram({"python3", "-c", kOneSampleLab, folder.Path("")}).status, 0);
    for (const char* picture : {"lab8.tif", "lab16.tif"}) {
        SCOPED_TRACE(picture);
        const ProgramResult drawn = DrawPicture(folder.Path(picture), folder.Path("frame.png"), "8x8");
        EXPECT_NE(drawn.status, 0);
        EXPECT_THAT(drawn.output, HasSubstr("It is damaged"));
    }
}

/// Writes "icc-lab.tif", an 8 x 8 TIFF picture of colours in the ICC's L*a*b* encoding, whose a* and b* are stored
/// from 128 up.
constexpr const char* kIccLab = R"(
import struct, sys
rows = bytes(v for y in range(8) for x in range(8) for v in (128, 128 + 8 * x, 128 - 8 * y))
entries = [(256, 8), (257, 8), (259, 1), (262, 9), (273, 8), (277, 3), (278, 8), (279, len(rows))]
ifd = struct.pack("<H", len(entries) + 1) + b"".join(struct.pack("<HHII", t, 3 if t != 273 and t != 279 else 4, 1, v)
                                                     for t, v in entries[:2])
ifd += struct.pack("<HHII", 258, 3, 3, 8 + len(rows)) + b"".join(
    struct.pack("<HHII", t, 3 if t != 273 and t != 279 else 4, 1, v) for t, v in entries[2:]) + struct.pack("<I", 0)
out = b"II*\0" + struct.pack("<I", 8 + len(rows) + 6) + rows + struct.pack("<HHH", 8, 8, 8) + ifd
open(sys.argv[1] + "/icc-lab.tif", "wb").write(out)
)";

// A TIFF picture of colours in the ICC's L*a*b* encoding, which the outside program does not turn into colours either,
// was refused as damaged or of no format that the program reads.
TEST(PictureReading, ATiffPictureOfIccLabIsRefusedSayingWhy) {
    const TempDir folder;
    ASSERT_EQ(RunProgram({"python3", "-c", kIccLab, folder.Path("")}).status, 0);
    const ProgramResult drawn = DrawPicture(folder.Path("icc-lab.tif"), folder.Path("frame.png"), "8x8");
    EXPECT_NE(drawn.status, 0);
    EXPECT_THAT(drawn.output, HasSubstr("colours in the ICC's L*a*b*, which this program does not read"));
}

// A TIFF file of a palette cut short in its palette, as its writers put that after the rows, was drawn in the greys of
// its indexes, libtiff having read it without an error. A cut picture is refused as damaged, wherever it is cut.
TEST(PictureReading, ACutTiffPictureIsRefusedWhereTheWholeOneIsDrawn) {
    const TempDir folder;
    ASSERT_EQ(RunProgram({"python3", "-c", kDirectoryFirstTiff, folder.Path("")}).status, 0);
    std::vector<std::string> pictures = {folder.Path("first.tif")};
    for (const char* compression : {"none", "lzw", "zip"}) {
        for (const bool tiled : {false, true}) {
            pictures.push_back(folder.Path(std::string(compression) + (tiled ? "-tiled" : "") + ".tif"));
            std::vector<std::string> arguments = {"convert", "-size",   "64x64",     "gradient:#f80-#0cf",
                                                  "-type",   "Palette", "-compress", compression};
            if (tiled)
                arguments.insert(arguments.end(), {"-define", "tiff:tile-geometry=32x32"});
            arguments.push_back(pictures.back());
            ASSERT_EQ(RunProgram(arguments).status, 0);
        }
    }
    const std::string frame = folder.Path("frame.png");
    const std::string cut = folder.Path("cut.tif");
    for (const std::string& picture : pictures) {
        SCOPED_TRACE(picture);
        const ProgramResult whole = DrawPicture(picture, frame, "64x64");
        ASSERT_EQ(whole.status, 0) << whole.output;
        // FreeImage takes the high byte of a palette's 16-bit colour, where the outside program rounds it.
        EXPECT_LE(std::stoi(LargestDifferenceOverGrey(frame, picture)), 1);
        const auto size = std::filesystem::file_size(picture);
        // Halfway, and in the palette of those that keep it at the end.
        for (const int percent : {50, 95}) {
            SCOPED_TRACE(percent);
            std::filesystem::copy_file(picture, cut, std::filesystem::copy_options::overwrite_existing);
            std::filesystem::resize_file(cut, size * percent / 100);
            const ProgramResult drawn = DrawPicture(cut, frame, "64x64");
            EXPECT_NE(drawn.status, 0);
            EXPECT_THAT(drawn.output, HasSubstr("It is damaged"));
        }
    }
}

/// Writes, for grey and for YCbCr sampled in blocks of 2 x 2, a 64 x 64 TIFF file of one uncompressed strip after its
/// directory: "grey.tif" and "ycbcr.tif", whose recorded length is the strip's; "grey-claims.tif" and
/// "ycbcr-claims.tif", whose recorded length is four times the strip's, as some writers record it; and "grey-cut.tif"
/// and "ycbcr-cut.tif", those cut in their rows.
constexpr const char* kStripClaimingMore = R"(
import struct, sys
w, h = 64, 64
grey = bytes((x * 4) & 255 for y in range(h) for x in range(w))
# Each block: its four lumas, then one Cb and one Cr.
ycbcr = bytes(v for by in range(0, h, 2) for bx in range(0, w, 2)
              for v in [bx * 3 + dx * 2 + dy for dy in range(2) for dx in range(2)] + [40 + by * 2, 200 - bx * 2])
def tiff(pixels, claimed, photometric, samples):
    entries = [(256, 3, [w]), (257, 3, [h]), (258, 3, [8] * samples), (259, 3, [1]), (262, 3, [photometric]),
               (273, 4, [0]), (277, 3, [samples]), (278, 3, [h]), (279, 4, [claimed])]
    if photometric == 6:
        entries += [(530, 3, [2, 2]), (532, 5, [0, 1, 255, 1, 128, 1, 255, 1, 128, 1, 255, 1])]
    packed = [struct.pack("<" + {3: "H", 4: "I", 5: "I"}[kind] * len(values), *values) for _, kind, values in entries]
    # Values longer than an entry's four bytes lie between the directory and the rows.
    tail_at = 8 + 2 + 12 * len(entries) + 4
    data_at = tail_at + sum(len(p) for p in packed if len(p) > 4)
    ifd, tail = struct.pack("<H", len(entries)), b""
    for (tag, kind, values), value in zip(entries, packed):
        value = struct.pack("<I", data_at) if tag == 273 else value
        if len(value) > 4:
            value, tail = struct.pack("<I", tail_at + len(tail)), tail + value
        ifd += struct.pack("<HHI", tag, kind, len(values) // 2 if kind == 5 else len(values)) + value
        ifd += bytes(4 - len(value))
    return b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<I", 0) + tail + pixels
for name, pixels, photometric, samples in (("grey", grey, 1, 1), ("ycbcr", ycbcr, 6, 3)):
    whole = tiff(pixels, len(pixels), photometric, samples)
    claims = tiff(pixels, 4 * len(pixels), photometric, samples)
    open(sys.argv[1] + "/" + name + ".tif", "wb").write(whole)
    open(sys.argv[1] + "/" + name + "-claims.tif", "wb").write(claims)
    open(sys.argv[1] + "/" + name + "-cut.tif", "wb").write(claims[:-len(pixels) // 2])
)";

// A TIFF picture of one uncompressed strip whose recorded length goes past the file's end was refused as cut, where
// the outside program reads it by its rows, as libtiff does; one of YCbCr sampled in blocks still was, its rows
// counted as if every pixel had its own Cb and Cr. The outside program draws YCbCr sampled in blocks wrongly, so the
// picture of the recorded length stands for it there.
TEST(PictureReading, ATiffPictureOfOneStripThatClaimsMoreThanItHoldsIsDrawnByItsRows) {
    const TempDir folder;
    ASSERT_EQ(RunProgram({"python3", "-c", kStripClaimingMore, folder.Path("")}).status, 0);
    const std::string whole = folder.Path("whole.png");
    const std::string frame = folder.Path("frame.png");
    for (const std::string kind : {"grey", "ycbcr"}) {
        SCOPED_TRACE(kind);
        const ProgramResult plain = DrawPicture(folder.Path(kind + ".tif"), whole, "64x64");
        ASSERT_EQ(plain.status, 0) << plain.output;
        if (kind == "grey") {
            EXPECT_EQ(LargestDifferenceOverGrey(whole, folder.Path("grey.tif")), "0");
        }
        const ProgramResult claims = DrawPicture(folder.Path(kind + "-claims.tif"), frame, "64x64");
        ASSERT_EQ(claims.status, 0) << claims.output;
        EXPECT_EQ(LargestDifferenceOverGrey(frame, whole), "0");
        const ProgramResult cut = DrawPicture(folder.Path(kind + "-cut.tif"), frame, "64x64");
        EXPECT_NE(cut.status, 0);
        EXPECT_THAT(cut.output, HasSubstr("It is damaged"));
    }
}

/// Writes 64 x 60 TIFF pictures in uncompressed strips of 8 rows, whose last strip of 4 rows records the length of 8,
/// the file ending after its real rows: "grey-strips.tif" of grey and "planes-strips.tif" of red, green and blue
/// stored plane by plane; and "grey-strips-cut.tif", that of grey two rows short.
constexpr const char* kLastStripClaimingMore = R"(
import struct, sys
w, h, rps = 64, 60, 8
def tiff(planes, samples):
    strips = (h + rps - 1) // rps
    rows = []
    for p in range(planes):
        for s in range(strips):
            n = min(rps, h - s * rps)
            rows.append(bytes(((x * 4 + p * 80 + (s * rps + y) * 2) & 255) for y in range(n) for x in range(w) for _ in range(samples // planes)))
    counts = [rps * w * (samples // planes)] * len(rows)
    entries = [(256, 3, [w]), (257, 3, [h]), (258, 3, [8] * samples), (259, 3, [1]), (262, 3, [1 if samples == 1 else 2]),
               (273, 4, [0] * len(rows)), (277, 3, [samples]), (278, 3, [rps]), (279, 4, counts), (284, 3, [2 if planes > 1 else 1])]
    tail_at = 8 + 2 + 12 * len(entries) + 4
    tail_len = sum(len(v) * (2 if k == 3 else 4) for _, k, v in entries if len(v) * (2 if k == 3 else 4) > 4)
    data_at = tail_at + tail_len
    offsets, at = [], data_at
    for r in rows:
        offsets.append(at); at += len(r)
    ifd, tail = struct.pack("<H", len(entries)), b""
    for tag, kind, values in entries:
        values = offsets if tag == 273 else values
        value = struct.pack("<" + ("H" if kind == 3 else "I") * len(values), *values)
        if len(value) > 4:
            value, tail = struct.pack("<I", tail_at + len(tail)), tail + value
        ifd += struct.pack("<HHI", tag, kind, len(values)) + value + bytes(4 - len(value))
    return b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<I", 0) + tail + b"".join(rows)
grey = tiff(1, 1)
open(sys.argv[1] + "/grey-strips.tif", "wb").write(grey)
open(sys.argv[1] + "/planes-strips.tif", "wb").write(tiff(3, 3))
open(sys.argv[1] + "/grey-strips-cut.tif", "wb").write(grey[:-2 * w])
)";

// A TIFF picture of several uncompressed strips whose last strip records a full strip's rows, the picture ending in
// fewer, was refused as damaged where the outside program draws it, as libtiff reads each strip by its rows.
TEST(PictureReading, ATiffPictureWhoseLastStripClaimsAFullStripIsDrawnByItsRows) {
    const TempDir folder;
    ASSERT_EQ(RunProgram({"python3", "-c", kLastStripClaimingMore, folder.Path("")}).status, 0);
    ExpectDrawnAsTheOutsideProgramReads(folder, {"grey-strips.tif", "planes-strips.tif"}, "64x60");
    const std::string frame = folder.Path("frame.png");
    const ProgramResult cut = DrawPicture(folder.Path("grey-strips-cut.tif"), frame, "64x60");
    EXPECT_NE(cut.status, 0);
    EXPECT_THAT(cut.output, HasSubstr("It is damaged"));
}

/// Writes TIFF files of one strip compressed with deflate, of grey and alpha and of red, green and blue:
/// "grey-alpha.tif" and "colours.tif" claim 10000 x 10000 pixels and hold two rows of them; "grey-alpha-flat.tif" and
/// "colours-flat.tif" hold all of their 4096 x 4096 pixels, of one colour; "small.tif" all of its 8 x 8 grey and alpha.
constexpr const char* kFarMoreThanHeld = R"(
import struct, sys, zlib
def tiff(name, w, h, samples, pixel, rows):
    data = zlib.compress(pixel * (w * rows), 9)
    entries = [(256, 4, w), (257, 4, h), (258, 3, 8), (259, 3, 8), (262, 3, 1 if samples == 2 else 2), (273, 4, 0),
               (277, 3, samples), (278, 4, h), (279, 4, len(data))] + ([(338, 3, 2)] if samples == 2 else [])
    data_at = 8 + 2 + 12 * len(entries) + 4
    ifd = struct.pack("<H", len(entries))
    for tag, kind, value in entries:
        value = data_at if tag == 273 else value
        ifd += struct.pack("<HHI", tag, kind, 1) + struct.pack("<I" if kind == 4 else "<HH", *([value] if kind == 4 else [value, 0]))
    open(sys.argv[1] + "/" + name, "wb").write(b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<I", 0) + data)
tiff("grey-alpha.tif", 10000, 10000, 2, b"\x80\xff", 2)
tiff("colours.tif", 10000, 10000, 3, b"\x20\x60\xc0", 2)
tiff("grey-alpha-flat.tif", 4096, 4096, 2, b"\x80\xff", 4096)
tiff("colours-flat.tif", 4096, 4096, 3, b"\x20\x60\xc0", 4096)
)";

// A TIFF file of a few hundred bytes that claimed a picture of 10000 x 10000 pixels had the decoder make room for them
// all before it found their rows missing; FreeImage then drew one of red, green and blue with the rows made up. A
// picture of one colour, whose file is as small for its size, is drawn.
TEST(PictureReading, ATiffPictureClaimingFarMoreThanItsFileHoldsIsRefusedWithoutTheMemory) {
    const TempDir folder;
    ASSERT_EQ(RunProgram({"python3", "-c", kFarMoreThanHeld, folder.Path("")}).status, 0);
    const std::string frame = folder.Path("frame.png");
    const auto peak = [&](const std::string& picture) {
        return DrawPicture(folder.Path(picture), frame, "8x8").peakKilobytes;
    };
    const long small = peak("small.tif");
    for (const std::string kind : {"grey-alpha", "colours"}) {
        SCOPED_TRACE(kind);
        const ProgramResult flat = DrawPicture(folder.Path(kind + "-flat.tif"), frame, "8x8");
        ASSERT_EQ(flat.status, 0) << flat.output;
        const std::vector<int> colour =
            kind == "colours" ? std::vector<int>{32, 96, 192} : std::vector<int>{128, 128, 128};
        EXPECT_EQ(MiddleColour(frame), colour);
        const ProgramResult claims = DrawPicture(folder.Path(kind + ".tif"), frame, "8x8");
        EXPECT_NE(claims.status, 0);
        EXPECT_THAT(claims.output, HasSubstr("It is damaged"));
        EXPECT_LT(peak(kind + ".tif"), small + 100 * 1024);
    }
}

/// Makes, of "whole.jpg" and of "whole-progressive.jpg", "claims-N.jpg" and "claims-progressive-N.jpg" for each side N
/// given: the same, with a frame header that claims N x N pixels.
constexpr const char* kJpegClaimingMore = R"(
import sys
for kind, marker in (("", b"\xff\xc0"), ("-progressive", b"\xff\xc2")):
    for side in sys.argv[2:]:
        data = bytearray(open(sys.argv[1] + "/whole%s.jpg" % kind, "rb").read())
        frame = data.index(marker)
        data[frame + 5:frame + 9] = int(side).to_bytes(2, "big") * 2  # The height, then the width.
        open(sys.argv[1] + "/claims%s-%s.jpg" % (kind, side), "wb").write(data)
)";

// A JPEG picture whose data ends at its last marker before the rows its header claims, which our reader refuses, was
// drawn through FreeImage with the missing rows made up, as the outside program draws it with a warning. One of a few
// bytes that claimed 20000 x 20000 pixels, far more than its file could hold, had the decoder take 400 MB, or 800 MB
// for a progressive one, before it was refused.
TEST(PictureReading, AJpegPictureWhoseDataEndsBeforeItsRowsIsRefusedAsDamaged) {
    const TempDir folder;
    ASSERT_EQ(RunProgram({"convert", "-size", "16x16", "xc:gray", folder.Path("whole.jpg")}).status, 0);
    ASSERT_EQ(
        RunProgram({"convert", "-size", "16x16", "xc:gray", "-interlace", "JPEG", folder.Path("whole-progressive.jpg")})
            .status,
        0);
    ASSERT_EQ(RunProgram({"python3", "-c", kJpegClaimingMore, folder.Path(""), "64", "20000"}).status, 0);
    const std::string frame = folder.Path("frame.png");
    const auto peak = [&](const std::string& picture) {
        return DrawPicture(folder.Path(picture), frame, "16x16").peakKilobytes;
    };
    for (const std::string kind : {"", "-progressive"}) {
        SCOPED_TRACE(kind);
        const ProgramResult whole = DrawPicture(folder.Path("whole" + kind + ".jpg"), frame, "16x16");
        EXPECT_EQ(whole.status, 0) << whole.output;
        const long plain = peak("whole" + kind + ".jpg");
        for (const std::string side : {"64", "20000"}) {
            SCOPED_TRACE(side);
            const std::string claims = "claims" + kind + "-" + side + ".jpg";
            const ProgramResult drawn = DrawPicture(folder.Path(claims), frame, "16x16");
            EXPECT_NE(drawn.status, 0);
            EXPECT_THAT(drawn.output, HasSubstr("It is damaged"));
            EXPECT_LT(peak(claims), plain + 100 * 1024);
        }
    }
}

/// Writes GIF files of one picture whose data is an end code alone: "claims.gif" claims 8000 x 8000 pixels,
/// "small.gif" 8 x 8.
constexpr const char* kGifClaimingMore = R"(
import struct, sys
for name, side in (("claims.gif", 8000), ("small.gif", 8)):
    header = b"GIF89a" + struct.pack("<HHBBB", side, side, 0x80, 0, 0) + bytes(6)
    picture = b"," + struct.pack("<HHHHB", 0, 0, side, side, 0) + b"\x02\x02\x4c\x01\x00;"
    open(sys.argv[1] + "/" + name, "wb").write(header + picture)
)";

// A GIF file of a few bytes whose header claimed 8000 x 8000 pixels, which our reader refuses, was drawn through
// FreeImage, in 500 MB, with the pixels made up; the outside program refuses it as corrupt.
TEST(PictureReading, AGifPictureClaimingMoreThanItsFileHoldsIsRefusedWithoutTheMemory) {
    const TempDir folder;
    ASSERT_EQ(RunProgram({"python3", "-c", kGifClaimingMore, folder.Path("")}).status, 0);
    const std::string frame = folder.Path("frame.png");
    const ProgramResult claims = DrawPicture(folder.Path("claims.gif"), frame, "8x8");
    EXPECT_NE(claims.status, 0);
    EXPECT_THAT(claims.output, HasSubstr("It is damaged"));
    const auto peak = [&](const char* picture) {
        return DrawPicture(folder.Path(picture), frame, "8x8").peakKilobytes;
    };
    EXPECT_LT(peak("claims.gif"), peak("small.gif") + 100 * 1024);
}

/// Makes of "whole.jpg", in the folder given: "claims.jpg", which claims 64 x 64 pixels and has bytes of no code before
/// its end marker, so that the decoder warns of a bad code before it warns of the data ending; and pictures of all
/// their rows with bytes that belong nowhere after their end, between two markers and before their end marker.
constexpr const char* kJpegsWithExtraBytes = R"(
import sys
folder = sys.argv[1]
whole = open(folder + "/whole.jpg", "rb").read()
end = whole.rindex(b"\xff\xd9")
scan = whole.index(b"\xff\xda")
claims = bytearray(whole[:end] + bytes(range(1, 40)) + whole[end:])
frame = claims.index(b"\xff\xc0")
claims[frame + 5:frame + 9] = (64).to_bytes(2, "big") * 2  # The height, then the width.
open(folder + "/claims.jpg", "wb").write(claims)
open(folder + "/after.jpg", "wb").write(whole + b"bytes after the end" * 4)
open(folder + "/between.jpg", "wb").write(whole[:scan] + b"\x00\x11\x22" + whole[scan:])
open(folder + "/before_end.jpg", "wb").write(whole[:end] + bytes(range(1, 30)) + whole[end:])
)";

// FreeImage tells only of libjpeg's first warning: a JPEG picture whose data ended before its rows, after a warning of
// a bad code, was drawn with the rows made up. Pictures that hold their rows with bytes to spare are drawn.
TEST(PictureReading, AJpegPictureWhoseDataEndsBeforeItsRowsAfterAnotherWarningIsRefused) {
    const TempDir folder;
    ASSERT_EQ(RunProgram({"convert", "-size", "16x16", "gradient:red-blue", folder.Path("whole.jpg")}).status, 0);
    ASSERT_EQ(RunProgram({"python3", "-c", kJpegsWithExtraBytes, folder.Path("")}).status, 0);
    const std::string frame = folder.Path("frame.png");
    const ProgramResult claims = DrawPicture(folder.Path("claims.jpg"), frame, "16x16");
    EXPECT_NE(claims.status, 0);
    EXPECT_THAT(claims.output, HasSubstr("It is damaged"));
    for (const char* picture : {"after.jpg", "between.jpg", "before_end.jpg"}) {
        const ProgramResult drawn = DrawPicture(folder.Path(picture), frame, "16x16");
        EXPECT_EQ(drawn.status, 0) << picture << drawn.output;
        EXPECT_EQ(LargestDifferenceOverGrey(frame, folder.Path("whole.jpg")), "0") << picture;
    }
}

// The profile of a TIFF or Photoshop picture of inks was not applied: its inks were turned by the plain formula, as a
// JPEG picture's are only without one.
TEST(PictureReading, ATiffOrPhotoshopPictureOfInksIsDrawnThroughItsProfile) {
    const TempDir folder;
    const std::string inks = WriteCmykProfile(folder.Path("press.icc"));
    const std::string srgb = WriteSrgbProfile(folder.Path("srgb.icc"));
    const std::string plain = WriteFadingPicture(folder, kOrangeToSky, kClearToOpaque);
    ASSERT_FALSE(plain.empty());
    const std::vector<std::vector<std::string>> kinds = {
        {"-alpha", "off", "-depth", "8"},
        {"-depth", "8"},
        {"-alpha", "off", "-depth", "16", "-define", "tiff:tile-geometry=16x16"},
    };
    const std::string frame = folder.Path("frame.png");
    const std::string outside = folder.Path("outside.png");
    for (const char* extension : {".tif", ".psd"}) {
        for (const std::vector<std::string>& kind : kinds) {
            const std::string picture = folder.Path(std::string("picture") + extension);
            SCOPED_TRACE(picture + " " + testing::PrintToString(kind));
            std::vector<std::string> arguments = {"convert", plain, "-colorspace", "cmyk"};
            arguments.insert(arguments.end(), kind.begin(), kind.end());
            arguments.insert(arguments.end(), {"-profile", inks, picture});
            ASSERT_EQ(RunProgram(arguments).status, 0);
            const ProgramResult drawn = DrawPicture(picture, frame, "48x24");
            ASSERT_EQ(drawn.status, 0) << drawn.output;
            ASSERT_EQ(
                RunProgram({"convert", picture + "[0]", "-intent", "Perceptual", "-profile", srgb, outside}).status, 0);
            EXPECT_LE(std::stoi(LargestDifferenceOverGrey(frame, outside)), 2);
            EXPECT_GT(std::stoi(LargestDifferenceOverGrey(frame, picture + "[0]")), 10) << "the profile counts";
        }
    }
}

// A Targa picture cut short in its pixels, or cut after its header, was drawn with pixels made up for what was missing.
// One cut in the footer after its pixels is drawn whole.
TEST(PictureReading, ATargaPictureCutInItsPixelsIsRefusedAsDamaged) {
    const TempDir folder;
    const std::string plain = folder.Path("plain.png");
    PictureArguments opaque = {"convert"};
    opaque.insert(opaque.end(), kRedOverBlue.begin(), kRedOverBlue.end());
    opaque.push_back(plain);
    ASSERT_EQ(RunProgram(opaque).status, 0);
    // ffmpeg's files end in a footer of 26 bytes after their pixels.
    constexpr size_t kFooterBytes = 26;
    std::string whole[2];
    for (const bool runs : {false, true}) {
        const std::string picture = folder.Path("ffmpeg.tga");
        ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-nostdin", "-y", "-i", plain, "-vcodec", "targa", "-pix_fmt",
                              "bgr24", "-rle", runs ? "1" : "0", picture})
                      .status,
                  0);
        whole[runs] = ReadWholeFile(picture);
    }
    struct Case {
        const char* name;
        std::string contents;
        bool drawn;
    };
    const Case kCases[] = {
        {"whole.tga", whole[0], true},
        {"short.tga", whole[0].substr(0, whole[0].size() - kFooterBytes - 1), false},
        {"header.tga", whole[0].substr(0, 18), false},
        {"runs.tga", whole[1], true},
        {"runs_footer_cut.tga", whole[1].substr(0, whole[1].size() - 3), true},
        {"runs_short.tga", whole[1].substr(0, whole[1].size() - kFooterBytes - 3), false},
    };
    const std::string frame = folder.Path("frame.png");
    for (const Case& kind : kCases) {
        SCOPED_TRACE(kind.name);
        const std::string picture = folder.Write(kind.name, kind.contents);
        const ProgramResult drawn = DrawPicture(picture, frame, "48x24");
        if (kind.drawn) {
            ASSERT_EQ(drawn.status, 0) << drawn.output;
            EXPECT_LE(std::stoi(LargestDifferenceOverGrey(frame, plain)), 1);
        } else {
            EXPECT_NE(drawn.status, 0);
            EXPECT_THAT(drawn.output, HasSubstr("It is damaged"));
        }
    }
}

// A Targa frame laid on the document's background kept the layers' coverage in its fourth byte, which the outside
// programs take as alpha: where the picture was half clear they showed the background's colour let through once more,
// and where there was only the background, nothing. It is as opaque as the BMP frame, and of its colours.
TEST(PictureReading, ATargaFrameLaidOnTheBackgroundIsOpaqueToTheOutsideProgram) {
    const TempDir folder;
    const std::string picture = WriteFadingPicture(folder, {"-size", "48x24", "xc:red"}, kClearHalfOpaque);
    ASSERT_FALSE(picture.empty());
    const std::string tool = BuildPath("tools/render_document");
    for (const char* frame : {"frame.tga", "frame.bmp"})
        ASSERT_EQ(RunProgram({tool, picture, folder.Path(frame), "--size", "48x24"}).status, 0);
    EXPECT_EQ(RunProgram({"convert", folder.Path("frame.tga"), "-format", "%[fx:round(255*minima.a)]", "info:"}).output,
              "255");
    EXPECT_EQ(RunProgram({"convert", folder.Path("frame.tga"), "-alpha", "off", folder.Path("frame.bmp"), "-compose",
                          "difference", "-composite", "-format", "%[fx:round(255*maxima)]", "info:"})
                  .output,
              "0");
}

// A Targa picture whose descriptor says each pixel has 8 bits of alpha was drawn opaque, its clear parts black. It is
// drawn by its alpha, stored plain or in runs, from the top or the bottom.
TEST(PictureReading, ATargaPictureWithAlphaIsDrawnAsTheOutsideProgramReadsIt) {
    const TempDir folder;
    const std::string plain = WriteFadingPicture(folder, kRedOverBlue, kClearHalfOpaque);
    ASSERT_FALSE(plain.empty());
    // The outside program stores the rows as it holds them and names their origin; flipped first, the bottom-up
    // files show the same picture.
    const std::vector<std::vector<std::string>> kinds = {{"-orient", "TopLeft"},
                                                         {"-orient", "TopLeft", "-compress", "RLE"},
                                                         {"-flip", "-orient", "BottomLeft"},
                                                         {"-flip", "-orient", "BottomLeft", "-compress", "RLE"}};
    const std::string picture = folder.Path("picture.tga");
    const std::string frame = folder.Path("frame.png");
    for (const std::vector<std::string>& kind : kinds) {
        SCOPED_TRACE(testing::PrintToString(kind));
        ASSERT_TRUE(WriteAgain(plain, kind, picture));
        const ProgramResult drawn = DrawPicture(picture, frame, "48x24");
        ASSERT_EQ(drawn.status, 0) << drawn.output;
        EXPECT_EQ(LargestDifferenceOverGrey(frame, plain), "0");
        EXPECT_EQ(RunProgram({"convert", frame, "-format", "%[fx:round(255*minima.a)]", "info:"}).output, "0");
    }
}

TEST(PictureReading, ASixteenBitTargaWithAnAlphaBitIsDrawnAsTheOutsideProgramReadsIt) {
    const TempDir folder;
    constexpr int kWidth = 6;
    constexpr int kHeight = 4;
    // Words of five bits a colour, red highest, with the top bit set where the pixel shows: red, green and blue in
    // turn, by rows from the top, with the first column and the last row clear.
    std::vector<uint16_t> words;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint16_t colour = uint16_t(31 << (10 - 5 * ((x + y) % 3)));
            words.push_back(x == 0 || y == 3 ? colour : uint16_t(0x8000 | colour));
        }
    }
    const auto header = [&](char type) {
        // Top-down, one alpha bit.
        return std::string{0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0, kWidth, 0, kHeight, 0, 16, 0x21};
    };
    const auto bytesOf = [](uint16_t word) { return std::string{char(word & 0xFF), char(word >> 8)}; };
    std::string plain = header(2);
    std::string runs = header(10);
    for (const uint16_t word : words) {
        plain += bytesOf(word);
        runs += '\0' + bytesOf(word);  // each a packet of one
    }
    for (const auto& [name, bytes] : {std::pair("plain.tga", plain), std::pair("runs.tga", runs)}) {
        SCOPED_TRACE(name);
        const std::string picture = folder.Path(name);
        std::ofstream(picture, std::ios::binary) << bytes;
        const std::string frame = folder.Path("frame.png");
        const ProgramResult drawn = DrawPicture(picture, frame, "6x4");
        ASSERT_EQ(drawn.status, 0) << drawn.output;
        EXPECT_EQ(LargestDifferenceOverGrey(frame, picture), "0");
        EXPECT_EQ(RunProgram({"convert", frame, "-format", "%[fx:round(255*minima.a)]", "info:"}).output, "0");
    }
}
