/*
 * Checks how QK_String cuts, escapes, edits, compares, searches and encodes text, mostly through
 * tables of inputs and expected results. One table holds finished strings, computed while the
 * table is built; another holds edits that are run one by one on a fresh string. The stepping
 * tests give positions in bytes but lengths in visible characters, so they use letters of several
 * bytes and a sequence that is cut short. Encodings are tested in both directions.
 */
#include "base/text/qk_string.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>

#include "base/text/qk_string_list.h"

namespace {

using S = QK_String;

// Tells refused text from empty text: data is null after a refusal, while "" yields a pointer that
// is not null and a size of 0. The decoded buffer belongs to the caller, which copies it and
// releases it with free.
std::optional<std::string> Decoded(const char* text) {
    void* data = nullptr;
    int size = -1;
    S::DataFromBase64EncodedString(text, &data, &size);
    if (!data)
        return std::nullopt;
    // The size is passed because decoded bytes may include zeros: "AP/+" stands for 00 FF FE,
    // which would read as empty if taken for a C string.
    std::string bytes(static_cast<char*>(data), size);
    free(data);
    return bytes;
}

TEST(String, GivesPiecesAndEscapes) {
    // Ranges are clamped and never fail: the second argument of Slice is an end, so 99 stops at
    // the fifth byte and Slice(4, 2) is empty. Substring counts pieces from 0, so piece 3 of
    // "a,b,c" is empty as well.
    const std::pair<S, const char*> cases[] = {
        {S("hello").Left(2), "he"},
        {S("hello").Left(-1), ""},
        {S("hello").Right(2), "lo"},
        {S("hello").Right(INT_MAX), "hello"},
        {S("hello").Right(INT_MIN), ""},
        {S("hello").Slice(1, 99), "ello"},
        {S("hello").Slice(4, 2), ""},
        {S("abc").LeftTo(':'), ""},
        {S("abc").LeftToLast(':'), "abc"},
        {S("a:b:c").LeftToLast(':'), "a:b"},
        {S("a:b:c").RightAfter(':'), "c"},
        {S("a:b:c").RightAfterFirst(':'), "b:c"},
        {S("abc").RightAfter(':'), ""},
        {S("a,b,c").Substring(0, ','), "a"},
        {S("a,b,c").Substring(2, ','), "c"},
        {S("a,b,c").Substring(3, ','), ""},
        {S::Join(S(",a,b,").Split(","), "|"), "|a|b|"},
        {S::Join(S("a--b---c").Split("--"), "|"), "a|b|-c"},
        {S::Join(S("a,b").Split(nullptr), "|"), "a,b"},
        {'<' + ("a" + S("b")) + S("c") + "d" + '>', "<abcd>"},
        {S("a b\\#%<>\"&").URLEncode(), "a%20b/%23%25%3C%3E%22&"},
        {S("a%20b/%23%2525%3C%3E%22&%41").URLDecode(), "a b/#%25<>\"&%41"},
        {S("<a&'\">").EscapeXML(), "&lt;a&amp;&apos;&quot;&gt;"},
        {S("\\n\n/\"").EscapeJSON(), R"(\\n\n\/\")"},
        {S(R"(\\n\n\/\"\x\)").UnescapeJSON(), "\\n\n/\"\\x\\"},
        {S::PtrToString(reinterpret_cast<void*>(0xab), true), "00000000000000ab"},
        {S::StringWithFormat("%2000s", "x").Right(2), " x"},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual.Std(), expected);
}

TEST(String, EditsInPlace) {
    const struct {
        const char* before;
        // Some edits hand the string its own text, so the source must stay readable until it has
        // been copied: InsertStrAt(1, s) on "ab" puts "ab" between the two letters and gives
        // "aabb".
        std::function<void(S&)> edit;
        // A limit on visible characters includes the ellipsis: ten digits cut to 6 become four
        // digits, the ellipsis and the last digit.
        const char* after;
    } cases[] = {
        {"hello", [](S& s) { s.RemoveAt(3, 4); }, "hel"},
        {"hello", [](S& s) { s.RemoveAt(-2, 1); }, "ello"},
        {"hello", [](S& s) { s.RemoveAt(2, -1); }, "hello"},
        {"ab", [](S& s) { s.InsertAt(9, 'c'); }, "abc"},
        {"ab", [](S& s) { s.InsertStrAt(1, s); }, "aabb"},
        {"ab", [](S& s) { s += s; }, "abab"},
        {"abc", [](S& s) { s = s.Buffer() + 1; }, "bc"},
        {"x", [](S& s) { (s += 12) += 0.5f; }, "x120.500000"},
        {"banana", [](S& s) { s.Trim('a'); }, "bnn"},
        {"\t a b\n", [](S& s) { s.TrimLeft(); }, "a b\n"},
        {"\t a b\n", [](S& s) { s.TrimRight(); }, "\t a b"},
        {"aBé", [](S& s) { s.ReverseCase(); }, "Abé"},
        {"aé", [](S& s) { s.MakeASCIISafe(); }, "a??"},
        {"aaa", [](S& s) { s.ReplaceString("aa", "aab"); }, "aaba"},
        {"a\r\nb\rc\n", [](S& s) { s.ConvertLineEndings(true); }, "a\nb\nc\n"},
        {"a\r\nb\rc\n", [](S& s) { s.ConvertLineEndings(false); }, "a\r\nb\rc\r\n"},
        {"a/b:c", [](S& s) { s.SanitizeFileName(true); }, "abc"},
        {"3d-model", [](S& s) { s.SanitizeVariableName(false); }, "_3d_model"},
        {"-3d", [](S& s) { s.SanitizeVariableName(true); }, "_3d"},
        {"äöüßéèê", [](S& s) { s.TruncateVisibleChars(4, true, false); }, "äöü…"},
        {"0123456789", [](S& s) { s.TruncateVisibleChars(6, true, true); }, "0123…9"},
        {"0123456789", [](S& s) { s.TruncateVisibleChars(1, true, true); }, "0"},
        {"012", [](S& s) { s.TruncateVisibleChars(3, true, true); }, "012"},
    };
    for (const auto& [before, edit, after] : cases) {
        S text = before;
        edit(text);
        EXPECT_EQ(text.Std(), after) << before;
    }
}

TEST(String, ComparesUnsignedBytesAndReadsLeadingNumbers) {
    // "z" is 0x7A and "é" begins with 0xC3, so "z" sorts first only if bytes compare as unsigned;
    // as a signed char, 0xC3 would be -61.
    EXPECT_TRUE(S("B") < "a" && "z" < S("é") && S("a") <= S("a") && "a" == S("a"));
    EXPECT_EQ(S(" +12px").AsInt(), 12);
    // Reading stops at the "x": -.5e1 is -0.5 times 10.
    EXPECT_EQ(S("-.5e1x").AsFloat(), -5);
    EXPECT_EQ(S("x").AsFloat(), 0);
    S text;
    EXPECT_EQ(text.SetFromPtr(&text).AsPtr(), &text);
}

TEST(String, StepsOverCharactersButNeverPastTheEnd) {
    // Six bytes: "a" at 0, the euro sign at 1 to 3, and at 4 and 5 the start of a four-byte
    // character that never ends.
    const S text = "a€\xF0\x9F";
    EXPECT_EQ(S::AdvanceOneUTF8Character(text, 1), 4);
    // The lead byte announces four bytes but two are left, so the step ends at 6, not at 8.
    EXPECT_EQ(S::AdvanceOneUTF8Character(text, 4), 6);
    EXPECT_EQ(S::AdvanceOneUTF8Character(text, 6), 6);
    EXPECT_EQ(S::BackupOneUTF8Character(text, 4), 1);
    // The unfinished sequence counts as one visible character.
    EXPECT_EQ(text.VisibleCharLength(), 3);
}

TEST(String, FindsTextWhateverItsComposition) {
    // The text has é as one code point, the search has e and a combining accent; they match only
    // once both are brought to the same form.
    EXPECT_TRUE(S("Caf\u00e9 noir").Contains_Unicode("fe\u0301", false));
    EXPECT_TRUE(S("CAF\u00c9").Contains_Unicode("e\u0301", true));
    EXPECT_FALSE(S("CAF\u00c9").Contains_Unicode("e\u0301", false));
    EXPECT_FALSE(S("abc").Contains_Unicode("", true));
    EXPECT_TRUE(S("a\xff"
                  "b")
                    .Contains_Unicode("\xff", false))
        << "bytes that begin no character match as U+FFFD";
    // Folding may make a text longer than it was, and the longer text must be searched whole.
    EXPECT_TRUE(S("Die STRASSE").Contains_Unicode("stra\u00dfe", true));
    EXPECT_TRUE(S("o\ufb03ce").Contains_Unicode("FFICE", true));
    EXPECT_FALSE(S("o\ufb03ce").Contains_Unicode("FFICE", false));
    // The match lies at the very end, and folding ß into "ss" adds a character before it, so a
    // search that kept to the old length would miss the accented letter.
    const S longText = (std::string(3000, 'x') + "\u00df\u00c9").c_str();
    EXPECT_TRUE(longText.Contains_Unicode("xSSe\u0301", true));
}

TEST(String, EncodesReversibly) {
    const std::pair<std::string, const char*> cases[] = {
        {"f", "Zg=="}, {"fo", "Zm8="}, {"foobar", "Zm9vYmFy"}, {std::string("\0\xFF\xFE", 3), "AP/+"}};
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(S::Base64EncodedStringFromData(bytes.data(), bytes.size()).Std(), text);
        EXPECT_EQ(Decoded(text), bytes);
    }
    EXPECT_EQ(Decoded("YW Jj\n"), "abc");
    EXPECT_EQ(Decoded(""), "");
    // After "YWJj" a single character is left, whose 6 bits are too few for a byte.
    EXPECT_EQ(Decoded("YWJjY"), std::nullopt);
    EXPECT_EQ(Decoded("YW!j"), std::nullopt);

    S text = "Sesame ö~!";
    text.ObfuscateStr();
    EXPECT_FALSE(text.Contains("Sesame"));
    text.UnobfuscateStr();
    EXPECT_EQ(text.Std(), "Sesame ö~!");
}

}  // namespace
