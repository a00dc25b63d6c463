/*
 * Pins down the behaviour of the string class, the tokenizer, the sorted string array and the line
 * reader, mainly at their edges: nothing found, positions past the end, empty tokens and a last
 * line without an end. Several results differ from what the standard library would give under a
 * similar name, so callers depend on the exact values here. Most checks are plain calls on short
 * texts; the line reader works on a temporary file.
 */
#include <gmock/gmock.h>

#include "media/input_file.h"
#include "media/support/b_array_string.h"
#include "media/support/b_string_tokenizer.h"
#include "media/support/b_text.h"
#include "tests/support/temp_dir.h"

using testing::ElementsAre;

TEST(BString, CutsAndEdits) {
    const BString text = "a/b/c";
    BString replaced = "aaa";
    // Inserted text is not searched again, so three replacements give six letters and the call
    // ends. The result is checked in the table below.
    EXPECT_EQ(replaced.Replace("a", "aa", true), 3u);
    // A missing character gives either nothing or the whole text, depending on the method and its
    // flag. AfterFirst('c', true) finds its character but nothing after it, and the flag then
    // returns the whole text. TruncateUtf8 keeps the result shorter than its limit and never
    // splits a character: "aé" has 3 bytes, which fits a limit of 4 but not of 3. bsCompactFloat
    // drops trailing zeros down to the given number of decimals, and leaves a number with an
    // exponent alone, since its last zero matters.
    const std::pair<BString, const char*> cases[] = {
        {text.Mid(2), "b/c"},
        {text.Mid(9), ""},
        {text.Right(9), "a/b/c"},
        {text.AfterFirst('/'), "b/c"},
        {text.AfterFirst('x'), ""},
        {text.AfterFirst('c', true), "a/b/c"},
        {text.AfterLast('x'), "a/b/c"},
        {text.AfterLast('x', true), ""},
        {text.BeforeFirst('x'), "a/b/c"},
        {text.BeforeLast('/'), "a/b"},
        {text.BeforeLast('a'), ""},
        {text.BeforeLast('x', true), "a/b/c"},
        {BString("  a \t").Trim(false), "a \t"},
        {BString("  a \t").Strip(BString::both), "a"},
        {BString("aé€").TruncateUtf8(4), "aé"},
        {BString("aé€").TruncateUtf8(3), "a"},
        {BString(text).replace(1, 3, 2, '-'), "a--c"},
        {BString(text).append("xyz", 2) << 4, "a/b/cxy4"},
        {replaced, "aaaaaa"},
        {bsCompactFloat("1.500", 2), "1.50"},
        {bsCompactFloat("1.000", -1), "1"},
        {bsCompactFloat("1.5e10", 0), "1.5e10"},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual.Std(), expected);
    EXPECT_EQ(BString::Format("%2000d", 1).Length(), 2000u);
}

TEST(BString, SearchesAndParses) {
    const BString text = "abcabc";
    // A miss is 4294967195 from find, which is -101 in 32 unsigned bits, but -1 from Find, so
    // neither can be tested by the other's value.
    EXPECT_EQ(text.find('x'), 4294967195u);
    EXPECT_EQ(text.Find('x'), -1);
    // Here rfind differs from std::string: the "bc" at index 4 reaches index 5 and is passed over,
    // and the next line does not report the "a" at index 0.
    EXPECT_EQ(text.rfind("bc", 5), 1u);
    EXPECT_EQ(text.rfind('a', 2), BString::npos);
    // The result counts from the start position: the "a" is at index 3, two past 1.
    EXPECT_EQ(text.find_first_not_of("bc", 1), 2u);
    EXPECT_TRUE(text.Matches("a?c*"));
    EXPECT_FALSE(text.Matches("*c"));
    EXPECT_LT(bsStricmp("ABc", "abD"), 0);
    EXPECT_TRUE(StringEqual("École", "éCOLE"));
    EXPECT_FALSE(StringEqual("École", "Écoles"));
    long number = 0;
    // The number is stored even though the call fails on the trailing letter.
    EXPECT_FALSE(BString("12x").ToLong(&number));
    EXPECT_EQ(number, 12);
    EXPECT_FALSE(BString().ToLong(&number));
}

TEST(BString, ListsAndTokens) {
    const auto tokens = [](bool keep, bool skip) {
        std::vector<std::string> found;
        for (BStringTokenizer tokenizer("a,b,,c,,", ",", keep, skip); tokenizer.HasMoreTokens();)
            found.push_back(tokenizer.GetNextToken().Std());
        return found;
    };
    // The empty token between two commas is kept, but those at the end are dropped. With both
    // flags set, tokens carry their delimiter and empty ones are skipped.
    EXPECT_THAT(tokens(false, false), ElementsAre("a", "b", "", "c"));
    EXPECT_THAT(tokens(true, true), ElementsAre("a,", "b,", "c,"));

    BArrayString sorted(true);
    for (const char* text : {"b", "a", "c", "a"})
        sorted.Add(text);
    // Removing an absent text does nothing, and removing "a" takes one of the two, which leaves a,
    // b, c and puts "c" at index 2.
    sorted.Remove("x");
    sorted.Remove("a");
    EXPECT_EQ(sorted.Index("c"), 2);
    EXPECT_EQ(sorted.Index("B", false), -1);
}

TEST(Bfgets, KnowsEveryLineEndAndJoinsContinuedLines) {
    const TempDir dir;
    // The last literal is split because "\xFFe" would be read as a single hexadecimal escape. The
    // byte 0xFF must not be mistaken for the end of the file.
    const InputFile file = OpenInputFile(dir.Write("lines",
                                                   "a\r\nb\rc\\\nd\n\n\xFF"
                                                   "e")
                                             .c_str());
    std::vector<std::string> lines;
    char line[16];
    while (Bfgets(line, sizeof line, file.get()))
        lines.push_back(line);
    // A backslash before a line end joins the lines, and the two characters become two spaces.
    EXPECT_THAT(lines, ElementsAre("a\n", "b\n", "c  d\n", "\n"));
    // A last line without an end makes Bfgets return null, so the loop does not collect it, but
    // its text is in the buffer with a newline added.
    EXPECT_STREQ(line,
                 "\xFF"
                 "e\n");
}
