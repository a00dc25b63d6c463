#pragma once

#include <gmock/gmock.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "base/text/qk_string_list.h"
#include "base/util/qk_error.h"
#include "media/movie/movie_formats.h"
#include "media/movie/qk_movie_reader.h"
#include "media/movie/qk_movie_writer.h"
#include "tests/media/support/numbered_movie.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

/// A test with the plug-ins loaded, a folder, and ffmpeg and ffprobe as the outside writer and reader.
class MovieTest : public testing::Test {
protected:
    static constexpr char kQuickTime[] = "Movie|QuickTime Movie";
    static constexpr char kMp4[] = "Preset|MP4 (H.264-AAC)";

    MovieTest() { QK_InitMediaPlugins(); }

    /// Returns the path of the file `name`. `arguments` are separated by spaces, and `input` comes before them.
    std::string Ffmpeg(const char* arguments, std::string_view name, const std::string& input = "") {
        std::vector<std::string> command{"ffmpeg", "-v", "error", "-y"};
        if (!input.empty())
            command.insert(command.end(), {"-i", input});
        for (const QK_String& argument : QK_String(arguments).Split(" "))
            command.push_back(argument.Std());
        command.push_back(fDir.Path(name));
        EXPECT_EQ(RunProgram(command).status, 0) << arguments;
        return command.back();
    }

    /// A sine whose peak is an eighth of full scale.
    std::string Tone(double seconds, std::string_view name = "tone.wav") {
        return Ffmpeg(QK_String::StringWithFormat("-f lavfi -i sine=440:r=44100:d=%g", seconds), name);
    }

    /// The values of some fields of the track "v" or "a", in ffprobe's order and separated by commas.
    static QK_String Probe(const std::string& path, const char* track, const std::string& fields) {
        QK_String values = RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", track,
                                       "-show_entries", "stream=" + fields, "-of", "csv=p=0", path})
                               .output;
        values.TrimAllWhitespace();
        return values;
    }

    static void ExpectNumberedFrames(const std::string& path, int frameCount, MovieBackEnds mode) {
        QK_MovieReader reader;
        reader.fMode = mode;
        ASSERT_TRUE(reader.Open(path.c_str()));
        ASSERT_EQ(reader.GetNumFrames(), frameCount);
        EXPECT_NEAR(reader.GetFps(), 24, 0.01);

        std::vector<int> order(2 * frameCount);
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin() + frameCount, order.end(), std::mt19937(4));
        order.resize(frameCount + std::min(frameCount, 48));
        const QK_BaseImage frame(reader.GetWidth(), reader.GetHeight());
        for (const int number : order) {
            ASSERT_TRUE(reader.ReadFrame(number, frame)) << number;
            ASSERT_EQ(FrameNumber(frame), number % frameCount);
        }
        const uint8_t* corner = frame.PixelPtr(frame.Width() - 1, frame.Height() - 1);
        EXPECT_EQ(corner[0], 255);
        EXPECT_NEAR(corner[1], kNumberedFrameColor.r, 5);
        EXPECT_NEAR(corner[2], kNumberedFrameColor.g, 5);
        EXPECT_NEAR(corner[3], kNumberedFrameColor.b, 5);
    }

    static int ErrorCode(const QK_Error* error) { return error ? error->fCode : 0; }

    TempDir fDir;
    QK_MovieWriter fWriter;
    QK_MovieReader fReader;
};
