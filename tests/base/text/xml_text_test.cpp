#include "base/text/xml_text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

/// The characters that XML 1.0 allows pass whole; every byte of anything else becomes U+FFFD on its own, so that the
/// text after it is kept.
TEST(XmlText, KeepsTheCharactersXmlAllowsAndReplacesEachOtherByte) {
    constexpr std::string_view kBad = "\xEF\xBF\xBD";
    const struct {
        std::string_view text;
        size_t length;  // Of the first character, 0 when XML cannot hold it.
        int replaced;   // Bytes that XmlSafeText replaces.
    } kCases[] = {
        {"a", 1, 0},
        {"\t\n\r", 1, 0},
        {std::string_view("\0x", 2), 0, 1},
        {"\x01", 0, 1},
        {"\x7F", 1, 0},
        {"\xC3\xA9", 2, 0},              // é
        {"\xE6\xBC\xAB", 3, 0},          // 漫
        {"\xF0\x9F\x98\x80", 4, 0},      // U+1F600
        {"\xF4\x8F\xBF\xBF", 4, 0},      // U+10FFFF, the last
        {"\xC0\xBC", 0, 2},              // "<" in two bytes
        {"\xE0\x80\xBC", 0, 3},          // and in three
        {"\xED\xA0\x80", 0, 3},          // half a surrogate pair
        {"\xEF\xBF\xBE", 0, 3},          // U+FFFE
        {"\xF4\x90\x80\x80", 0, 4},      // beyond U+10FFFF
        {"\xF8\x88\x80\x80\x80", 0, 5},  // no lead byte of UTF-8
        {"\xE2\x82", 0, 2},              // cut short
        {"\xE2\x82x", 0, 2},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(XmlCharacterLength(c.text), c.length);
        EXPECT_EQ(CanWriteXml(c.text), c.replaced == 0);
        const std::string safe = XmlSafeText(c.text);
        EXPECT_TRUE(CanWriteXml(safe));
        size_t count = 0;
        for (size_t at = safe.find(kBad); at != std::string::npos; at = safe.find(kBad, at + kBad.size()))
            ++count;
        EXPECT_EQ(count, static_cast<size_t>(c.replaced));
    }
    EXPECT_EQ(XmlCharacterLength(""), 0u);
    EXPECT_TRUE(CanWriteXml(""));
    EXPECT_EQ(XmlSafeText("caf\xE9 <x>"), "caf\xEF\xBF\xBD <x>");
}

}  // namespace
