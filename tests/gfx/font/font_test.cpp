/*
 * Checks the kinds of font behind QK_Font: embedded bitmap fonts, fonts loaded from installed
 * files, and native fonts. Drawn turns a text into an image and Ink turns an image into bounds, so
 * a test can set what is drawn against what StringWidth measures, or compare two images pixel by
 * pixel. The file and native tests need the DejaVu and Liberation faces installed, and several
 * expected numbers belong to those faces.
 */
#include <gtest/gtest.h>

#include <thread>

#include "base/io/file_replacement.h"
#include "base/text/qk_string.h"
#include "gfx/font/builtin_fonts.h"
#include "gfx/font/font_face.h"
#include "gfx/font/glyph_blit.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"
#include "tests/gfx/support/test_images.h"
#include "tests/support/found.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr rgb_color kBlack = QK_ColorOps::Black;
constexpr rgb_color kWhite = QK_ColorOps::White;

std::unique_ptr<QK_Font> FileFont() {
    return QK_Font::CreateFontByName("DejaVu Sans Book");
}

// The y given is the baseline, so ink that stands on the default baseline of 40 ends in row 39.
QK_BaseImage Drawn(const QK_Font& font, const std::string& text, int x = 10, int y = 40) {
    QK_BaseImage image(600, 60);
    font.DrawString(image, text.c_str(), x, y, kWhite);
    return image;
}

// For an image without ink the result is a rectangle for which IsNormal is false; the test of bad
// text relies on that.
QK_Rect Ink(const QK_BaseImage& image) {
    QK_Rect bounds;
    QK_ImageOps::HasNonZeroAlpha(image, &bounds);
    return bounds;
}

TEST(BitmapFont, HasTheMetricsThatLayoutsCountOn) {
    const int stripWidths[] = {1522, 1689, 1768, 1820, 2011, 2048};
    for (int id = 0; id < 6; ++id) {
        const BitmapFontTables tables = BuiltinFontTables(id);
        const bool large = id >= QK_Font::kRegularLarge;
        EXPECT_EQ(tables.stripWidth, stripWidths[id]);
        EXPECT_EQ(tables.offset[255] + tables.width[255], tables.stripWidth);
        EXPECT_EQ(QK_Font::GetBitmapFontEmbedded(id)->LineToLineHeight(), large ? 18 : 15);
        EXPECT_EQ(QK_Font::GetBitmapFontEmbedded(id)->FontHeight(), large ? 13 : 11);
    }
    // An id beyond the six still gives a font. Its A is 8 wide, and of 5,000 letters only 4,095
    // are measured.
    const auto font = QK_Font::GetBitmapFontEmbedded(99);
    EXPECT_EQ(font->StringWidth("AA"), 16);
    EXPECT_EQ(font->StringWidth("\t"), 16);
    EXPECT_EQ(font->StringWidth(std::string(5000, 'A').c_str()), 4095 * 8);
    EXPECT_EQ(font->StringWidthWithNewlines("ab\nabcd\nc"), font->StringWidth("abcd"));
    EXPECT_EQ(QK_Font::GetBitmapFontEmbedded(QK_Font::kRegularLarge)->StringWidth("A "), 14);
    EXPECT_EQ(Ink(Drawn(*font, "A")).bottom, 39);
}

TEST(Font, CountsWrappedLines) {
    const auto font = QK_Font::GetBitmapFontEmbedded(0);
    const int width = font->StringWidth("hello  ");
    const std::pair<const char*, int> cases[] = {{"", 1}, {"hello", 1}, {"hello hello", 2}, {"hello\n\nhello", 3}};
    for (const auto& [text, lines] : cases)
        EXPECT_EQ(font->StringHeightWithWordWrap(text, width), lines * 15) << text;
    // No letter fits into a width of 1, so each one gets a line of its own; the wrap must always
    // take at least one character to make progress.
    EXPECT_EQ(font->StringHeightWithWordWrap("WWW", 1), 3 * 15);
}

TEST(Font, BlitsAGlyphAtEveryDepthAndClipsIt) {
    const uint8_t coverage[] = {77, 255, 128, 0};
    const QK_image glyph = CoverageImage(coverage, 4, 1, 4);
    for (const int depth : {8, 15, 16, 32}) {
        QK_BaseImage image(3, 1, depth);
        image.Clear(kBlack);
        // Glyphs wholly outside the image must leave it alone. INT_MIN is the hard case for
        // clipping, because its negation does not fit into an int.
        for (const QK_Point outside : {QK_Point(3, 0), QK_Point(0, 1), QK_Point(0, -1), QK_Point(INT_MIN, 0)})
            QK_Font::BlitGlyph(&glyph, image, outside.x, outside.y, kWhite, false);
        QK_Font::BlitGlyph(&glyph, image, -1, 0, kWhite, false);
        // At x = -1 the first coverage value falls off the left side, so 255, 128 and 0 land on
        // pixels 0 to 2. The limits leave room for the shallow depths: a channel of five bits
        // gives 255 back as 248.
        EXPECT_GE(ColorAt(image, 0, 0).r, 248) << depth;
        EXPECT_NEAR(ColorAt(image, 1, 0).r, 128, 12) << depth;
        EXPECT_EQ(ColorAt(image, 2, 0).r, 0) << depth;
    }

    QK_BaseImage image(4, 1);
    QK_Font::BlitGlyph(&glyph, image, 0, 0, kWhite, false);
    EXPECT_EQ(ColorAt(image, 2, 0), (rgb_color{128, 128, 128, 128}));
    // With true the glyph is read as one bit per pixel, highest bit first: 0, 1, 0, 0. Pixel 1
    // turns black, and pixel 2 keeps the alpha of 128 from the blit before.
    QK_Font::BlitGlyph(&glyph, image, 0, 0, kBlack, true);  // 77 is the bits 01001101.
    EXPECT_EQ(ColorAt(image, 1, 0), kBlack);
    EXPECT_EQ(ColorAt(image, 2, 0).a, 128);
}

TEST(FreeTypeFont, RefusesBadTextButCutsLongTextBetweenCharacters) {
    const auto font = FileFont();
    ASSERT_TRUE(font);
    // The byte 0xFF never occurs in UTF-8. It makes the whole text measure 0 and draw nothing, the
    // valid letter before it included.
    EXPECT_EQ(font->StringWidth("a\xFFz"), 0);
    EXPECT_FALSE(Ink(Drawn(*font, "a\xFFz")).IsNormal());

    std::string text;
    for (int i = 0; i < 2500; ++i)
        text += "ж";
    // Each letter takes two bytes, so 2,047 of them are 4,094 bytes. A cut one byte later would
    // split a character.
    EXPECT_EQ(font->StringWidth(text.c_str()), 2047 * font->StringWidth("ж"));
}

TEST(FreeTypeFont, FollowsItsSizeKerningAndCompensations) {
    const auto font = FileFont();
    font->SetPointSize(30, 96);
    EXPECT_EQ(font->FontHeight(), 37);
    EXPECT_LT(font->StringWidth("AV"), font->StringWidth("A") + font->StringWidth("V"));
    // Compensations are added in pixels: the height goes from 37 to 39, and the position moves the
    // ink down by 3, so its last row goes from 39 to 42.
    font->SetHeightCompensation(2);
    font->SetPositionCompensation(3);
    EXPECT_EQ(font->FontHeight(), 39);
    EXPECT_EQ(Ink(Drawn(*font, "H")).bottom, 42);
}

TEST(FreeTypeFont, BecomesABitmapFontThatCanBeDumped) {
    const auto font = FileFont();
    const auto bitmap = font->RasterizeFreeType();
    EXPECT_EQ(bitmap->Name(), "Bitmap Font");
    EXPECT_EQ(bitmap->StringWidth("mini"), font->StringWidth("mini"));
    EXPECT_EQ(Ink(Drawn(*bitmap, "H")).bottom, 39);

    const TempDir folder;
    const std::string path = folder.Path("font.txt");
    std::string source;
    // Only a bitmap font can be dumped; the file font must refuse. The name passed in becomes part
    // of the identifiers, so X gives kXfontWidth and kXfontBmp.
    EXPECT_FALSE(font->DumpBitmapFont(path.c_str(), "X"));
    ASSERT_TRUE(bitmap->DumpBitmapFont(path.c_str(), "X") && ReadFileContents(path.c_str(), &source));
    EXPECT_TRUE(source.starts_with("int32\tkXfontWidth = "));
    EXPECT_NE(source.find("\n};\nuint8\tkXfontBmp[] = {\n"), std::string::npos);
}

TEST(FontTable, FindsInstalledFontsOnly) {
    EXPECT_TRUE(QK_Font::FontIsAvailable("DejaVu Sans Bold"));
    EXPECT_FALSE(QK_Font::FontIsAvailable(nullptr));
    EXPECT_FALSE(QK_Font::CreateFontByName("No Such Face"));
    // Ids are places in FontNames, so its size is the first id past the end.
    EXPECT_FALSE(QK_Font::CreateFontByID(static_cast<int>(QK_Font::FontNames().size())));
    EXPECT_EQ(QK_Font::CreateFontByID(0)->Name(), First(QK_Font::FontNames()));
    EXPECT_EQ(QK_Font::CreateFontByFileName("DejaVuSans-Bold.ttf", 0)->Name(), "DejaVu Sans Bold");
    EXPECT_FALSE(QK_Font::GetNativeFont("No Such Face", 12, QK_Font::kPlain, false));
    EXPECT_TRUE(QK_Font::GetNativeFont("DejaVu Sans Bold", 12, QK_Font::kPlain, false));
    EXPECT_TRUE(QK_Font::GetNativeFont(QK_Font::GetSystemFontName(), 12, QK_Font::kItalic, false));
}

TEST(NativeFont, CompanionFillsTheSameLayoutAndKeepsTheImageOpaque) {
    const char* text = "Illuminated manuscript, Größe 12";
    const auto font = QK_Font::GetNativeFont("DejaVu Sans", 10, QK_Font::kPlain, true);
    // The companion measures twice as wide, so its width halved must be that of the font itself;
    // the integer division drops an odd pixel.
    EXPECT_EQ(font->Companion()->StringWidth(text) / 2, font->StringWidth(text));
    EXPECT_NEAR(Ink(Drawn(*font->Companion(), text)).Width(), 2 * font->StringWidth(text), 4);
    EXPECT_GT(QK_Font::GetNativeFont("DejaVu Sans", 10, QK_Font::kBold, false)->StringWidth(text),
              font->StringWidth(text));

    // A const image can still be drawn on, since the constness does not reach its pixels. Black
    // text must leave the alpha of the paper at 255, and the difference above 128 proves that text
    // was drawn at all.
    const QK_BaseImage paper = SolidImage(200, 20, kWhite);
    font->DrawString(paper, text, 0, 12, kBlack);
    EXPECT_TRUE(QK_ImageOps::IsImageOpaque(paper));
    EXPECT_GT(MaxDifference(paper, SolidImage(200, 20, kWhite)), 128);
}

TEST(NativeFont, BorrowsGlyphsThatItLacks) {
    const auto font = QK_Font::GetNativeFont("Liberation Sans", 20, QK_Font::kPlain, false);
    // The unassigned character shows what a missing glyph looks like. Had the ⌘ not been borrowed,
    // both images would be the same.
    const char* unassigned = "\xCD\xB8";
    EXPECT_GT(MaxDifference(Drawn(*font, "⌘"), Drawn(*font, unassigned)), 0);
}

// One pass gives every start of a text the width that measuring it alone gives, kerning, tabs, borrowed glyphs,
// line breaks and broken characters included; a bitmap font measures no more than its limit.
TEST(Font, MeasuresEveryStartOfATextInOnePass) {
    const std::unique_ptr<QK_Font> fonts[] = {QK_Font::GetBitmapFontEmbedded(0),
                                              QK_Font::GetNativeFont("DejaVu Sans", 13, QK_Font::kPlain, false),
                                              QK_Font::GetNativeFont("Liberation Sans", 20, QK_Font::kItalic, false)};
    const std::string texts[] = {"AVAWAY To.", "e\u0301 \u6f22\u5b57 \u2318", "tab\tthen\nnext line\rend",
                                 "\xff\xfe broken \xc3( \xe2\x82", std::string(5000, 'W') + "x"};
    for (const auto& font : fonts) {
        for (const std::string& text : texts) {
            // There is one entry for each byte offset from 0 to the length, hence size + 1.
            // Offsets within a multi-byte character hold kInsideCharacter and have no width to
            // compare.
            const std::vector<int> widths = font->StartWidths(text);
            ASSERT_EQ(widths.size(), text.size() + 1) << font->Name();
            for (size_t end = 0; end <= text.size(); end += text.size() > 100 ? 97 : 1) {
                if (widths[end] != FontFace::kInsideCharacter) {
                    EXPECT_EQ(widths[end], font->StringWidth(text.substr(0, end).c_str())) << font->Name() << end;
                }
            }
            // The long text is sampled at every 97th byte, which misses its end at 5,001, so the
            // last entry is checked on its own.
            EXPECT_EQ(widths.back(), font->StringWidth(text.c_str())) << font->Name();
        }
    }
    EXPECT_TRUE(FileFont()->StartWidths("x").empty()) << "measured one start at a time";
}

// A line that holds right-to-left script is drawn and measured as its reading order sets it; the override of
// U+202D to U+202C says "these glyphs from left to right, as they stand" and is not drawn.
TEST(Font, DrawsRightToLeftLinesInReadingOrder) {
    // The invisible marks that begin the last two cases make the paragraph right-to-left although
    // its letters are Latin: the words keep their order and the exclamation mark moves to the left
    // end.
    const std::pair<const char*, const char*> cases[] = {
        {"\u05E9\u05DB\u05D1\u05D4 1 sky", "\u202Dsky 1 \u05D4\u05D1\u05DB\u05E9\u202C"},
        {"\u05D0\u05D1 (\u05D2)", "\u202D(\u05D2) \u05D1\u05D0\u202C"},
        {"\u200FHello, world!", "!Hello, world"},
        {"\u061CHello, world!", "!Hello, world"},
    };
    const std::unique_ptr<QK_Font> fonts[] = {FileFont(), QK_Font::GetNativeFont("DejaVu Sans", 14, 0, false)};
    for (const auto& font : fonts) {
        for (const auto& [text, asDrawn] : cases) {
            SCOPED_TRACE(font->Name() + ": " + text);
            EXPECT_EQ(MaxDifference(Drawn(*font, text), Drawn(*font, asDrawn)), 0);
            EXPECT_EQ(font->StringWidth(text), font->StringWidth(asDrawn));
            EXPECT_EQ(font->StringWidthWithNewlines(text), font->StringWidth(asDrawn));
        }
    }
}

TEST(Font, IsDrawnFromSeveralThreadsAtOnce) {
    const char* text = "The quick brown fox";
    const std::unique_ptr<QK_Font> fonts[] = {FileFont(), QK_Font::GetNativeFont("DejaVu Sans", 12, 0, false)};
    for (const auto& font : fonts) {
        QK_BaseImage images[4];
        {
            // Leaving this block joins the threads, so the images are complete before they are
            // compared. Each thread writes an image of its own and shares only the font and the
            // text.
            std::vector<std::jthread> threads;
            for (QK_BaseImage& image : images)
                threads.emplace_back([&] { image = Drawn(*font, text); });
        }
        for (const QK_BaseImage& image : images)
            EXPECT_EQ(MaxDifference(image, Drawn(*font, text)), 0);
    }
}

TEST(Font, EveryKindDrawsAboutAsWideAsItMeasures) {
    std::vector<std::unique_ptr<QK_Font>> fonts;
    for (int id = 0; id < 6; ++id)
        fonts.push_back(QK_Font::GetBitmapFontEmbedded(id));
    fonts.push_back(FileFont());
    for (const int size : {10, 13, 20}) {
        for (const int style : {QK_Font::kPlain, QK_Font::kBold, QK_Font::kItalic})
            fonts.push_back(QK_Font::GetNativeFont("DejaVu Sans", size, style, false));
    }

    // Each font gets 22 rows, and the 8 extra rows hold what hangs below the last baseline: 16
    // fonts make 360 rows.
    const QK_BaseImage sheet = SolidImage(640, 22 * static_cast<int>(fonts.size()) + 8, kWhite);
    int baseline = 0;
    for (const auto& font : fonts) {
        const char* text =
            font->Name() == "Bitmap Font" ? "A quick Waltz, jumpy fox 0123" : "A quick Waltz, Größe Ωж ⌘";
        const int width = font->StringWidth(text);
        EXPECT_NEAR(Ink(Drawn(*font, text)).Width(), width, width / 20) << font->Name();
        font->DrawString(sheet, text, 4, baseline += 22, kBlack);
    }
    QK_ImageOps::SetAlpha(sheet, 255);
    DumpImage(sheet, "fonts");
}

}  // namespace
