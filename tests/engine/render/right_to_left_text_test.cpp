// Texts in a script written from right to left, as the render tool draws them from a saved story: Arabic letters
// joined, and read from the right, in texts made now and in the art that stories saved before hold.

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/document/vexo_doc.h"
#include "engine/insert_text_params.h"
#include "engine/layer/text/text_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "media/image/qk_image_io.h"
#include "tests/engine/support/documents.h"
#include "tests/gfx/support/test_images.h"
#include "tests/support/project_paths.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 240;

// Arabic letters: alef, which joins nothing after it, and beh, which joins on both sides.
constexpr const char* kAlef = "\u0627";
constexpr const char* kBeh = "\u0628";

/// The columns and rows that hold ink, as a box of pixels.
struct Ink {
    int left = kWidth;
    int right = -1;
    int top = kHeight;
    int bottom = -1;
    std::vector<int> columnHeight = std::vector<int>(kWidth, 0);

    int Width() const { return right - left + 1; }
    /// The tallest run of ink of the columns from `from` to `to`, excluded.
    int TallestIn(int from, int to) const {
        return *std::max_element(columnHeight.begin() + from, columnHeight.begin() + to);
    }
};

class RightToLeftText : public testing::Test {
protected:
    RightToLeftText() { QK_ImageIo::InitImageLoader(); }

    /// A story of one page with the text alone on it, in black on the page's background, saved.
    std::string StoryWith(const std::string& words, const char* name) const {
        std::unique_ptr<VexoDoc> story = NewStory();
        story->SetShape(kWidth, kHeight);
        InsertTextParams params = VexoGlobals::InsertText;
        params.fFontName = "DejaVu Sans Bold";
        params.fText = words.c_str();
        params.fJustification = InsertTextParams::kCenter;
        params.fTextSize = 100;
        params.fFill = true;
        params.fStroke = false;
        params.fFillCol = {0, 0, 0, 255};
        params.fBalloonStyle = "";
        TextLayer* text = PlixUtils::AddTextLayer(story.get(), &params, false);
        EXPECT_NE(text, nullptr);
        return fFolder.Write(std::string(name) + ".plix", DocumentText(*story));
    }

    /// The render tool's picture of the story's first frame.
    QK_BaseImage Rendered(const std::string& story) const {
        const std::string picture = fFolder.Path("frame.bmp");
        EXPECT_EQ(RunProgram({BuildPath("tools/render_document"), story, picture, "--frames", "1", "1"}).status, 0);
        QK_BaseImage image;
        EXPECT_EQ(QK_ImageIo::LoadImage(picture.c_str(), &image), 0);
        return image;
    }

    /// The dark pixels inside the page's panel, whose border lies outside the middle half of the frame's width and
    /// the middle three quarters of its height.
    static Ink InkOf(const QK_BaseImage& image) {
        Ink ink;
        for (int x = kWidth / 4 + 8; x < kWidth * 3 / 4 - 8; ++x) {
            for (int y = kHeight / 8 + 8; y < kHeight * 7 / 8 - 8; ++y) {
                const rgb_color c = ColorAt(image, x, y);
                if (c.r + c.g + c.b >= 3 * 96)
                    continue;
                ++ink.columnHeight[x];
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
        return ink;
    }

    TempDir fFolder;
};

TEST_F(RightToLeftText, ArabicReadsFromTheRightWithItsLettersJoined) {
    // Alef then beh: the alef, a tall stroke, is read first, so it stands at the right.
    const Ink word = InkOf(Rendered(StoryWith(std::string(kAlef) + kBeh, "alef_beh")));
    ASSERT_GT(word.Width(), 10);
    const int middle = word.left + word.Width() / 2;
    EXPECT_GT(word.TallestIn(middle, word.right + 1), 2 * word.TallestIn(word.left, middle));

    // Three behs joined are narrower than three apart, each of which ends in its own bowl.
    const Ink one = InkOf(Rendered(StoryWith(kBeh, "beh")));
    const Ink three = InkOf(Rendered(StoryWith(std::string(kBeh) + kBeh + kBeh, "three_behs")));
    ASSERT_GT(one.Width(), 10);
    EXPECT_LT(three.Width(), 2.4 * one.Width());

    // Latin text keeps its order beside Arabic: "l" is tall and "o" is not.
    const Ink mixed = InkOf(Rendered(StoryWith(std::string("lo ") + kAlef + kBeh, "mixed")));
    const Ink latin = InkOf(Rendered(StoryWith("lo", "latin")));
    const int latinMiddle = latin.left + latin.Width() / 2;
    EXPECT_GT(latin.TallestIn(latin.left, latinMiddle), latin.TallestIn(latinMiddle, latin.right + 1));
    EXPECT_GT(mixed.TallestIn(mixed.left, mixed.left + 3), 0);
}

// A mark that sets the line from the right moves the "!" of "ab!" to its left end, as a right-to-left letter first
// in the line would, and is not drawn: the right-to-left mark as much as the Arabic letter mark. A marked text is set
// again from its words when it is read, the other drawn from its stored art, which is rounded: they may differ by a
// level.
TEST_F(RightToLeftText, AMarkOfDirectionSetsALineOfLatinFromTheRightUnseen) {
    const QK_BaseImage expected = Rendered(StoryWith("!ab", "expected"));
    for (const char* mark : {"\u200F", "\u061C"}) {
        SCOPED_TRACE(mark);
        EXPECT_LE(MaxDifference(Rendered(StoryWith(std::string(mark) + "ab!", "marked")), expected), 1);
    }
}

TEST_F(RightToLeftText, ArtStoredForArabicIsSetAgainFromItsWords) {
    // A story saved before held the letters' art in the order of the characters; here the stored art is that of other
    // words altogether, which the story must not show.
    const std::string words = std::string(kAlef) + kBeh;
    const QK_BaseImage made = Rendered(StoryWith(words, "made"));
    const std::string stored = ReadWholeFile(StoryWith("XO", "stored"));
    std::string edited = stored;
    const std::string from = "text \"XO\"";
    ASSERT_NE(edited.find(from), std::string::npos);
    edited.replace(edited.find(from), from.size(), "text \"" + words + "\"");
    const QK_BaseImage reread = Rendered(fFolder.Write("edited.plix", edited));
    EXPECT_EQ(MaxDifference(made, reread), 0);

    // Latin art stored is drawn as it was stored, also after a byte order mark, which pasted text may begin with.
    const QK_BaseImage latinStored = Rendered(fFolder.Path("stored.plix"));
    for (const char* other : {"OX", "\uFEFFOX"}) {
        SCOPED_TRACE(other);
        std::string latin = stored;
        latin.replace(latin.find(from), from.size(), "text \"" + std::string(other) + "\"");
        EXPECT_EQ(MaxDifference(Rendered(fFolder.Write("latin.plix", latin)), latinStored), 0);
    }
}

}  // namespace
