// The pictures of a story, as the render tool reads them: each is checked before any output, and its pixels are
// decoded only for the frames that draw it.

#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/document/vexo_doc.h"
#include "engine/story/plix_utils.h"
#include "tests/engine/support/documents.h"
#include "tests/support/project_paths.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using testing::HasSubstr;

constexpr int kPageFrames = 10;
/// A frame in the middle of each of the three pages, which follow each other from frame 1.
constexpr const char* kFrameOfPage[] = {"5", "15", "25"};

/// A story of 64 x 48 whose pages each show one of the pictures, of the folder, in that order.
std::string WriteStory(const TempDir& folder, const char* name, const std::vector<std::string>& pictures) {
    const std::unique_ptr<VexoDoc> doc = NewStory(int(pictures.size()));
    doc->SetShape(64, 48);
    for (int index = 0; index < std::ssize(pictures); ++index) {
        PlixUtils::SetPageDuration(PlixUtils::GetPage(doc.get(), index), kPageFrames);
        PlixUtils::SetCurrentPage(doc.get(), index);
        EXPECT_TRUE(PlixUtils::AddMedia(doc.get(), folder.Path(pictures[size_t(index)]).c_str(), true, nullptr));
    }
    doc->SetPath(folder.Path(name).c_str());
    EXPECT_EQ(doc->Save("Story"), 0);
    return folder.Path(name);
}

/// Makes a picture with ImageMagick.
void Convert(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "convert");
    ASSERT_EQ(RunProgram(arguments).status, 0);
}

/// Standard error and the exit status of the tool.
ProgramResult Render(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(),
                     {"sh", "-c", "\"$0\" \"$@\" 2>&1 >/dev/null", BuildPath("tools/render_document")});
    return RunProgram(arguments);
}

/// Runs the tool and prints the most memory that it held at once, in kilobytes, or 0 when it failed. A child's peak
/// counts the memory of the process that it was forked from, so that this one is forked from a small one.
constexpr const char* kPeakOfRun = R"(
import resource, subprocess, sys
done = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss if done else 0)
)";

long PeakKilobytes(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {"python3", "-c", kPeakOfRun, BuildPath("tools/render_document")};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return std::stol("0" + RunProgram(words).output);
}

/// Three pages of large pictures, a PNG and two JPEG files, and the first page alone.
class PicturesOfAStory : public testing::Test {
protected:
    PicturesOfAStory() {
        Convert({"-size", "3000x2000", "gradient:red-blue", fFolder.Path("one.png")});
        Convert({"-size", "3000x2000", "gradient:green-yellow", "-quality", "90", fFolder.Path("two.jpg")});
        Convert({"-size", "3000x2000", "gradient:white-black", "-quality", "90", fFolder.Path("three.jpg")});
        fStory = WriteStory(fFolder, "story.plix", {"one.png", "two.jpg", "three.jpg"});
        fFirstPage = WriteStory(fFolder, "first.plix", {"one.png"});
    }

    /// Cuts a picture to half its length: its header still reads, its pixels do not.
    void CutShort(const char* name) const {
        const std::string whole = ReadWholeFile(fFolder.Path(name));
        fFolder.Write(name, whole.substr(0, whole.size() / 2));
    }

    TempDir fFolder;
    std::string fStory;
    std::string fFirstPage;
};

// One frame of the first page decodes its own picture, not those of the other pages: the job held as much memory as
// that of a story of the first page alone, where it held the three pictures, 24 MB each, and failed where another
// page's picture was damaged past its header.
TEST_F(PicturesOfAStory, OneFrameDecodesOnlyThePicturesItDraws) {
    const std::string frame = fFolder.Path("frame.png");
    const long story = PeakKilobytes({fStory, frame, "--frames", kFrameOfPage[0], kFrameOfPage[0]});
    const long alone = PeakKilobytes({fFirstPage, frame, "--frames", kFrameOfPage[0], kFrameOfPage[0]});
    ASSERT_GT(story, 0);
    ASSERT_GT(alone, 0);
    EXPECT_LT(story - alone, 12 * 1024) << story << " kB against " << alone << " kB for the first page alone";

    const std::string whole = ReadWholeFile(frame);
    CutShort("two.jpg");
    CutShort("three.jpg");
    const ProgramResult drawn = Render({fStory, frame, "--frames", kFrameOfPage[0], kFrameOfPage[0]});
    EXPECT_EQ(drawn.status, 0) << drawn.output;
    EXPECT_EQ(WithoutLeakCheckerReport(drawn.output), "");
    EXPECT_EQ(ReadWholeFile(frame), whole);
}

// A picture whose header reads but whose pixels do not fails the job at the first frame that draws it, with the words
// of a picture that does not read at all. No single picture is left, and a movie made before stays as it was, where
// the frames before took its place. A picture sequence keeps the frames before, but the job says that it failed. Any
// picture that does not read from its header, on any page, fails the job before it draws anything, as it did.
TEST_F(PicturesOfAStory, APictureThatDoesNotReadFailsTheJob) {
    const std::string two = ReadWholeFile(fFolder.Path("two.jpg"));
    CutShort("two.jpg");
    const std::string damaged =
        "Could not read " + fFolder.Path("two.jpg") + ": It is damaged, or it is in no picture format";
    const std::string frame = fFolder.Path("frame.png");
    // A movie made before.
    const std::string movie = fFolder.Write("story.mp4", "earlier");
    const std::vector<std::vector<std::string>> kJobs = {
        {fStory, frame, "--frames", kFrameOfPage[1], kFrameOfPage[1]},
        {fStory, fFolder.Path("seq.png"), "--threads", "1"},
        {fStory, fFolder.Path("seq.png"), "--threads", "4"},
        {fStory, movie, "--threads", "4"},
    };
    for (const auto& job : kJobs) {
        SCOPED_TRACE(job[1] + " " + job.back());
        const ProgramResult result = Render(job);
        EXPECT_EQ(result.status, 1);
        EXPECT_THAT(result.output, HasSubstr(damaged));
        EXPECT_FALSE(std::filesystem::exists(frame));
        EXPECT_EQ(ReadWholeFile(movie), "earlier");
        // No frame of the second page went out.
        for (int number = kPageFrames + 1; number <= 2 * kPageFrames; ++number)
            EXPECT_FALSE(
                std::filesystem::exists(fFolder.Path("seq_" + std::to_string(100000 + number).substr(1) + ".png")));
    }

    fFolder.Write("two.jpg", two);
    const std::pair<const char*, const char*> kUnread[] = {
        {"The file is missing.", nullptr},
        {"It is damaged, or it is in no picture format", "JFIF? no"},
    };
    for (const auto& [reason, contents] : kUnread) {
        SCOPED_TRACE(reason);
        if (contents)
            fFolder.Write("three.jpg", contents);
        else
            std::filesystem::remove(fFolder.Path("three.jpg"));
        const ProgramResult result = Render({fStory, frame, "--frames", kFrameOfPage[0], kFrameOfPage[0]});
        EXPECT_EQ(result.status, 1);
        EXPECT_THAT(result.output, HasSubstr("Could not read " + fFolder.Path("three.jpg") + ": " + reason));
        EXPECT_FALSE(std::filesystem::exists(frame));
    }
}

}  // namespace
