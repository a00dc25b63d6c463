/*
 * Checks how brushes are read from picture files and folders, looked up by name and handed to a
 * style. Tests write pictures into a temporary folder and load them into the global brush list,
 * either one at a time through Install or by having the folder listed. Images, textures and
 * thumbnails are then asked for, in places from several threads at once, and compared with sizes
 * and colours worked out from the input. The list outlives a test, so the fixture empties it at
 * the end.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <thread>
#include <vector>

#include "engine/style/brush_list.h"
#include "engine/style/m_brush.h"
#include "engine/style/m_style.h"
#include "engine/vexo_globals.h"
#include "gfx/gl/qk_texture_object.h"
#include "media/image/qk_image_io.h"
#include "tests/gfx/support/gl_context.h"
#include "tests/gfx/support/test_images.h"
#include "tests/support/temp_dir.h"

namespace {

class Brush : public testing::Test {
protected:
    Brush() { QK_ImageIo::InitImageLoader(); }
    ~Brush() override {
        // Comes before the clear, so that brushes it may still add to the global list are dropped
        // as well.
        AddAskedBrushes();
        VexoGlobals::BrushList.clear();
    }

    // A name may contain a folder, which is created first. A failing ASSERT leaves only this
    // helper; the calling test runs on.
    void WritePicture(const std::string& name, int width, int height, rgb_color color) {
        const QK_Path path(fFolder.Path(name));
        const QK_BaseImage image = SolidImage(width, height, color);
        path.Parent().CreateDirs();
        ASSERT_EQ(QK_ImageIo::SaveImage(path, &image, QK_ImageIo::Format_PNG, 100), kResultOk);
    }

    // The list owns the brush on the heap, so the reference holds while the list grows, until it
    // is cleared. The result of Load goes unchecked, which lets tests install names that have no
    // picture.
    M_Brush& Install(const std::string& name) {
        M_Brush& brush = *VexoGlobals::BrushList.emplace_back(std::make_unique<M_Brush>());
        brush.Load(fFolder.Path(name).c_str());
        return brush;
    }

    TempDir fFolder;
};

TEST_F(Brush, TakesItsSettingsFromItsName) {
    const struct {
        const char* name;
        bool align;
        float degrees;
        float spacing;
        bool randomize;
        bool randomOrder;
    } cases[] = {
        {"Plain.png", false, 360, 0.25f, true, true},     {"Plain_.png", false, 360, 0.25f, true, true},
        {"Chalk_0_90.png", false, 90, 0.25f, true, true}, {"Leaves_1_22.5_30_1_0.png", true, 22.5f, 0.3f, false, false},
        {"Odd_1_x_30.png", true, 360, 0.25f, true, true},
    };
    // No picture is written, so the settings come from the name alone. In Leaves_1_22.5_30_1_0 the
    // 30 is a percentage and gives 0.3; in Odd_1_x_30 the unreadable x leaves both the angle and
    // the spacing after it at their defaults.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const M_Brush& brush = Install(test.name);
        EXPECT_EQ(brush.fAlign, test.align);
        EXPECT_NEAR(brush.fJitter * 180 / kPi, test.degrees, 1e-3);
        EXPECT_FLOAT_EQ(brush.fSpacing, test.spacing);
        EXPECT_EQ(brush.fRandomize, test.randomize);
        EXPECT_EQ(brush.fRandomOrder, test.randomOrder);
    }
}

TEST_F(Brush, TurnsDarknessIntoInk) {
    WritePicture("grey.png", 512, 128, {55, 55, 55, 255});
    WritePicture("veil.png", 8, 8, {0, 0, 0, 100});
    const struct {
        const char* name;
        int width;
        uint8_t ink;
        bool isColor;
        int thumbnailHeight;
    } cases[] = {{"grey.png", 256, 200, false, 16}, {"veil.png", 8, 100, true, 8}, {"missing.png", 64, 255, false, 64}};
    // Ink is the darkness of the opaque grey, 255 - 55 = 200, but the alpha of the translucent
    // veil, 100. Thumbnails keep the proportions, 512 by 128 becoming 64 by 16, and the 8 pixel
    // picture is not enlarged.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        M_Brush& brush = Install(test.name);
        EXPECT_FALSE(brush.MipMap()->IsValid());
        {
            const auto render = [&] { EXPECT_TRUE(brush.Texture() && brush.MipMap()->Width() == test.width); };
            // Both threads ask for a texture that is not yet built. Leaving the block joins them,
            // so the checks below see finished work.
            const std::jthread threads[] = {std::jthread(render), std::jthread(render)};
        }
        EXPECT_EQ(ColorAt(*brush.DrawTexture(), 3, 3), (rgb_color{255, 255, 255, test.ink}));
        EXPECT_EQ(brush.fIsColor, test.isColor);
        EXPECT_EQ(brush.Thumbnail()->Height(), test.thumbnailHeight);
    }
}

TEST_F(Brush, StacksAFolderOfPictures) {
    for (const auto& [count, cell] : {std::pair(3, 100), std::pair(30, 68)}) {
        const std::string folder = "Multi" + std::to_string(count) + ".png";
        // Numbers from 100 up have three digits, so order by name is also order by number.
        for (int i = 0; i < count; ++i)
            WritePicture(folder + "/" + std::to_string(100 + i) + ".png", 100, 100, {uint8_t(i * 8), 0, 0, 255});
        M_Brush& brush = Install(folder);
        EXPECT_TRUE(brush.IsMultiBrush());
        EXPECT_EQ(brush.Image()->Image()->Bounds(), QK_Rect(0, 0, cell - 1, count * cell - 1));
        // Row 2 * cell is the first of the third picture, whose red is 2 * 8 = 16.
        EXPECT_EQ(ColorAt(*brush.Image(), 5, 2 * cell).r, 16);
        EXPECT_EQ(MaxDifference(*brush.Thumbnail(), SolidImage(64, 64, {0, 0, 0, 255})), 0);
    }
}

// Opened, a pipe that has a picture's name would wait for ever for something to write into it.
TEST_F(Brush, APipeWithThePictureNameIsNeitherABrushNorACell) {
    WritePicture("Stack.png/1.png", 16, 16, {0, 0, 0, 255});
    WritePicture("Stack.png/3.png", 16, 16, {0, 0, 0, 255});
    const char* const pipes[] = {"Pipe.png", "Stack.png/2.png"};
    for (const char* pipe : pipes)
        ASSERT_EQ(mkfifo(fFolder.Path(pipe).c_str(), 0600), 0) << pipe;

    // What the brush dialog and a stroke ask of every brush.
    std::future<void> loaded = std::async(std::launch::async, [this] {
        AddBrushesFrom({QK_Path(fFolder.Path())});
        for (const std::unique_ptr<M_Brush>& brush : VexoGlobals::BrushList) {
            brush->Thumbnail();
            brush->Texture();
        }
    });
    // A pipe that was opened after all is let go, each time, by a writer that comes and goes.
    if (loaded.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
        ADD_FAILURE() << "a pipe was opened";
    while (loaded.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        for (const char* pipe : pipes) {
            // A non-blocking open for writing fails while nobody reads the pipe. Success means the
            // loader hangs on it, and closing gives it the end of the file.
            if (const int writer = open(fFolder.Path(pipe).c_str(), O_WRONLY | O_NONBLOCK); writer >= 0)
                close(writer);
        }
    }
    EXPECT_EQ(M_Brush::FindBrush("Pipe.png"), nullptr);
    M_Brush* stack = M_Brush::FindBrush("Stack.png");
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->Image()->Image()->Bounds(), QK_Rect(0, 0, 15, 31)) << "the two pictures";
}

// A job that draws no brush stroke has no folder listed; the first look-up, from whichever thread, lists it once.
TEST_F(Brush, AFolderToBeListedWhenAskedIsListedAtTheFirstLookUp) {
    WritePicture("early.png", 8, 8, {0, 0, 0, 255});
    AddBrushesFromWhenAsked({QK_Path(fFolder.Path())});
    EXPECT_TRUE(VexoGlobals::BrushList.empty()) << "listed before a brush was asked for";
    // Written after the request, so finding it shows that the folder was read at the look-up.
    WritePicture("late.png", 8, 8, {0, 0, 0, 255});

    std::vector<std::future<M_Brush*>> lookUps;
    for (int i = 0; i < 4; ++i)
        lookUps.push_back(std::async(std::launch::async, [] { return M_Brush::FindBrush("late.png"); }));
    for (std::future<M_Brush*>& found : lookUps)
        EXPECT_NE(found.get(), nullptr);
    EXPECT_NE(M_Brush::FindBrush("early.png"), nullptr);
    EXPECT_EQ(VexoGlobals::BrushList.size(), 2u) << "listed more than once";
}

TEST_F(Brush, IsFoundByAStyleWhoseTextureFollowsTheTint) {
    const GLContext context(4, 4);
    WritePicture("leaf.png", 8, 8, {0, 200, 0, 100});
    M_Brush& first = Install("leaf.png");
    // Shares its file name with the first brush; the style must settle on the one listed earlier.
    Install("mine/leaf.png");

    M_Style style;
    style.fBrushName = "leaf.png";
    style.UpdateBrush(false);
    EXPECT_EQ(style.fBrush, &first);
    EXPECT_TRUE(style.fBrushIsColor);
    EXPECT_FALSE(style.fBrushGLTexture);
    for (const bool tint : {true, false}) {
        style.fBrushTint = tint;
        style.UpdateBrush(true);
        EXPECT_EQ(style.fBrushGLTexture.Get()->fSource, (tint ? first.Texture() : first.Image())->Image());
    }
}

}  // namespace
