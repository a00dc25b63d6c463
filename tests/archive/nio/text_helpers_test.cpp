/*
 * Exercises the path, UTF-8, encoding and stream helpers of the nio namespace with small literal
 * inputs and exact expected outputs. The path and UTF-8 tests call the functions directly, while
 * the stream tests feed them from a string_input and collect what they write in a string_output.
 * What an input still holds is compared through rest(), so a helper that reads too much or too
 * little fails even when its result is right. Tables of cases share one loop and print the failing
 * row where a message is streamed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/basic/exception.h"
#include "archive/nio/paths.h"
#include "archive/nio/stream_helpers.h"
#include "archive/nio/strings.h"
#include "archive/nio/utf8.h"
#include "tests/archive/support/memory_channels.h"

namespace {

using archive_test::string_input;
using archive_test::string_output;

TEST(PathHelpers, SplitJoinAndRename) {
    EXPECT_EQ(nio::stem("a/b/y", '/'), "a/b");
    EXPECT_EQ(nio::stem("y", '/'), "");
    EXPECT_EQ(nio::leaf("a/b/y", '/'), "y");
    EXPECT_EQ(nio::leaf("y", '/'), "y");
    // The split is at the last dot and the dot goes with the extension, so "x.tar.gz" gives
    // "x.tar" and ".gz", which put together make the leaf again.
    EXPECT_EQ(nio::leaf_name("d/x.tar.gz", '/'), "x.tar");
    EXPECT_EQ(nio::leaf_ext("d/x.tar.gz", '/'), ".gz");
    EXPECT_EQ(nio::leaf_name("d.e/x", '/'), "x");  // a dot in a folder is no extension
    EXPECT_EQ(nio::leaf_ext("d.e/x", '/'), "");
    // A delimiter is added only between two non-empty parts, and only if the first does not
    // already end in one.
    EXPECT_EQ(nio::concatenate("a/", "b", '/'), "a/b");
    EXPECT_EQ(nio::concatenate("a", "b", '/'), "a/b");
    EXPECT_EQ(nio::concatenate("", "b", '/'), "b");
    EXPECT_EQ(nio::concatenate("a", "", '/'), "a");
    // The leaf's own '/' becomes ':', so "b/c" stays one component instead of turning into a
    // folder and a file.
    EXPECT_EQ(nio::concatenate_leaf("a", "b/c", '/', ':'), "a/b:c");
    std::string path = "a/b/y";
    nio::replace_leaf(path, "x", '/');
    EXPECT_EQ(path, "a/b/x");
    path = "y";
    nio::replace_leaf(path, "x", '/');
    EXPECT_EQ(path, "x");
}

TEST(PathHelpers, TranslateKeepsNamesApartAndTrimCutsTheTail) {
    // A '/' already in the name would pass for a delimiter after translation, so it becomes '_'
    // while the backslash becomes '/'. With equal delimiters nothing changes.
    EXPECT_EQ(nio::translate("a/b\\y", '\\', '/'), "a_b/y");
    EXPECT_EQ(nio::translate("a/b", '/', '/'), "a/b");
    struct Case {
        const char* text;
        const char* trimmed;
    } const cases[] = {{"dir///", "dir"}, {"///", ""}, {"", ""}, {"a/b", "a/b"}};
    for (const Case& c : cases) {
        std::string text = c.text;
        nio::trim(text, '/');
        EXPECT_EQ(text, c.trimmed) << c.text;
    }
}

// Builds the text from numbers because units such as -1, 0xD800 or 0x110000 cannot be spelled as
// characters in a literal.
std::wstring Wide(std::initializer_list<int> units) {
    std::wstring wide;
    for (int u : units)
        wide += wchar_t(u);
    return wide;
}

TEST(Utf8, DecodingReplacesBrokenAndRefusedSequences) {
    struct Case {
        std::string bytes;
        // Expected results for a second argument of false and of true; they differ only for the
        // overlong, surrogate and non-character rows.
        std::wstring loose, strict;
    } const cases[] = {
        {"\xC3\x28", Wide({0xFFFD, '('}), Wide({0xFFFD, '('})},   // the second byte starts the next character
        {std::string("\xC0\x80", 2), Wide({0}), Wide({0xFFFD})},  // overlong NUL
        {"\xED\xA0\x80", Wide({0xD800}), Wide({0xFFFD})},         // a surrogate
        {"\xEF\xBF\xBE", Wide({0xFFFE}), Wide({0xFFFD})},         // a non-character
        {"\xE2\x82\xAC", Wide({0x20AC}), Wide({0x20AC})},
        {"\xF4\x90\x80\x80", Wide({0x110000}), Wide({0x110000})},  // beyond Unicode stays
        {"\x80z", Wide({0xFFFD, 'z'}), Wide({0xFFFD, 'z'})},
        {"\xE2\x82", Wide({0xFFFD}), Wide({0xFFFD})},  // cut short at the end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nio::from_utf8(c.bytes, false), c.loose);
        EXPECT_EQ(nio::from_utf8(c.bytes, true), c.strict);
    }
    EXPECT_EQ(nio::to_utf8(Wide({0x20AC})), "\xE2\x82\xAC");
    // A negative unit comes out as its low byte alone, not as a sequence.
    EXPECT_EQ(nio::to_utf8(Wide({-1})), "\xFF");
    // The expected literal is split because "\xBFa" would be read as one longer hex escape.
    EXPECT_EQ(nio::to_utf8(Wide({0x10FFFF, 'a'})),
              "\xF4\x8F\xBF\xBF"
              "a");
}

TEST(Utf8, SizesAndValidity) {
    EXPECT_EQ(nio::utf8_size(std::string("\x61\xC3\xA9")), 2u);
    EXPECT_FALSE(nio::utf8_valid("\x61\xFF"));
    EXPECT_TRUE(nio::utf8_valid("\x61\xC3\xA9"));
    EXPECT_FALSE(nio::utf8_valid("\x61\xC3"));  // the last sequence runs past the end
    struct Case {
        int unit;
        // Rows stand on both sides of the limits: 7 bits fit one byte, 11 two, 16 three, 21 four
        // and 26 five, so 0x4000000 is the first to take six. A negative unit counts as one byte,
        // as to_utf8 writes it.
        size_t bytes;
    } const units[] = {{-5, 1},     {0x7F, 1},    {0x80, 2},     {0x7FF, 2},    {0x800, 3},
                       {0xFFFF, 3}, {0x10000, 4}, {0x1FFFFF, 4}, {0x200000, 5}, {0x4000000, 6}};
    for (const Case& c : units)
        EXPECT_EQ(nio::utf8_size(wchar_t(c.unit)), c.bytes) << c.unit;
    // For a char the size is what a lead byte announces; 0 marks a byte that cannot start a
    // sequence, such as the continuation byte 0xBF.
    EXPECT_EQ(nio::utf8_size('\xFC'), 6u);
    EXPECT_EQ(nio::utf8_size('\xBF'), 0u);
    EXPECT_EQ(nio::utf8_size('\xFE'), 0u);
}

TEST(Encodings, PlatformNumbersConvertAndUnknownOnesPassBytesThrough) {
    // 0x8E is e acute in the platform's Roman encoding, 0xE9 in Windows Latin 1 (only the base counts).
    EXPECT_EQ(nio::to_utf8(nio::decode("caf\x8E", 0)), "caf\xC3\xA9");
    EXPECT_EQ(nio::to_utf8(nio::decode("caf\xE9", 0x500)), "caf\xC3\xA9");
    EXPECT_EQ(nio::to_utf8(nio::decode("caf\xE9", 0x10500)), "caf\xC3\xA9");
    // A plain unit 0xE9 would be written as C3 A9, so an unknown encoding must yield a unit that
    // to_utf8 turns back into the single byte.
    EXPECT_EQ(nio::to_utf8(nio::decode("caf\xE9", 0x7777)), "caf\xE9");
    // Narrowing keeps each unit's low byte, whatever the encoding.
    EXPECT_EQ(nio::encode(Wide({'a', 0x1E9}), 0x500), "a\xE9");
}

TEST(StringsOnStreams, ReadFixedAndTerminatedTexts) {
    // The explicit length keeps the text beyond the NUL, where a plain literal would end.
    const std::string nul_inside("ab\0cdefg", 8);
    string_input in(nul_inside);
    EXPECT_EQ(nio::read_string(in, 8, 0, true), "ab");
    string_input short_in("abcde");
    try {
        nio::read_string(short_in, 8);
        FAIL();
    } catch (const basic::exception& e) {
        EXPECT_STREQ(e.what(), "input stream is too short to complete a string");
    }
    string_input sized("abcdefgh");
    // Three characters are kept out of five read, so "de" is dropped.
    EXPECT_EQ(nio::read_string(sized, 3, 5), "abc");
    EXPECT_EQ(sized.rest(), "fgh");  // the whole read size was consumed
    const std::string with_nul("caf\x8E\0rest", 9);
    string_input terminated(with_nul);
    EXPECT_EQ(nio::read_c(terminated, 0), "caf\xC3\xA9");
    EXPECT_EQ(terminated.rest(), "rest");
}

TEST(StringsOnStreams, WriteCutsPadsAndCountsAlike) {
    string_output padded;
    // The third argument is the least size, filled up with NULs; the fourth, below, is the most
    // that is written.
    nio::write_string(padded, "xyz", 5);
    EXPECT_EQ(padded.data, std::string("xyz\0\0", 5));
    string_output cut;
    nio::write_string(cut, "xyz", 0, 2);
    EXPECT_EQ(cut.data, "xy");
    const std::string invalid = "a\xFF\xC3";
    for (int encoding : {nio::kUtf8Encoding, 0, 0x500}) {
        for (const std::string& name : {std::string("na\xC3\xAFve"), invalid}) {
            string_output out;
            nio::write(out, name, encoding, 0, 0);
            // The size is worked out without writing, so it must follow the same conversion:
            // "na\xC3\xAFve" takes 6 bytes in UTF-8 but 5 in the one-byte encodings.
            EXPECT_EQ(nio::written_size(name, encoding), out.data.size()) << encoding;
            EXPECT_EQ(nio::written_size(name, encoding, 20), 20u);
        }
    }
    string_output terminated;
    nio::write_c(terminated, invalid, nio::kUtf8Encoding);
    // Each broken byte becomes a three-byte U+FFFD, so the total is 1 + 3 + 3 and the closing NUL,
    // 8 bytes.
    EXPECT_EQ(terminated.data, std::string("a\xEF\xBF\xBD\xEF\xBF\xBD\0", 8));
}

TEST(StringsOnStreams, ReadLineSkipsEmptyLinesAndLongTails) {
    const std::string text = "\r\n\r\nabx\r\ndex";
    auto lines = [&](size_t room, bool skip_rest) {
        string_input in(text);
        std::vector<std::string> got;
        basic::buffer<char> line(room);
        while (nio::read_line(in, line, skip_rest)) {
            got.emplace_back(line.data(), line.size());
            // Reading shrinks the buffer to the line's length, so the full room is restored before
            // the next line.
            line.reset(room);
        }
        return got;
    };
    EXPECT_EQ(lines(10, false), (std::vector<std::string>{"abx", "dex"}));
    EXPECT_EQ(lines(2, true), (std::vector<std::string>{"ab", "de"}));
    // Without skipping, the tail of a line that overflows the room comes back as the next piece.
    EXPECT_EQ(lines(2, false), (std::vector<std::string>{"ab", "x", "de", "x"}));
}

TEST(StreamHelpers, CopyFillAndAdvance) {
    const std::string data = archive_test::mixed_data(200000);
    string_input whole(data, 1000);
    string_output out;
    EXPECT_EQ(nio::copy(whole, out, -1, 4096), data.size());
    EXPECT_EQ(out.data, data);
    string_input part(data);
    string_output some;
    // The count is no multiple of the block: 65536 bytes and then 4464, and the input must stop
    // exactly there for the checks below.
    EXPECT_EQ(nio::copy(part, some, 70000, 65536), 70000u);
    EXPECT_EQ(some.data, data.substr(0, 70000));
    EXPECT_EQ(nio::copy(part, some, 0), 0u);
    // An input that cannot seek is read through; what was not there is not counted.
    EXPECT_EQ(nio::advance(part, 100000), 100000u);
    EXPECT_EQ(part.rest(), data.substr(170000));
    // After 70000 copied and 100000 passed over, 30000 of the 200000 bytes remain.
    EXPECT_EQ(nio::advance(part, 100000), 30000u);
    string_input chars("abcdef");
    string_output two;
    EXPECT_EQ(nio::copy_chars(chars, two, 2), 2u);
    EXPECT_EQ(nio::skip_chars(chars, 3), 3u);
    EXPECT_EQ(nio::skip_chars(chars, 3), 1u);
    string_output filled;
    // Takes 24 whole blocks of 4096 and a last one of 1697 bytes.
    nio::fill(filled, 100001, 'z', 4096);
    nio::fill_chars(filled, 2, 'y');
    EXPECT_EQ(filled.data, std::string(100001, 'z') + "yy");
}

}  // namespace
