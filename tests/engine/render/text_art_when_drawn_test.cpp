// The art that a story stores for its texts, as the render tool reads it for a single picture: only for the texts
// that the frame draws, with the pictures and the messages of a story read whole.

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/util/scope_guard.h"
#include "engine/document/document_stream.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/text/text_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/style/m_style.h"
#include "tests/engine/support/documents.h"
#include "tests/support/project_paths.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using testing::HasSubstr;

/// Standard error and the exit status of the tool.
ProgramResult Render(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(),
                     {"sh", "-c", "\"$0\" \"$@\" 2>&1 >/dev/null", BuildPath("tools/render_document")});
    return RunProgram(arguments);
}

/// The name that a sequence gives the picture of `frame`.
std::string Numbered(const std::string& name, const std::string& frame) {
    return name + "_" + std::string(5 - frame.size(), '0') + frame + ".png";
}

/// The sample story, whose seven texts are spread over its three pages (frames 1 to 144, 145 to 264 and 265 to 409).
class TextArtOfAStory : public testing::Test {
protected:
    TextArtOfAStory() {
        std::filesystem::copy(BuildPath("resources/Support/Templates/Startup"), fFolder.Path());
        fStory = fFolder.Path("StartupFile.plix");
        fText = ReadWholeFile(fStory);
    }

    /// A copy of the story whose art of the text `text` has a word where a number belongs.
    std::string Damaged(const std::string& text) const {
        std::string damaged = fText;
        const size_t layer = damaged.find("text \"" + text + "\"");
        const size_t number = damaged.find("curve_interpretation 1", layer);
        EXPECT_NE(number, std::string::npos);
        damaged.replace(number, std::string("curve_interpretation 1").size(), "curve_interpretation x");
        return fFolder.Write("Damaged.plix", damaged);
    }

    /// What the tool says of a story that it reads whole, to save it.
    ProgramResult ReadWhole(const std::string& story) const { return Render({story, fFolder.Path("Saved.plix")}); }

    TempDir fFolder;
    std::string fStory;
    std::string fText;
};

TEST_F(TextArtOfAStory, EachPictureIsTheFrameOfTheSequence) {
    // Frames where the pages meet, and frames within each; the sequence reads every text's art before its first frame.
    const std::vector<std::string> frames = {"1", "144", "145", "146", "200", "264", "265", "300", "409"};
    std::filesystem::create_directories(fFolder.Path("seq"));
    for (const auto& [first, last] : {std::pair("1", "2"), std::pair("144", "146"), std::pair("199", "200"),
                                      std::pair("264", "265"), std::pair("299", "300"), std::pair("408", "409")}) {
        ASSERT_EQ(Render({fStory, fFolder.Path("seq/frame.png"), "--size", "320x180", "--frames", first, last}).status,
                  0);
    }
    for (const std::string& frame : frames) {
        SCOPED_TRACE("frame " + frame);
        const std::string picture = fFolder.Path("one.png");
        ASSERT_EQ(Render({fStory, picture, "--size", "320x180", "--frames", frame, frame}).status, 0);
        const std::string numbered = fFolder.Path(Numbered("seq/frame", frame));
        EXPECT_EQ(ReadWholeFile(picture), ReadWholeFile(numbered));
        EXPECT_FALSE(ReadWholeFile(picture).empty());
    }
}

TEST_F(TextArtOfAStory, DamagedArtOfATextDrawnFailsAsTheWholeStoryDoes) {
    // "SNAP!" is on the second page, which frame 200 shows.
    const std::string story = Damaged("SNAP!");
    const ProgramResult whole = ReadWhole(story);
    ASSERT_EQ(whole.status, 1);
    EXPECT_THAT(whole.output, HasSubstr("Could not open"));
    EXPECT_THAT(whole.output, HasSubstr(" at line "));
    const std::string picture = fFolder.Path("frame.png");
    for (const char* output : {"-", picture.c_str()}) {
        SCOPED_TRACE(output);
        const ProgramResult run = Render({story, output, "--frames", "200", "200"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, whole.output);
    }
    EXPECT_FALSE(std::filesystem::exists(picture));
    // The second text's art may be the first damage of the file, but reading all of it finds an earlier one first.
    std::string twice = ReadWholeFile(story);
    const size_t first = twice.find("curve_interpretation 1", twice.find("text \"The Runaway Kite\""));
    twice.replace(first, std::string("curve_interpretation 1").size(), "curve_interpretation y");
    const std::string both = fFolder.Write("Twice.plix", twice);
    const ProgramResult wholeOfBoth = ReadWhole(both);
    ASSERT_EQ(wholeOfBoth.status, 1);
    EXPECT_NE(wholeOfBoth.output, whole.output);
    EXPECT_EQ(Render({both, "-", "--frames", "200", "200"}).output, wholeOfBoth.output);
}

TEST_F(TextArtOfAStory, DamagedArtOfATextNotDrawnLeavesTheFrameAsItIs) {
    // "The Runaway Kite" is on the first page. Reading the whole story refuses it; a picture of another page never
    // reads that art, as a picture on another page is never decoded.
    const std::string story = Damaged("The Runaway Kite");
    EXPECT_EQ(ReadWhole(story).status, 1);
    ASSERT_EQ(Render({story, fFolder.Path("damaged.png"), "--frames", "200", "200"}).status, 0);
    ASSERT_EQ(Render({fStory, fFolder.Path("whole.png"), "--frames", "200", "200"}).status, 0);
    EXPECT_EQ(ReadWholeFile(fFolder.Path("damaged.png")), ReadWholeFile(fFolder.Path("whole.png")));
    // The page that shows it reads it.
    const ProgramResult onItsPage = Render({story, "-", "--frames", "20", "20"});
    EXPECT_EQ(onItsPage.status, 1);
    EXPECT_EQ(onItsPage.output, ReadWhole(story).output);
}

TEST_F(TextArtOfAStory, ArtLeftForLaterIsThatOfTheFileAsItWasRead) {
    // The story saved again while a picture is made, as the program saves, under the name by a new file: with a line
    // more on the first page, every text's art after it lies a line further on. A file written over where it lies
    // holds what it did no longer, and is refused with why.
    // Without the line that gives the time of the save: two saves a second apart differ there.
    const auto savedWhole = [&](VexoDoc& doc, const char* name) {
        doc.SetPath(fFolder.Path(name).c_str());
        EXPECT_EQ(doc.Save("Saved"), 0);
        std::string saved = ReadWholeFile(fFolder.Path(name));
        if (const size_t at = saved.find("\n### Created: "); at != std::string::npos)
            saved.erase(at + 1, saved.find('\n', at + 1) - at);
        return saved;
    };
    const std::unique_ptr<VexoDoc> whole = OpenDocument(fStory.c_str());
    ASSERT_NE(whole, nullptr);
    const std::string expected = savedWhole(*whole, "whole.plix");
    std::string edited = fText;
    edited.insert(edited.find("text \"The Runaway Kite\""), "### edited\n\t\t\t\t");
    TextLayer::ReadStoredArtWhenAsked([](const char* message) { throw std::runtime_error(message); });
    const ScopeGuard wholeAgain([] { TextLayer::ReadStoredArtWhenAsked(nullptr); });
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "written over" : "replaced");
        const std::string story = fFolder.Write("story.plix", fText);
        const std::unique_ptr<VexoDoc> doc = OpenDocument(story.c_str());
        ASSERT_NE(doc, nullptr);
        if (inPlace) {
            std::ofstream(story, std::ios::binary | std::ios::trunc) << edited;
            try {
                savedWhole(*doc, "saved.plix");
                ADD_FAILURE() << "the art of a file that changed was read";
            } catch (const std::runtime_error& unread) {
                EXPECT_STREQ(unread.what(), "It changed while it was being read.");
            }
        } else {
            std::filesystem::rename(fFolder.Write("edited.plix", edited), story);
            // Compared whole, not through the test library's line-by-line difference of two large files.
            const std::string saved = savedWhole(*doc, "saved.plix");
            EXPECT_TRUE(saved == expected)
                << "the saved story first differs at byte "
                << std::mismatch(saved.begin(), saved.end(), expected.begin(), expected.end()).first - saved.begin();
        }
    }
}

// A text whose art takes a style of the document, and one in a balloon, on the page after one of another text: the
// art read when the frame draws it is linked to the style as the art read with the story is.
TEST(TextArtOfAStyledStory, EachPictureIsTheFrameOfTheSequence) {
    const TempDir folder;
    const std::unique_ptr<VexoDoc> doc = NewStory(2);
    doc->SetShape(160, 120);
    auto style = std::make_unique<M_Style>();
    style->fName = "Ink";
    style->SetShadow(30, 0.05f, 0.02f, {0, 0, 200, 255});
    style->fFillCol.SetValue(0, QK_ColorVector(rgb_color{200, 0, 0, 255}));
    M_Style* ink = doc->AddStyle(std::move(style));
    for (int page = 0; page < 2; ++page) {
        PlixUtils::SetPageDuration(PlixUtils::GetPage(doc.get(), page), 10);
        PlixUtils::SetCurrentPage(doc.get(), page);
        InsertTextParams params;
        params.fText = page == 0 ? "One" : "Two";
        params.fInheritedStyleName = ink->fUUID;
        params.fBalloonStyle = "speech";
        ASSERT_NE(PlixUtils::AddTextLayer(doc.get(), &params, false), nullptr);
    }
    PlixUtils::UpdateDocumentDuration(doc.get());
    doc->SetPath(folder.Path("styled.plix").c_str());
    ASSERT_EQ(doc->Save("Styled"), 0);
    const std::string story = folder.Path("styled.plix");
    ASSERT_EQ(Render({story, folder.Path("frame.png"), "--frames", "4", "16"}).status, 0);
    for (const char* frame : {"5", "15"}) {
        SCOPED_TRACE(frame);
        ASSERT_EQ(Render({story, folder.Path("one.png"), "--frames", frame, frame}).status, 0);
        EXPECT_EQ(ReadWholeFile(folder.Path("one.png")), ReadWholeFile(folder.Path(Numbered("frame", frame))));
    }
}

}  // namespace
