#include <gtest/gtest.h>

#include "gfx/draw/word_wrap.h"
#include "gfx/font/qk_font.h"
#include "tests/gfx/support/canvas.h"
#include "tests/gfx/support/test_images.h"

namespace {

int CountCharacters(const char* text) {
    return static_cast<int>(std::ranges::count_if(std::string_view(text), [](char c) { return (c & 0xC0) != 0x80; }));
}

class Text : public testing::Test {
protected:
    Text() { fCanvas.SetFont(fFont.get()); }

    /// Where the font itself puts the ink of a text.
    std::optional<QK_Rect> InkAt(const char* text, int x, int baseline) const {
        Canvas reference(100, 80);
        fFont->DrawString(reference, text, x, baseline, reference.Color());
        return reference.InkedRect();
    }

    std::unique_ptr<QK_Font> fFont = QK_Font::GetBitmapFontEmbedded(QK_Font::kRegularSmall);  // ascent 11, lines 15
    Canvas fCanvas{100, 80};
};

}  // namespace

TEST(WordWrap, BreaksAfterSpacesElseBetweenCharacters) {
    const struct {
        const char* text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"", 5, {}},
        {"hello   world", 5, {"hello", "world"}},
        {"ab\tcd\fef", 4, {"ab", "cd", "ef"}},  // a drawn line may end after any white space
        {"a bb ccc d", 6, {"a bb", "ccc d"}},
        {"ääääää", 4, {"ääää", "ää"}},
        {"abc", 0, {"a", "b", "c"}},
        {"a\r\nb\n", 9, {"a", "", "b"}},
        {"\na", 9, {"", "a"}},
        {"  indented and\n  again", 10, {"  indented", "and", "  again"}},
        {"ab/cdef", 5, {"ab/", "cdef"}},                // a path breaks as in labels
        {"x/abcdefgh/i", 5, {"x/abc", "defgh", "/i"}},  // not "x/" alone, where the name is too long anyway
    };
    for (const auto& [text, width, lines] : cases)
        EXPECT_EQ(WrapText(text, width, CountCharacters), lines) << text;
}

TEST_F(Text, AlignsInARectangle) {
    const struct {
        QK_textAlignment h;
        QK_textAlignment v;
        QK_Point baseline;
    } cases[] = {
        {kTextLeft, kTextTop, {10, 30}},
        {kTextRight, kTextBottom, {89 - 16, 59}},
        {kTextCenter, kTextCenter, {50 - 8, 44}},
        {kTextWrap, kTextTop, {10, 30}},
    };
    fCanvas.SetClipRect({5, 7, 99, 79});
    for (const auto& [h, v, baseline] : cases) {
        fCanvas.Clear(0, 0, 0, 0);
        fCanvas.DrawString("AA", {10, 20, 89, 59}, h, v);
        EXPECT_EQ(fCanvas.InkedRect(), InkAt("AA", baseline.x, baseline.y)) << h;
    }
}

TEST_F(Text, WrappedLinesRunOnBelowTheRectangle) {
    fCanvas.DrawString("AA AAA", {10, 0, 29, 5}, kTextWrap, kTextTop);
    QK_Rect expected = InkAt("AA", 10, 10).value();
    expected.Accumulate(InkAt("A", 10, 40).value());
    EXPECT_EQ(fCanvas.InkedRect(), expected);
}

TEST_F(Text, TheDropShadowSurroundsTheText) {
    fCanvas.MoveTo(30, 40);
    fCanvas.DrawStringWithDropShadow(6, 255, "AA", kTextRight, kTextTop);
    QK_Rect halo = InkAt("AA", 30, 40).value();
    halo.InsetBy(-1, -1);
    EXPECT_EQ(fCanvas.InkedRect()->Intersection(halo), halo);

    fCanvas.Clear(0, 0, 0, 0);
    fCanvas.DrawStringWithDropShadow(0, 200, "AA", kTextRight, kTextTop);
    EXPECT_EQ(fCanvas.InkedRect(), InkAt("AA", 30, 40));
}

// Words wrap in the order they were typed, and each line then reads in the direction of its paragraph, not of its own
// first letter. The override of U+202D to U+202C draws the glyphs from left to right as they stand.
TEST(WrappedText, EachLineReadsInTheDirectionOfItsParagraph) {
    const std::unique_ptr<QK_Font> font = QK_Font::CreateFontByName("DejaVu Sans Book");
    const struct {
        const char* text;
        const char* firstLine;
        const char* asDrawn;
    } cases[] = {
        // A line of Hebrew in a paragraph that begins in Latin keeps the words' order from the left.
        {"sky \u05D0\u05D1 \u05D2\u05D3 end", "sky \u05D0\u05D1",
         "\u202Dsky \u05D1\u05D0\u202C\n\u202D\u05D3\u05D2 end\u202C"},
        // A line of Latin in a paragraph of Hebrew ends at its left.
        {"\u05D0\u05D1 \u05D2\u05D3 sky!", "\u05D0\u05D1 \u05D2\u05D3",
         "\u202D\u05D3\u05D2 \u05D1\u05D0\u202C\n\u202D!sky\u202C"},
    };
    for (const auto& [text, firstLine, asDrawn] : cases) {
        SCOPED_TRACE(text);
        Canvas wrapped(300, 80);
        Canvas expected(300, 80);
        wrapped.SetFont(font.get());
        expected.SetFont(font.get());
        wrapped.DrawString(text, {10, 0, 10 + font->StringWidth(firstLine) - 1, 70}, kTextWrap, kTextTop);
        expected.DrawString(asDrawn, {10, 0, 289, 70}, kTextWrap, kTextTop);
        ASSERT_TRUE(expected.InkedRect().has_value());
        EXPECT_GT(expected.InkedRect()->Height(), font->LineToLineHeight()) << "two lines";
        EXPECT_EQ(MaxDifference(wrapped.Image(), expected.Image()), 0);
    }
}
