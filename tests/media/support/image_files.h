#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "gfx/image/qk_base_image.h"
#include "tests/support/temp_dir.h"

/// Gradients that tell every direction and channel apart; with `withAlpha`, a third of it is half transparent and a
/// corner wholly.
QK_BaseImage MakeTestPicture(int width, int height, bool withAlpha);

/// The largest difference in any channel; 256 when the sizes differ. The colour of invisible pixels does not count.
int LargestPixelDifference(const QK_BaseImage& a, const QK_BaseImage& b);

/// A test with the image loader, a folder, and ImageMagick and ffmpeg as outside writers and readers.
/// `options` are separated by spaces.
class ImageFileTest : public testing::Test {
protected:
    ImageFileTest();

    /// Both return the path of the file `name` in the folder.
    std::string WriteWithMagick(const QK_BaseImage& picture, std::string_view options, std::string_view name);
    std::string WriteWithFfmpeg(const QK_BaseImage& picture, std::string_view options, std::string_view name);

    /// "file.psd[1]" is the first layer of a file. `options` come before the output, such as "-profile p.icc".
    QK_BaseImage ReadWithMagick(const std::string& path, std::string_view options = {});
    /// As Python's imaging library shows the file, converted to RGBA.
    QK_BaseImage ReadWithPil(const std::string& path);

    /// Through QK_ImageIo; empty on failure.
    static QK_BaseImage Load(const std::string& path, int maxSide = 0, bool defringe = false);

    TempDir fDir;

private:
    std::string WriteRawPixels(const QK_BaseImage& picture);
    /// "width height" on `sizeLine`, and the RGBA bytes in the file.
    static QK_BaseImage FromRawPixels(const std::string& sizeLine, const std::string& pixelsPath);
};
