/*
 * Carries pictures between QK_BaseImage and outside programs as bare RGBA bytes, with the size
 * passed separately as text. The writing methods dump the pixels to source.rgba and let a program
 * turn them into the named file. The reading methods let a program unpack a file to read.rgba and
 * print its size, which FromRawPixels checks against the number of bytes. Both names are fixed
 * within the test's folder, so each call overwrites what the one before it left. MakeTestPicture
 * and LargestPixelDifference supply the input of such a round trip and measure its result.
 */
#include "tests/media/support/image_files.h"

#include <algorithm>
#include <span>
#include <sstream>

#include "media/image/qk_image_io.h"
#include "tests/support/run_program.h"

namespace {

// Splits the options at white space and puts the output path last, where both programs look for
// it. Quotes are not understood, so no single option can contain a space. A program that fails is
// recorded as a failure of the test, but the test goes on.
void RunWriter(std::vector<std::string> command, std::string_view options, const std::string& output) {
    std::istringstream words{std::string(options)};
    for (std::string word; words >> word;)
        command.push_back(word);
    command.push_back(output);
    EXPECT_EQ(RunProgram(command).status, 0) << output;
}

std::string SizeText(const QK_BaseImage& picture) {
    return std::to_string(picture.Width()) + "x" + std::to_string(picture.Height());
}

}  // namespace

QK_BaseImage MakeTestPicture(int width, int height, bool withAlpha) {
    QK_BaseImage picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // In a picture of 12 by 12, the corner is x and y from 0 to 2, and the half
            // transparent part is x from 9 to 11.
            const bool inCorner = x < width / 4 && y < height / 4;
            const uint8_t alpha = inCorner ? 0 : x > 2 * width / 3 ? 128 : 255;
            // Pixel32 takes alpha first. At a width of 12, red climbs from 0 to 233 from left to
            // right; green does the same downwards, and blue falls from 200 along the diagonal.
            picture.Row32(y)[x] = {withAlpha ? alpha : uint8_t{255}, static_cast<uint8_t>(255 * x / width),
                                   static_cast<uint8_t>(255 * y / height),
                                   static_cast<uint8_t>(200 - 100 * (x + y) / (width + height))};
        }
    }
    return picture;
}

int LargestPixelDifference(const QK_BaseImage& a, const QK_BaseImage& b) {
    // Two bytes differ by 255 at most, so 256 cannot be mistaken for a measured value. An invalid
    // first picture gives it too, even when the second is just as empty.
    if (!a.IsValid() || a.Width() != b.Width() || a.Height() != b.Height())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            const Pixel32 p = a.Row32(y)[x];
            const Pixel32 q = b.Row32(y)[x];
            // It is enough that one of the two is visible: alpha 0 against 255 counts as 255.
            if (p.a != 0 || q.a != 0)
                largest = std::max({largest, abs(p.a - q.a), abs(p.r - q.r), abs(p.g - q.g), abs(p.b - q.b)});
        }
    }
    return largest;
}

ImageFileTest::ImageFileTest() {
    // Googletest makes a new fixture for each test, so this runs once per test.
    QK_ImageIo::InitImageLoader();
}

std::string ImageFileTest::WriteRawPixels(const QK_BaseImage& picture) {
    std::string bytes;
    for (int y = 0; y < picture.Height(); ++y) {
        // Going row by row makes no assumption about how the rows lie in memory. The order changes
        // from alpha first to alpha last, as both writers are told to expect.
        for (const Pixel32 pixel : std::span(picture.Row32(y), picture.Width()))
            bytes.insert(bytes.end(), {char(pixel.r), char(pixel.g), char(pixel.b), char(pixel.a)});
    }
    return fDir.Write("source.rgba", bytes);
}

std::string ImageFileTest::WriteWithMagick(const QK_BaseImage& picture, std::string_view options,
                                           std::string_view name) {
    // Raw pixels carry no size or depth, so these settings have to stand before the file that they
    // describe.
    RunWriter({"convert", "-size", SizeText(picture), "-depth", "8", WriteRawPixels(picture)}, options,
              fDir.Path(name));
    return fDir.Path(name);
}

std::string ImageFileTest::WriteWithFfmpeg(const QK_BaseImage& picture, std::string_view options,
                                           std::string_view name) {
    // What stands before -i describes the raw input; the caller's options follow it and so apply
    // to the output.
    RunWriter({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "rawvideo", "-pixel_format", "rgba", "-video_size",
               SizeText(picture), "-i", WriteRawPixels(picture)},
              options, fDir.Path(name));
    return fDir.Path(name);
}

QK_BaseImage ImageFileTest::ReadWithMagick(const std::string& path, std::string_view options) {
    const std::string pixelsPath = fDir.Path("read.rgba");
    std::vector<std::string> command = {"convert", path, "-auto-orient"};
    std::istringstream words{std::string(options)};
    for (std::string word; words >> word;)
        command.push_back(word);
    // The size is printed after the options have been applied, so it fits the pixels written even
    // when an option resizes the picture.
    command.insert(command.end(), {"-print", "%w %h", "-depth", "8", pixelsPath});
    return FromRawPixels(RunProgram(command).output, pixelsPath);
}

QK_BaseImage ImageFileTest::ReadWithPil(const std::string& path) {
    const std::string pixelsPath = fDir.Path("read.rgba");
    constexpr const char* kScript =
        "import sys\n"
        "from PIL import Image\n"
        "picture = Image.open(sys.argv[1]).convert('RGBA')\n"
        "open(sys.argv[2], 'wb').write(picture.tobytes())\n"
        "print(picture.width, picture.height)\n";
    // Being static, the interpreter is looked up on the first call only.
    static const std::string python = PythonWith("PIL");
    return FromRawPixels(RunProgram({python, "-c", kScript, path, pixelsPath}).output, pixelsPath);
}

QK_BaseImage ImageFileTest::FromRawPixels(const std::string& sizeLine, const std::string& pixelsPath) {
    std::istringstream size(sizeLine);
    int width = 0;
    int height = 0;
    size >> width >> height;
    const std::string bytes = ReadWholeFile(pixelsPath);
    // When no size was printed, the width stays 0 and a read.rgba left by an earlier call is not
    // taken for the result. A picture of 3 by 2 must come with exactly 24 bytes.
    if (bytes.size() != size_t{4} * width * height || width == 0)
        return {};

    QK_BaseImage picture(width, height);
    const auto* next = reinterpret_cast<const uint8_t*>(bytes.data());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, next += 4)
            picture.Row32(y)[x] = {next[3], next[0], next[1], next[2]};
    }
    return picture;
}

QK_BaseImage ImageFileTest::Load(const std::string& path, int maxSide, bool defringe) {
    QK_BaseImage image;
    // A failed load may have left something in the picture; freeing it gives the caller one plain
    // sign of failure.
    if (QK_ImageIo::LoadImage(path.c_str(), &image, maxSide, defringe) != kResultOk)
        image.Free();
    return image;
}
