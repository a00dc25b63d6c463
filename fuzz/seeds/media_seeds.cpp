// Seeds of the sound, movie and OpenEXR readers, written by ffmpeg as the tests write theirs, and of the picture
// decoder's answers.

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "fuzz/seeds/seed_maker.h"
#include "tests/media/support/image_files.h"
#include "tests/support/project_paths.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

/// The tests' outside writers, outside a test.
class Writers : public ImageFileTest {
public:
    using ImageFileTest::WriteWithFfmpeg;

private:
    void TestBody() override {}
};

// A twentieth of a second of a tone in each form, since a fuzzer's speed follows the size of its inputs.
constexpr std::pair<const char*, const char*> kSounds[] = {
    {"short.wav", "pcm_s16le"},     {"float.wav", "pcm_f32le"}, {"byte.wav", "pcm_u8"},
    {"adpcm.wav", "adpcm_ima_wav"}, {"alaw.wav", "pcm_alaw"},   {"wide.wav", "pcm_s24le"},
};

void Sounds(const SeedFolder& seeds) {
    const TempDir folder;
    for (const auto& [name, codec] : kSounds) {
        const std::string path = folder.Path(name);
        const ProgramResult written =
            RunProgram({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                        "sine=frequency=440:sample_rate=8000:duration=0.05", "-ac", "2", "-c:a", codec, path});
        if (written.status != 0)
            throw std::runtime_error("cannot write " + path);
        seeds.AddFile(name, path);
    }
}

void OpenExrPictures(const SeedFolder& seeds) {
    Writers writers;
    const QK_BaseImage picture = MakeTestPicture(16, 12, true);
    for (const char* compression : {"none", "rle", "zip1", "zip16"}) {
        const std::string name = std::string(compression) + ".exr";
        seeds.AddFile(name, writers.WriteWithFfmpeg(picture, std::string("-compression ") + compression, name));
    }
    seeds.AddFile("half.exr", writers.WriteWithFfmpeg(picture, "-format half", "half.exr"));
}

/// Answers of the picture decoder: a picture of 6 by 4, no picture, and a picture cut short.
void DecoderReplies(const SeedFolder& seeds) {
    const auto sizeOf = [](uint32_t width, uint32_t height) {
        std::string bytes(8, '\0');
        std::memcpy(bytes.data(), &width, 4);
        std::memcpy(bytes.data() + 4, &height, 4);
        return bytes;
    };
    std::string rows;
    for (int pixel = 0; pixel < 6 * 4; ++pixel)
        rows += std::string{char(pixel * 10), char(255 - pixel), char(pixel), '\xFF'};
    seeds.Add("picture.bin", sizeOf(6, 4) + rows);
    seeds.Add("none.bin", sizeOf(0, 0));
    seeds.Add("cut.bin", sizeOf(6, 4) + rows.substr(0, 30));
    // A picture of inks: a profile that says it is one of theirs, and each pixel's inks after it.
    std::string profile(128, '\0');
    profile.replace(16, 4, "CMYK");
    const uint32_t profileHeader[2] = {uint32_t(profile.size()), 1};
    std::string header(sizeof profileHeader, '\0');
    std::memcpy(header.data(), profileHeader, sizeof profileHeader);
    seeds.Add("inks.bin", sizeOf(6, 4) + rows + header + profile + rows);
}

// Movies of a few frames of 32 by 24 in the kinds that people import: the frames' numbers, and sound beside them.
constexpr std::pair<const char*, const char*> kMovies[] = {
    {"mpeg4.mov", "-c:v mpeg4 -q:v 5"},
    {"h264.mp4", "-c:v libx264 -pix_fmt yuv420p -bf 2 -g 2"},
    {"mjpeg.avi", "-c:v mjpeg -q:v 8"},
    {"png.mov", "-c:v png -pix_fmt rgba"},
    // Pixels eight times as wide as high, the widest that are shown so: the shape is read from the header.
    {"stretched.mov", "-c:v mpeg4 -q:v 5 -vf setsar=8"},
};

void Movies(const SeedFolder& seeds) {
    const TempDir folder;
    for (const auto& [name, codec] : kMovies) {
        const std::string path = folder.Path(name);
        std::vector<std::string> command = {"ffmpeg",
                                            "-v",
                                            "error",
                                            "-nostdin",
                                            "-y",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "testsrc=size=32x24:rate=8:duration=0.5",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "sine=frequency=440:sample_rate=8000:duration=0.5",
                                            "-shortest"};
        for (size_t start = 0, blank; start != std::string::npos;
             start = blank == std::string::npos ? blank : blank + 1) {
            blank = std::string_view(codec).find(' ', start);
            command.emplace_back(std::string_view(codec).substr(start, blank - start));
        }
        command.push_back(path);
        if (RunProgram(command).status != 0)
            throw std::runtime_error("cannot write " + path);
        seeds.AddFile(name, path);
    }
}

/// The presets that come with the movie plug-in, and a small file of one preset.
void MediaPresets(const SeedFolder& seeds) {
    seeds.AddFile("shipped.xml", SourcePath("plugins/movies/presets.xml"));
    seeds.Add("one.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<MediaPresets>
  <MediaPreset name="Small" default="mp4" extensions="mp4;m4v" container="mp4">
    <video encoder="libx264" pixels="yuv420p" size="480x320" bitrate="900kbps"/>
    <audio encoder="aac" bitrate="128kbps" samplerate="44100"/>
  </MediaPreset>
</MediaPresets>
)");
}

const SeedRegistration kSeeds[] = {
    {"decoder_reply", DecoderReplies},
    {"media_preset", MediaPresets},
    {"wav", Sounds},
    {"exr", OpenExrPictures},
    {"movie", Movies},
};

}  // namespace
