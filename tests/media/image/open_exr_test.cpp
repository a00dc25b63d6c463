/*
 * Loads OpenEXR files, written by ffmpeg or by the OpenEXR library, and checks how their floats
 * become 8-bit pixels, then that damaged copies do not bring the loader down.
 */
#include <ImfFloatAttribute.h>
#include <ImfHeader.h>
#include <ImfRgbaFile.h>

#include "media/image/library/ez_image.h"
#include "tests/media/support/damaged_files.h"
#include "tests/media/support/image_files.h"

namespace {

using OpenExr = ImageFileTest;

constexpr char kLinearHalf[] = "-vf format=gbrapf32le,geq=r=0.5:g=1:b=0:a=0.5";

TEST_F(OpenExr, LinearHalfIsShownAs186) {
    const QK_BaseImage image = Load(WriteWithFfmpeg(QK_BaseImage(5, 3), kLinearHalf, "a.exr"));
    ASSERT_EQ(image.Width(), 5);
    // Colour is gamma encoded, 0.5^(1/2.2) * 255 = 186, while alpha stays linear: 0.5 * 255 =
    // 127.5, cut to 127.
    EXPECT_EQ(image.Row32(2)[4], (Pixel32{127, 186, 255, 0}));
}

TEST_F(OpenExr, FollowsTheFilesGammaAndDataWindow) {
    const std::string path = fDir.Path("a.exr");
    {
        const Imath::Box2i window({-3, 7}, {-3, 8});
        Imf::Header header(window, window);
        header.insert("zelkoGamma", Imf::FloatAttribute(1));
        Imf::RgbaOutputFile file(path.c_str(), header);
        Imf::Rgba pixels[4];
        // Pixel (x, y) is read at base + x, as the row stride is 0; x is -3, so both rows come
        // from pixels[0].
        file.setFrameBuffer(pixels + 3, 1, 0);
        for (const Imf::Rgba& row : {Imf::Rgba(0.5f, 7, -1, 1), Imf::Rgba(0, 0.25f, 1, 2)}) {
            pixels[0] = row;
            file.writePixels();
        }
    }
    const QK_BaseImage image = Load(path);
    ASSERT_EQ(image.Height(), 2);
    // With a gamma of 1, 0.5 stays at 127; 7 and -1 clamp to 255 and 0.
    EXPECT_EQ(image.Row32(0)[0], (Pixel32{255, 127, 255, 0}));
    EXPECT_EQ(image.Row32(1)[0], (Pixel32{255, 0, 63, 255}));

    EzImage source;
    ASSERT_EQ(source.Load(path.c_str()), 0);
    uint32_t flipped[2];
    source.CopyToARGB32(reinterpret_cast<char*>(flipped), 4, true);
    EXPECT_EQ(flipped[0], 0xFF003FFFu);
    EXPECT_EQ(flipped[1], 0xFF7FFF00u);
}

TEST_F(OpenExr, SurvivesDamage) {
    const std::string whole =
        ReadWholeFile(WriteWithFfmpeg(MakeTestPicture(20, 40, true), "-compression zip16", "a.exr"));
    int failures = 0;
    for (const std::string& damaged : DamagedCopies(whole, 80))
        failures += !Load(fDir.Write("a.exr", damaged)).IsValid();
    EXPECT_GT(failures, 0);
}

}  // namespace
