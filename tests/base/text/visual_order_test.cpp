#include <gmock/gmock.h>

#include "base/text/visual_order.h"

namespace {

struct Ordering {
    const char* what;
    std::u32string logical;
    std::u32string visual;
};

// Hebrew has no joined forms, so its letters only change places. Arabic's beh (U+0628) joins on both sides: alone,
// first, in the middle and last it takes the forms U+FE8F, U+FE91, U+FE92 and U+FE90.
const Ordering kOrderings[] = {
    {"Latin stays", U"Panel (one)\nline two", U"Panel (one)\nline two"},
    {"Hebrew read from the right", U"\u05D0\u05D1\u05D2", U"\u05D2\u05D1\u05D0"},
    {"each line on its own", U"\u05D0\u05D1\n\u05D2\u05D3\r\nab", U"\u05D1\u05D0\n\u05D3\u05D2\r\nab"},
    {"Arabic joined", U"\u0628\u0628\u0628", U"\uFE90\uFE92\uFE91"},
    {"one beh alone", U"\u0628", U"\uFE8F"},
    {"Latin in a right-to-left line", U"\u05D0 ab \u05D1", U"\u05D1 ab \u05D0"},
    {"brackets mirrored", U"\u05D0(\u05D1)", U"(\u05D1)\u05D0"},
    {"an empty line between", U"\u05D0\u05D1\n\n\u05D2", U"\u05D1\u05D0\n\n\u05D2"},
    {"a number keeps its digits' order", U"\u05D0 2027 \u05D1", U"\u05D1 2027 \u05D0"},
    {"letters beyond the first plane", U"\U00010900\U00010901 a", U"a \U00010901\U00010900"},
    {"a byte order mark before Latin", U"\uFEFFab", U"\uFEFFab"},
    {"lam and alef are one glyph", U"\u0644\u0627", U"\uFEFB"},
    // A mark of direction sets the line from the right, as its first letter would, and has no glyph.
    {"a right-to-left mark before Latin", U"\u200FHello, world!", U"!Hello, world"},
    {"an Arabic letter mark before Latin", U"\u061CHello, world!", U"!Hello, world"},
    {"a right-to-left mark after Latin", U"Hello, world!\u200F", U"Hello, world!"},
    {"a left-to-right mark over Latin", U"\u200EHello, world!", U"\u200EHello, world!"},
};

TEST(VisualOrder, PutsRightToLeftScriptInTheOrderOfItsGlyphs) {
    for (const Ordering& each : kOrderings) {
        SCOPED_TRACE(each.what);
        EXPECT_TRUE(InVisualOrder(each.logical) == each.visual);
        EXPECT_EQ(HoldsRightToLeft(each.logical), each.logical != each.visual);
    }
}

// UTF-8 is read from the first byte that can begin such a letter, and broken sequences are passed over.
TEST(VisualOrder, FindsRightToLeftLettersInUtf8) {
    const std::pair<std::string, bool> texts[] = {
        {"Ebene 1 \u00FCber \u2026 \u6F22", false},
        {"ab \u05D0", true},
        {"\U00010900", true},
        {"\u200Fab", true},
        {"\xFF\xD7", false},
        {"\xFF\u0628", true},
        {"\uFEFFab", false},
    };
    for (const auto& [text, holds] : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(HoldsRightToLeft(std::string_view(text)), holds);
    }
}

// The first letter of a strong direction decides, as it does where a line is put in reading order; digits and
// punctuation do not, and a mark does.
TEST(VisualOrder, FindsWhetherALineIsSetFromTheRight) {
    const std::pair<std::string, bool> lines[] = {
        {"", false},         {"sky \u05D0\u05D1", false}, {"12 (\u05D0\u05D1) sky", true}, {"\u0628 sky", true},
        {"\u200Fsky", true}, {"\u061Csky", true},         {"\u200E\u05D0\u05D1", false},   {"\xFF\u05D0", true},
    };
    for (const auto& [line, fromTheRight] : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(SetsFromTheRight(line), fromTheRight);
    }
}

}  // namespace
