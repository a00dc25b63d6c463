// A story whose pictures are named by paths of another machine, or of the place it lay before its folders moved, is
// drawn by the command-line renderer with the pictures that travelled with it; so is a model whose materials name such
// paths.

#include <gtest/gtest.h>

#include <filesystem>

#include "media/image/qk_image_io.h"
#include "tests/gfx/support/test_images.h"
#include "tests/support/project_paths.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr const char* kRed = "xc:#ff0000";
constexpr const char* kBlue = "xc:#0000ff";

/// The colour in the middle of a picture, as 0xRRGGBB.
uint32_t MiddleColour(const std::string& picture) {
    QK_BaseImage image;
    EXPECT_EQ(QK_ImageIo::LoadImage(picture.c_str(), &image), 0) << picture;
    if (!image.IsValid())
        return 0;
    const rgb_color colour = ColorAt(image.Image(), image.Width() / 2, image.Height() / 2);
    return uint32_t(colour.r) << 16 | uint32_t(colour.g) << 8 | colour.b;
}

/// The colour in the middle of the story's first frame, drawn by the tool at 8 x 8 into `picture`, as 0xRRGGBB; 0
/// where it could not be drawn.
uint32_t DrawnMiddleColour(const std::string& story, const std::string& picture) {
    std::filesystem::remove(picture);
    const int status = RunProgram({BuildPath("tools/render_document"), story, picture, "--size", "8x8"}).status;
    EXPECT_EQ(status, 0) << story;
    return status == 0 ? MiddleColour(picture) : 0;
}

void MakePicture(const std::string& path, std::vector<std::string> colours) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::vector<std::string> arguments = {"convert"};
    for (const std::string& colour : colours)
        arguments.insert(arguments.end(), {"-size", "8x8", colour});
    arguments.insert(arguments.end(), {"-depth", "8", "-type", "TrueColorAlpha", path});
    ASSERT_EQ(RunProgram(arguments).status, 0) << path;
}

TEST(MovedMedia, PicturesThatTravelledWithTheStoryAreDrawnWhereverItsPathsPointed) {
    QK_ImageIo::InitImageLoader();
    const TempDir folder;
    // The whole tree moved here: the story beside its art, as it lay at /home/ann before.
    MakePicture(folder.Path("b/art/red.png"), {kRed});
    MakePicture(folder.Path("b/story/textures/skin.png"), {kBlue});
    // A Photoshop picture whose one layer is blue over a red whole.
    MakePicture(folder.Path("b/story/cast.psd"), {kRed, kBlue});
    MakePicture(folder.Path("b/story/Two.png"), {kRed});
    MakePicture(folder.Path("b/story/two.png"), {kBlue});
    // Two folders above the story, as a home folder's pictures lie above a story in its folders: not of the story's.
    MakePicture(folder.Path("Pictures/far.png"), {kRed});
    const std::string made = folder.Path("b/story/made.plix");
    ASSERT_EQ(RunProgram({BuildPath("tools/render_document"), folder.Path("b/art/red.png"), made}).status, 0);
    const std::string text = ReadWholeFile(made);
    const std::string stored = "\"" + folder.Path("b/art/red.png") + "\"";
    ASSERT_NE(text.find(stored), text.npos);

    const struct {
        const char* written;
        uint32_t colour;  // 0: none is drawn
    } kCases[] = {
        {"/home/ann/art/red.png", 0xFF0000},
        {R"(C:\\Users\\ann\\art\\red.png)", 0xFF0000},
        {R"(C:\\Users\\ann\\story\\Textures\\Skin.PNG)", 0x0000FF},
        {"TEXTURES/skin.png", 0x0000FF},
        {R"(C:\\Users\\ann\\story\\cast.psd*0*)", 0x0000FF},
        // Which of two the other machine took for one is not guessed.
        {R"(C:\\Users\\ann\\story\\TWO.png)", 0},
        {R"(C:\\Users\\bob\\Pictures\\far.png)", 0},
        {"/home/bob/Pictures/far.png", 0},
    };
    for (const auto& [written, colour] : kCases) {
        SCOPED_TRACE(written);
        std::string moved = text;
        moved.replace(moved.find(stored), stored.size(), std::string("\"") + written + "\"");
        const std::string story = folder.Write("b/story/story.plix", moved);
        const std::string picture = folder.Path("frame.png");
        std::filesystem::remove(picture);
        const int status = RunProgram({BuildPath("tools/render_document"), story, picture, "--size", "8x8"}).status;
        if (colour == 0) {
            EXPECT_NE(status, 0);
            continue;
        }
        EXPECT_EQ(status, 0);
        if (status == 0) {
            EXPECT_EQ(MiddleColour(picture), colour);
        }
    }
}

TEST(MovedMedia, AModelsPicturesAreFoundFromTheStorysFolderAfterTheModelsOwn) {
    QK_ImageIo::InitImageLoader();
    const TempDir folder;
    // The story keeps its models in folders of their own and their pictures in one at its root.
    MakePicture(folder.Path("b/story/textures/hull.png"), {kBlue});
    MakePicture(folder.Path("b/story/textures/both.png"), {kBlue});
    MakePicture(folder.Path("b/story/models/ship/textures/both.png"), {kRed});
    // Two folders above the story: not of the story's.
    MakePicture(folder.Path("Pictures/far.png"), {kRed});
    const std::string model = folder.Write("b/story/models/ship/ship.obj",
                                           "mtllib ship.mtl\n"
                                           "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
                                           "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                           "usemtl skin\nf 1/1 2/2 3/3 4/4\n");

    const struct {
        const char* written;
        uint32_t colour;  // 0: the model's picture is missing
    } kCases[] = {
        {R"(C:\Users\ann\story\textures\hull.png)", 0x0000FF},
        {"/home/ann/story/textures/hull.png", 0x0000FF},
        // The model's own folders come first.
        {R"(C:\Users\ann\story\textures\both.png)", 0xFF0000},
        {R"(C:\Users\bob\Pictures\far.png)", 0},
        {"/home/bob/Pictures/far.png", 0},
    };
    for (const auto& [written, colour] : kCases) {
        SCOPED_TRACE(written);
        folder.Write("b/story/models/ship/ship.mtl", std::string("newmtl skin\nKd 1 1 1\nmap_Kd ") + written + "\n");
        const std::string story = folder.Path("b/story/story.plix");
        std::filesystem::remove(story);
        const int made = RunProgram({BuildPath("tools/render_document"), model, story}).status;
        if (colour == 0) {
            EXPECT_NE(made, 0);
            continue;
        }
        ASSERT_EQ(made, 0);
        EXPECT_EQ(DrawnMiddleColour(story, folder.Path("frame.png")), colour);
    }
}

TEST(MovedMedia, AStoryReachedThroughALinkFindsItsPicturesBesideTheFileTheLinkLeadsTo) {
    QK_ImageIo::InitImageLoader();
    const TempDir folder;
    // The story and its art lie in the project; the desktop has a link to the story, and art of its own.
    MakePicture(folder.Path("project/art/face.png"), {kRed});
    MakePicture(folder.Path("desktop/art/face.png"), {kBlue});
    const std::string story = folder.Path("project/story.plix");
    ASSERT_EQ(RunProgram({BuildPath("tools/render_document"), folder.Path("project/art/face.png"), story}).status, 0);
    // Beside the story, the picture is named from its folder.
    ASSERT_NE(ReadWholeFile(story).find("\"art/face.png\""), std::string::npos);
    std::filesystem::create_symlink("../project/story.plix", folder.Path("desktop/story.plix"));
    const std::string picture = folder.Path("frame.png");

    // Read through the link, the story's own picture is drawn, not the one beside the link.
    EXPECT_EQ(DrawnMiddleColour(folder.Path("desktop/story.plix"), picture), 0xFF0000u);

    // Saved through a link into another folder, the story names the desktop's picture so that it is found from there.
    const std::string desktopStory = folder.Path("desktop/own.plix");
    ASSERT_EQ(
        RunProgram({BuildPath("tools/render_document"), folder.Path("desktop/art/face.png"), desktopStory}).status, 0);
    std::filesystem::create_directories(folder.Path("elsewhere"));
    std::filesystem::create_symlink("../elsewhere/saved.plix", folder.Path("desktop/saved.plix"));
    ASSERT_EQ(RunProgram({BuildPath("tools/render_document"), desktopStory, folder.Path("desktop/saved.plix")}).status,
              0);
    ASSERT_TRUE(std::filesystem::is_symlink(folder.Path("desktop/saved.plix")));
    EXPECT_EQ(DrawnMiddleColour(folder.Path("elsewhere/saved.plix"), picture), 0x0000FFu);
}

TEST(MovedMedia, AStorySavedThroughARelativeLinkKeepsNamingItsPicturesFromItsFolder) {
    QK_ImageIo::InitImageLoader();
    const TempDir folder;
    MakePicture(folder.Path("project/art/face.png"), {kRed});
    const std::string story = folder.Path("project/story.plix");
    // Saved onto links that reach it as "desktop/../project/story.plix", through a linked folder whose parent is
    // another, and as "deep/project/../../project/story.plix"; and from a path that takes a step back itself.
    std::filesystem::create_directories(folder.Path("deep/desktop"));
    std::filesystem::create_directories(folder.Path("deep/project"));
    std::filesystem::create_symlink("deep/desktop", folder.Path("desktop"));
    std::filesystem::create_symlink("../project/story.plix", folder.Path("deep/desktop/story.plix"));
    std::filesystem::create_symlink("../../project/story.plix", folder.Path("deep/project/story.plix"));
    const struct {
        const char* from;
        const char* link;
    } cases[] = {{"project/story.plix", "desktop/story.plix"},
                 {"project/story.plix", "deep/project/story.plix"},
                 {"deep/../project/story.plix", "deep/desktop/story.plix"}};
    for (const auto& [from, link] : cases) {
        SCOPED_TRACE(std::string(from) + " onto " + link);
        ASSERT_EQ(RunProgram({BuildPath("tools/render_document"), folder.Path("project/art/face.png"), story}).status,
                  0);
        ASSERT_EQ(RunProgram({BuildPath("tools/render_document"), folder.Path(from), folder.Path(link)}).status, 0);
        EXPECT_TRUE(std::filesystem::is_symlink(folder.Path(link)));
        // The picture is still named from the story's folder, so that the project can move as a whole.
        EXPECT_NE(ReadWholeFile(story).find("\"art/face.png\""), std::string::npos);
    }
    std::filesystem::rename(folder.Path("project"), folder.Path("moved"));
    MakePicture(folder.Path("project/art/face.png"), {kBlue});
    EXPECT_EQ(DrawnMiddleColour(folder.Path("moved/story.plix"), folder.Path("frame.png")), 0xFF0000u);
}

}  // namespace
