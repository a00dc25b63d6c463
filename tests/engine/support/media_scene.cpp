/*
 * Makes media files on disk and loads pictures into a scene. Picture writes a PNG through the
 * image library, Quadrants paints an image and hands it to Picture, and movies and sounds come
 * from running ffmpeg, which must therefore be installed. A failed save or run fails the test but
 * does not stop the maker, which still returns the path.
 */
#include "tests/engine/support/media_scene.h"

#include "gfx/image/qk_image_ops.h"
#include "media/image/qk_image_io.h"
#include "tests/support/run_program.h"

MediaFiles::MediaFiles() {
    QK_ImageIo::InitImageLoader();
}

std::string MediaFiles::Picture(const char* name, const QK_BaseImage& pixels) const {
    const QK_Path path(Path(name));
    path.Parent().CreateDirs();
    EXPECT_EQ(QK_ImageIo::SaveImage(path, &pixels, QK_ImageIo::Format_PNG, 100), kResultOk);
    return path.Std();
}

std::string MediaFiles::Quadrants(const char* name, int width, int height) const {
    const QK_BaseImage pixels = SolidImage(width, height, kBlack);
    // The bounds are inclusive and the fills overlap, so their order matters: at 100 by 100, green
    // takes rows 0 to 49, blue columns 0 to 49, and red then covers the corner they share.
    QK_ImageOps::FillRect(pixels, {0, 0, width - 1, height / 2 - 1}, kGreen);
    QK_ImageOps::FillRect(pixels, {0, 0, width / 2 - 1, height - 1}, kBlue);
    QK_ImageOps::FillRect(pixels, {0, 0, width / 2 - 1, height / 2 - 1}, kRed);
    return Picture(name, pixels);
}

std::string MediaFiles::Movie(const char* name, const std::string& graph, const std::string& sound) const {
    std::vector<std::string> command = {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", graph};
    if (!sound.empty())
        command.insert(command.end(), {"-f", "lavfi", "-i", sound, "-c:a", "pcm_s16le"});
    command.insert(command.end(), {"-c:v", "png", "-pix_fmt", "rgb24", Path(name)});
    EXPECT_EQ(RunProgram(command).status, 0);
    return Path(name);
}

std::string MediaFiles::NumberedMovie(const char* name, int frames, int fps, const std::string& sound) const {
    // Frames count from 0, and 20 N fits in 8 bits up to frame 12, at level 240.
    return Movie(name,
                 "color=s=32x32:r=" + std::to_string(fps) + ",trim=end_frame=" + std::to_string(frames) +
                     ",format=gbrp,geq=r=20*N:g=20*N:b=20*N",
                 sound);
}

std::string MediaFiles::Sound(const char* name, const std::string& expression, float seconds, int rate) const {
    // The expression goes into the graph unquoted, so a comma or colon in it needs ffmpeg's
    // escapes.
    const std::string graph = "aevalsrc=" + expression + ":s=" + std::to_string(rate) + ":d=" + std::to_string(seconds);
    EXPECT_EQ(RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", graph, Path(name)}).status, 0);
    return Path(name);
}

std::string MediaFiles::SilentMovie(const char* name, int seconds) const {
    // Both sources are endless; -t comes after them and so limits the output.
    EXPECT_EQ(RunProgram({"ffmpeg",  "-v",
                          "error",   "-y",
                          "-f",      "lavfi",
                          "-i",      "color=c=red:s=16x16:r=1",
                          "-f",      "lavfi",
                          "-i",      "anullsrc=r=44100:cl=mono",
                          "-t",      std::to_string(seconds),
                          "-c:v",    "mpeg4",
                          "-c:a",    "aac",
                          "-b:a",    "8k",
                          Path(name)})
                  .status,
              0);
    return Path(name);
}

ImageLayer& MediaScene::AddImage(const std::string& path) {
    ImageLayer& layer = AddLayer<ImageLayer>();
    layer.SetSourceImage(path.c_str());
    return layer;
}
