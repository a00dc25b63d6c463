#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/layer/audio/audio_layer.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/layer/switch/transition.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_shape.h"
#include "engine/render/vexo_threaded_render_mgr.h"
#include "engine/story/plix_utils.h"
#include "engine/story/story_settings.h"
#include "gfx/image/qk_base_image.h"
#include "media/image/qk_image_io.h"
#include "media/movie/movie_formats.h"
#include "media/movie/qk_movie_writer.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/media_scene.h"
#include "tests/support/project_paths.h"
#include "tests/support/run_program.h"

namespace {

/// Pages of 48, 24 and 60 frames, in red, blue and green. The first fades into the second, and a tone plays throughout.
class StoryExport : public testing::TestWithParam<const char*> {
protected:
    static constexpr int kFrames = 133;

    StoryExport() {
        const std::unique_ptr<VexoDoc> doc = NewStory(3);
        doc->SetShape(64, 48);
        int index = 0;
        for (const auto& [frames, color] : {std::pair(48, kRed), {24, kBlue}, {60, kGreen}}) {
            VexoLayer* page = PlixUtils::GetPage(doc.get(), index++);
            PlixUtils::SetPageDuration(page, frames);
            PlixUtils::PanelMesh(PlixUtils::GetPanel(page, 0))->GetShape(0)->fMyStyle.fFillCol.SetValue(0, color);
        }
        PlixUtils::GetPage(doc.get(), 0)->Metadata()->Set(kTransitionKey, 100);
        PlixUtils::SetBackgroundAudio(doc.get(), fFiles.Sound("tone.wav", "sin(2000*t)/2", 1).c_str());
        doc->SetPath(fFiles.Path("story.plix").c_str());
        EXPECT_EQ(doc->Save("Story"), 0);
    }

    std::string Probe(const char* track, const char* field) const {
        return RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", track, "-show_entries",
                           std::string("stream=") + field, "-of", "csv=p=0", fMovie})
            .output;
    }

    /// The colour in the middle of the frames, from frame 1 on.
    std::vector<rgb_color> Colors() const {
        const std::string bytes = RunProgram({"ffmpeg", "-v", "error", "-i", fMovie, "-vf", "format=rgba,crop=1:1",
                                              "-fps_mode", "passthrough", "-f", "rawvideo", "-"})
                                      .output;
        std::vector<rgb_color> colors(bytes.size() / sizeof(rgb_color));
        std::memcpy(colors.data(), bytes.data(), colors.size() * sizeof(rgb_color));
        return colors;
    }

    /// From 0 to 1, of the sound after the tone's first second, when it has begun again.
    float LoudestAfterLooping() const {
        const std::string bytes =
            RunProgram({"ffmpeg", "-v", "error", "-i", fMovie, "-ss", "2", "-f", "s8", "-"}).output;
        return bytes.empty() ? 0 : float(std::ranges::max(std::vector<int8_t>(bytes.begin(), bytes.end()))) / 128;
    }

    MediaFiles fFiles;
    const std::string fMovie = fFiles.Path(std::string("story.") + GetParam());
};

TEST_P(StoryExport, TheMovieHasEveryPageTheCrossfadeAndTheSound) {
    ASSERT_EQ(
        RunProgram({BuildPath("tools/render_document"), fFiles.Path("story.plix"), fMovie, "--threads", "4"}).status,
        0);
    EXPECT_EQ(std::atoi(Probe("v", "nb_read_frames").c_str()), kFrames);
    EXPECT_NEAR(std::atof(Probe("a", "duration").c_str()), kFrames / 24.0, 0.05);
    EXPECT_NEAR(LoudestAfterLooping(), 0.5, 0.1);

    const std::vector<rgb_color> colors = Colors();
    ASSERT_EQ(std::ssize(colors), kFrames);
    for (int frame = 1; frame <= kFrames; ++frame) {
        const uint8_t faded = uint8_t(std::clamp(frame - 37, 0, 12) * 255 / 12);
        const rgb_color expected = frame >= 73 ? kGreen : rgb_color{uint8_t(255 - faded), 0, faded, 255};
        EXPECT_THAT(colors[frame - 1], IsNearColor(expected, 10)) << frame;
    }
}

// Each round of the looping background sound plays the whole tone once, and the next round begins as the first did:
// not with a frame of the tone's start, and then the start once more. A story saved before, whose loop did that, is
// put right as it is opened.
TEST_P(StoryExport, TheBackgroundSoundLoopsWithoutAStutter) {
    {
        std::ifstream saved(fFiles.Path("story.plix"), std::ios::binary);
        const std::unique_ptr<VexoDoc> older = ReadDocument(std::string(std::istreambuf_iterator<char>(saved), {}));
        ASSERT_TRUE(older);
        AnimVal& restarts = static_cast<AudioLayer&>(*older->Layer(1)).fJumpToFrame;
        restarts.Clear(0);
        restarts.SetValue(26, 0);
        restarts.SetKeyInterp(26, INTERP_CYCLE, -1, 1);
        older->SetPath(fFiles.Path("older.plix").c_str());
        ASSERT_EQ(older->Save("Story"), 0);
    }
    constexpr int kRate = 44100;
    for (const char* story : {"story.plix", "older.plix"}) {
        SCOPED_TRACE(story);
        ASSERT_EQ(RunProgram({BuildPath("tools/render_document"), fFiles.Path(story), fMovie}).status, 0);
        const std::string bytes = RunProgram({"ffmpeg", "-v", "error", "-i", fMovie, "-ac", "1", "-ar",
                                              std::to_string(kRate), "-f", "f32le", "-"})
                                      .output;
        std::vector<float> heard(bytes.size() / sizeof(float));
        std::memcpy(heard.data(), bytes.data(), heard.size() * sizeof(float));

        // The tone of one second lasts 24 frames at 24 a second, and the second round begins with the first sample of
        // frame 25: no frame of silence comes between the rounds.
        const size_t round = kRate;
        ASSERT_GT(heard.size(), round + kRate);
        double squares = 0;
        for (size_t i = kRate / 10; i < kRate * 9 / 10; ++i)
            squares += std::pow(heard[round + i] - heard[i], 2);
        EXPECT_LT(std::sqrt(squares / (kRate * 8 / 10)), 0.1);
    }
}

/// The files in `folder` that process `pid` has open, by the names that the kernel gives them.
std::set<std::string> OpenFilesIn(pid_t pid, const std::string& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), error);
        if (target.starts_with(folder + "/"))
            names.insert(target);
    }
    return names;
}

std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename());
    return names;
}

// A kill while the soundtrack is mixed, or while the movie is written, leaves nothing beside the movie: its temporary
// files have no names, or the next export of that movie removes them.
TEST_P(StoryExport, AKilledExportLeavesNothingBesideTheMovie) {
    const std::set<std::string> before = NamesIn(fFiles.Path());
    const std::string tool = BuildPath("tools/render_document");
    const std::string story = fFiles.Path("story.plix");
    const std::set<std::string> theDocument = {fFiles.Path("story.plix"), fFiles.Path("tone.wav")};
    for (size_t stage = 1; stage <= 2; ++stage) {
        std::vector<char*> argv = {const_cast<char*>(tool.c_str()), const_cast<char*>(story.c_str()),
                                   const_cast<char*>(fMovie.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);

        // Killed once it has had this many files of its own open beside the story, one after another or together.
        std::set<std::string> seen;
        int status = 0;
        while (seen.size() < stage && waitpid(pid, &status, WNOHANG) == 0) {
            for (const std::string& name : OpenFilesIn(pid, fFiles.Path()))
                if (!theDocument.contains(name))
                    seen.insert(name);
        }
        const bool killed = kill(pid, SIGKILL) == 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(killed && WIFSIGNALED(status)) << "the export ended before " << stage << " files were open";

        std::set<std::string> after = NamesIn(fFiles.Path());
        after.erase(std::filesystem::path(fMovie).filename());  // an earlier version, whole
        EXPECT_EQ(after, before) << "after a kill at stage " << stage;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, StoryExport, testing::Values("mov", "mp4"));

using StoryPictures = StoryExport;

/// Pictures keep their alpha: the page around the panel is clear in every frame, the crossfade's too, and the panel,
/// where both pages are opaque, stays opaque while its colour fades.
TEST_P(StoryPictures, EveryFrameHasTheSameBackground) {
    ASSERT_EQ(RunProgram({BuildPath("tools/render_document"), fFiles.Path("story.plix"), fMovie}).status, 0);
    const std::string bytes = RunProgram({"ffmpeg", "-v", "error", "-i", fFiles.Path("story_%05d.png"), "-vf",
                                          "format=rgba", "-f", "rawvideo", "-"})
                                  .output;
    constexpr int kWidth = 64, kHeight = 48;
    std::vector<rgb_color> pixels(bytes.size() / sizeof(rgb_color));
    std::memcpy(pixels.data(), bytes.data(), pixels.size() * sizeof(rgb_color));
    ASSERT_EQ(std::ssize(pixels), kFrames * kWidth * kHeight);
    for (int frame = 0; frame < kFrames; ++frame) {
        const rgb_color* picture = pixels.data() + frame * kWidth * kHeight;
        EXPECT_EQ(picture[0].a, 0) << frame;
        EXPECT_EQ(picture[kWidth * kHeight - 1].a, 0) << frame;
        EXPECT_EQ(picture[kHeight / 2 * kWidth + kWidth / 2].a, 255) << frame;
    }
    const rgb_color halfway = pixels[(36 + 6) * kWidth * kHeight + kHeight / 2 * kWidth + kWidth / 2];
    EXPECT_THAT(halfway, IsNearColor(rgb_color{128, 0, 128, 255}, 16));
}

INSTANTIATE_TEST_SUITE_P(Formats, StoryPictures, testing::Values("png"));

/// The pixels of the pictures that `pattern` names, in order, as red, green, blue and alpha.
std::vector<rgb_color> FramePixels(const std::string& pattern) {
    const std::string bytes =
        RunProgram({"ffmpeg", "-v", "error", "-i", pattern, "-vf", "format=rgba", "-f", "rawvideo", "-"}).output;
    std::vector<rgb_color> pixels(bytes.size() / sizeof(rgb_color));
    std::memcpy(pixels.data(), bytes.data(), pixels.size() * sizeof(rgb_color));
    return pixels;
}

constexpr int kTwoPagesWidth = 64, kTwoPagesHeight = 48, kTwoPagesFrames = 41;  // the pages' and the end frame

/// The frames of a story of two pages of 20 frames, which the transition joins in its last ten, as a see-through
/// picture sequence and as opaque pictures. The second page's panel covers the frame, the first's clear pixels too.
std::pair<std::vector<rgb_color>, std::vector<rgb_color>> TransitionBothWays(int transition, rgb_color background) {
    MediaFiles files;
    {
        const std::unique_ptr<VexoDoc> doc = NewStory(2);
        doc->SetShape(kTwoPagesWidth, kTwoPagesHeight);
        doc->SetBackCol(background);
        for (int index = 0; index < 2; ++index)
            PlixUtils::SetPageDuration(PlixUtils::GetPage(doc.get(), index), 20);
        VexoLayer* first = PlixUtils::GetPage(doc.get(), 0);
        first->Metadata()->Set(kTransitionKey, transition);
        first->Metadata()->Set(kTransitionDurationKey, 10);
        VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::GetPage(doc.get(), 1), 0);
        PlixUtils::PanelMesh(panel)->GetShape(0)->fMyStyle.fFillCol.SetValue(0, kGreen);
        panel->fScale.SetValue(0, {3, 3, 1});
        doc->SetPath(files.Path("story.plix").c_str());
        EXPECT_EQ(doc->Save("Story"), 0);
    }
    for (const char* format : {"png", "bmp"})
        EXPECT_EQ(RunProgram({BuildPath("tools/render_document"), files.Path("story.plix"),
                              files.Path("story." + std::string(format))})
                      .status,
                  0);
    std::pair pictures(FramePixels(files.Path("story_%05d.png")), FramePixels(files.Path("story_%05d.bmp")));
    EXPECT_EQ(std::ssize(pictures.first), kTwoPagesFrames * kTwoPagesWidth * kTwoPagesHeight);
    EXPECT_EQ(pictures.first.size(), pictures.second.size());
    return pictures;
}

/// A crumble crumbles a see-through picture sequence as it does the opaque frames of another format: the first page's
/// clear pixels took the tone of nothing, which no band of greys takes in, so that the second page never came
/// through them until the transition had ended.
TEST(StoryPictureFormats, ACrumbleCrumblesClearPixelsToo) {
    constexpr rgb_color kBackground = {100, 100, 100, 255};
    const auto [seeThrough, opaque] = TransitionBothWays(kTransitionCrumble, kBackground);
    ASSERT_EQ(seeThrough.size(), opaque.size());
    // Frame 20, the transition's last, shows the second page in the corner.
    EXPECT_THAT(opaque[19 * kTwoPagesWidth * kTwoPagesHeight], IsNearColor(kGreen, 8));
    for (size_t frame = 0; frame * kTwoPagesWidth * kTwoPagesHeight < seeThrough.size(); ++frame) {
        const rgb_color corner = seeThrough[frame * kTwoPagesWidth * kTwoPagesHeight];
        const rgb_color over = corner.a ? corner : kBackground;
        EXPECT_THAT(over, IsNearColor(opaque[frame * kTwoPagesWidth * kTwoPagesHeight], 8)) << "frame " << frame + 1;
    }
}

/// A fade darkens or lightens a see-through picture sequence as it does the opaque frames of another format, shown
/// over the story's background: its clear pixels stayed clear, so that the frame half-way was never black or white.
TEST(StoryPictureFormats, AFadeFadesClearPixelsToo) {
    constexpr rgb_color kBackground = {200, 120, 40, 255};
    for (const int transition : {kTransitionFadeToBlack, kTransitionFadeToWhite}) {
        SCOPED_TRACE(transition);
        const auto [seeThrough, opaque] = TransitionBothWays(transition, kBackground);
        ASSERT_EQ(seeThrough.size(), opaque.size());
        // Half-way, at frame 15, the whole frame is black or white, the corner as well.
        const rgb_color halfWay = seeThrough[14 * kTwoPagesWidth * kTwoPagesHeight];
        EXPECT_EQ(halfWay.a, 255);
        EXPECT_THAT(halfWay, IsNearColor(opaque[14 * kTwoPagesWidth * kTwoPagesHeight], 2));
        int unlike = 0;
        for (size_t pixel = 0; pixel < seeThrough.size(); ++pixel) {
            const bool near = testing::Value(ShownOver(seeThrough[pixel], kBackground), IsNearColor(opaque[pixel], 8));
            unlike += !near;
        }
        EXPECT_EQ(unlike, 0) << "of " << seeThrough.size() << " pixels";
    }
}

/// A movie that keeps its alpha keeps it through the crossfade too.
TEST(StorySeeThroughMovie, TheCrossfadeKeepsTheBackgroundClear) {
    QK_ImageIo::InitImageLoader();
    QK_InitMediaPlugins();
    constexpr int kWidth = 64, kHeight = 48, kFrames = 40;
    const std::unique_ptr<VexoDoc> doc = NewStory(2);
    doc->SetShape(kWidth, kHeight);
    for (int index = 0; index < 2; ++index)
        PlixUtils::SetPageDuration(PlixUtils::GetPage(doc.get(), index), 20);
    PlixUtils::GetPage(doc.get(), 0)->Metadata()->Set(kTransitionKey, 100);
    PlixUtils::BeginPlaybackTiming(doc.get());

    MediaFiles files;
    const std::string path = files.Path("story.mov");
    QK_BaseImage image(kWidth, kHeight);
    QK_MovieWriter writer;
    writer.fCodec = int(0x706E6720);  // 'png ', with alpha
    writer.fDepth = 32;
    ASSERT_TRUE(writer.Open(path.c_str(), doc->Fps(), kFrames, &image, "Movie|QuickTime Movie"));
    ASSERT_TRUE(writer.WillConvertToPremultipliedAlpha());
    VexoRenderOptions options;
    options.fDoc = doc.get();
    options.fImage = &image;
    options.fStartFrame = 1;
    options.fEndFrame = kFrames;
    options.fMovieWriter = &writer;
    options.fExportFormat = VexoExportFormat::FromString("Movie|QuickTime Movie");
    options.fOutputPath = path.c_str();
    VexoThreadedRenderMgr manager;
    manager.SetOptions(&options);
    while (manager.Tick()) {
    }
    const std::string failure = manager.Failure();
    ASSERT_EQ(failure, "");
    ASSERT_TRUE(writer.Close());

    const std::string bytes =
        RunProgram({"ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgba", "-"}).output;
    ASSERT_EQ(bytes.size(), size_t{kFrames} * kWidth * kHeight * 4);
    for (int frame = 0; frame < kFrames; ++frame)
        EXPECT_EQ(uint8_t(bytes[size_t(frame) * kWidth * kHeight * 4 + 3]), 0) << frame;
}

/// A transition longer than the page it ends takes the whole page and no more: the story's first frames showed the
/// first page well into its crossfade, and the first page never alone.
TEST(StoryPictureFormats, ATransitionLongerThanItsPageBeginsWithThePage) {
    constexpr int kPixels = kTwoPagesWidth * kTwoPagesHeight;
    MediaFiles files;
    {
        const std::unique_ptr<VexoDoc> doc = NewStory(2);
        doc->SetShape(kTwoPagesWidth, kTwoPagesHeight);
        int index = 0;
        for (const rgb_color color : {kRed, kGreen}) {
            VexoLayer* page = PlixUtils::GetPage(doc.get(), index++);
            PlixUtils::SetPageDuration(page, 20);
            VexoLayer* panel = PlixUtils::GetPanel(page, 0);
            PlixUtils::PanelMesh(panel)->GetShape(0)->fMyStyle.fFillCol.SetValue(0, color);
            panel->fScale.SetValue(0, {3, 3, 1});
        }
        VexoLayer* first = PlixUtils::GetPage(doc.get(), 0);
        first->Metadata()->Set(kTransitionKey, kTransitionCrossfade);
        first->Metadata()->Set(kTransitionDurationKey, 1000);  // the longest the duration dialog takes
        doc->SetPath(files.Path("story.plix").c_str());
        ASSERT_EQ(doc->Save("Story"), 0);
    }
    ASSERT_EQ(
        RunProgram({BuildPath("tools/render_document"), files.Path("story.plix"), files.Path("story.png")}).status, 0);
    const std::vector<rgb_color> pixels = FramePixels(files.Path("story_%05d.png"));
    ASSERT_EQ(std::ssize(pixels), kTwoPagesFrames * kPixels);
    const auto middle = [&](int frame) {
        return pixels[size_t(frame - 1) * kPixels + kPixels / 2 + kTwoPagesWidth / 2];
    };
    EXPECT_THAT(middle(1), IsNearColor(kRed, 2));
    EXPECT_THAT(middle(11), IsNearColor(rgb_color{128, 128, 0, 255}, 8));
    EXPECT_THAT(middle(21), IsNearColor(kGreen, 2));
}

}  // namespace
