/*
 * Makes images for tests, compares them and writes them out. Reading goes through ColorAt, which
 * turns a pixel of any supported depth into one colour type, so images of different depths can be
 * compared or dumped. The comparisons check the sizes first and then walk both images together.
 */
#include "tests/gfx/support/test_images.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "base/math/seeded_random.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_palette.h"

void DumpImage(const QK_image* image, const std::string& name) {
    const char* folder = std::getenv("PANELVIA_DUMP_IMAGES");
    if (!folder || !image || !image->IsValid())
        return;
    std::ofstream file(std::string(folder) + "/" + name + ".pam", std::ios::binary);
    // std::to_string keeps a locale's digit grouping out of the header. The folder must exist
    // already, since opening the stream does not create it.
    file << "P7\nWIDTH " << std::to_string(image->width) << "\nHEIGHT " << std::to_string(image->height)
         << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const rgb_color color = ColorAt(image, x, y);
            // The channels are bytes, so the stream writes them raw, in the order red, green,
            // blue, alpha.
            file << color.r << color.g << color.b << color.a;
        }
    }
}

rgb_color ColorAt(const QK_image* image, int x, int y) {
    const uint8_t* bytes = image->PixelPtr(x, y);
    // Zeroed first because fewer than four bytes may be copied. The copy also avoids reading a
    // word from an unaligned address.
    uint32_t word = 0;
    std::memcpy(&word, bytes, image->pixelBytes);
    switch (image->pixelBits) {
        case 8: return UnpackPixel32(QK_Palette::SystemPalette()->colors[word]);
        case 15: return QK_ColorOps::UnpackColor15(static_cast<uint16_t>(word));
        case 16: return QK_ColorOps::UnpackColor16(static_cast<uint16_t>(word));
        // Memory holds blue, green, red; there is no alpha, so the pixel counts as opaque.
        case 24: return {bytes[2], bytes[1], bytes[0], 255};
        default: return UnpackPixel32(word);
    }
}

QK_BaseImage SolidImage(int width, int height, rgb_color color) {
    QK_BaseImage image(width, height);
    image.Clear(color);
    return image;
}

QK_BaseImage RandomImage(int width, int height, unsigned seed) {
    QK_BaseImage image(width, height);
    SeededRandom random(seed);
    const auto byte = [&] { return static_cast<uint8_t>(random.Next() >> 8); };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Alpha is 0 for about a quarter of the pixels, 255 for another quarter and random for
            // the rest.
            const uint8_t alphas[] = {0, 255, byte(), byte()};
            // Braces evaluate from left to right, so a seed gives the same picture with any
            // compiler. Changing the order or number of draws changes the pictures that tests get.
            image.Row32(y)[x] = {alphas[byte() % 4], byte(), byte(), byte()};
        }
    }
    return image;
}

int MaxDifference(const QK_image* a, const QK_image* b) {
    if (a->width != b->width || a->height != b->height)
        return 256;
    int greatest = 0;
    for (int y = 0; y < a->height; ++y) {
        for (int x = 0; x < a->width; ++x) {
            const rgb_color p = ColorAt(a, x, y);
            const rgb_color q = ColorAt(b, x, y);
            greatest = std::max(
                {greatest, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
        }
    }
    return greatest;
}

double Psnr(const QK_image* a, const QK_image* b) {
    if (a->width != b->width || a->height != b->height || !a->IsValid())
        return 0;
    double squares = 0;
    for (int y = 0; y < a->height; ++y) {
        for (int x = 0; x < a->width; ++x) {
            const rgb_color p = ColorAt(a, x, y);
            const rgb_color q = ColorAt(b, x, y);
            // Alpha is left out, so pictures that differ in transparency alone count as equal
            // here.
            for (const int d : {p.r - q.r, p.g - q.g, p.b - q.b})
                squares += double(d) * d;
        }
    }
    const double mean = squares / (3.0 * a->width * a->height);
    // Equal pictures would divide by zero, hence the fixed 99. If every channel is off by 1, the
    // mean is 1 and the result about 48.1 dB.
    return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

// The unary plus turns the bytes into ints, which print as numbers instead of characters.
void PrintTo(const rgb_color& color, std::ostream* out) {
    *out << "rgba(" << +color.r << ", " << +color.g << ", " << +color.b << ", " << +color.a << ")";
}
