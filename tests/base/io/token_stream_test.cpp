#include <gtest/gtest.h>

#include "base/io/json_members.h"
#include "base/io/qk_file_stream.h"
#include "base/io/qk_json_writer.h"
#include "base/io/qk_mem_stream.h"
#include "base/io/stream_guards.h"
#include "base/text/number_text.h"
#include "tests/support/temp_dir.h"

namespace {

/// Runs each test on a memory stream and on a file stream.
class BothStreams : public testing::TestWithParam<bool> {
protected:
    QK_IoStream& Reading(const std::string& text) {
        fText = text;
        fMemory.OpenRead(fText);
        fFile.Open(fFolder.Write("in", text).c_str(), true);
        return Chosen();
    }

    QK_IoStream& Writing() {
        fMemory.OpenWrite();
        fFile.Open(fFolder.Path("out").c_str(), false);
        return Chosen();
    }

private:
    QK_IoStream& Chosen() { return GetParam() ? static_cast<QK_IoStream&>(fFile) : fMemory; }

    TempDir fFolder;
    std::string fText;
    QK_MemStream fMemory;
    QK_FileStream fFile;
};

INSTANTIATE_TEST_SUITE_P(, BothStreams, testing::Bool(),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

TEST_P(BothStreams, ReadsTokens) {
    QK_IoStream& stream = Reading(" word\r\n-12 3.5,1 yes 300 -5 128 255 7 end 42");
    int whole = 0;
    float number = 0;
    char comma = 0;
    bool flag = false;
    rgb_color color{};
    QK_Vector2 vector(1, 2);

    EXPECT_STREQ(stream.Read(), "word");
    EXPECT_TRUE(stream.ReadAll(&whole, &number, &comma, &flag));
    EXPECT_EQ(std::tuple(whole, number, comma, flag), std::tuple(-12, 3.5f, ',', true));
    EXPECT_FALSE(stream.Read(&flag));
    EXPECT_TRUE(stream.Read(&color));
    EXPECT_EQ(std::tuple(color.r, color.g, color.b, color.a), std::tuple(255, 0, 128, 255));
    EXPECT_FALSE(stream.Read(&vector));
    EXPECT_EQ(vector.x, 1);
    EXPECT_STREQ(stream.Read(), "end");
    EXPECT_FALSE(stream.AtEOF());
    EXPECT_TRUE(stream.Read(&whole));
    EXPECT_EQ(whole, 42);
    EXPECT_EQ(stream.Read(), nullptr);
    EXPECT_TRUE(stream.AtEOF());
}

TEST_P(BothStreams, ReadsWholeNumbersOfEveryForm) {
    QK_IoStream& stream = Reading("-0 007 123456789 1234567890 -2147483648 4294967298 +5 -7. 2e3 12x - 1");
    for (const int expected : {0, 7, 123456789, 1234567890, INT_MIN, 2, 5, -7}) {
        int whole = 0;
        ASSERT_TRUE(stream.Read(&whole));
        EXPECT_EQ(whole, expected);
    }
    // What follows a number's digits is left for the next read.
    int whole = 0;
    EXPECT_STREQ(stream.Read(), ".");
    EXPECT_TRUE(stream.Read(&whole) && whole == 2);
    EXPECT_STREQ(stream.Read(), "e3");
    EXPECT_TRUE(stream.Read(&whole) && whole == 12);
    EXPECT_STREQ(stream.Read(), "x");
    EXPECT_FALSE(stream.Read(&whole));
    EXPECT_STREQ(stream.Read(), "-");
    EXPECT_TRUE(stream.Read(&whole) && whole == 1);
}

TEST_P(BothStreams, ReadsBackEveryNumberOfALongText) {
    constexpr int kCount = 20'000;  // Enough for tokens to straddle the file stream's blocks.
    QK_IoStream& stream = Writing();
    for (int i = 0; i < kCount; ++i)
        stream.WriteIndentedLine("key", -i, i + 0.125f);
    stream.Rewind();
    for (int i = 0; i < kCount; ++i) {
        QK_String key;
        int whole = 0;
        float number = 0;
        stream.Mark();
        stream.Read();
        stream.GoToMark();
        ASSERT_TRUE(stream.ReadAll(&key, &whole, &number));
        ASSERT_TRUE(key == "key" && whole == -i && number == i + 0.125f) << i;
    }
    EXPECT_EQ(stream.CurrentLine(), kCount);
    EXPECT_EQ(stream.FilePos(), stream.FileSize() - 1);
}

TEST_P(BothStreams, KeepsALongQuotedText) {
    // Whatever length the writer writes is read back, a text or a path, beyond 4 MiB too.
    for (const size_t length : {size_t{100'000}, size_t{5} << 20}) {
        std::string text;
        while (text.size() < length)
            text += "say \"a\\\"\n\\\\ é\r\t\\";
        QK_IoStream& stream = Writing();
        stream.WriteQuoteString(text.c_str());
        stream.Space();
        stream.WritePath(("/" + text).c_str());
        stream.Rewind();
        QK_String read;
        QK_String path;
        ASSERT_TRUE(stream.ReadQuoteString(&read)) << length;
        EXPECT_TRUE(read.Std() == text) << length;
        ASSERT_TRUE(stream.ReadPath(&path)) << length;
        EXPECT_TRUE(path.Std() == "/" + text) << length;
    }
}

TEST_P(BothStreams, ReadsQuotesByTheEscapeSwitch) {
    QK_IoStream& stream = Reading(R"("a\b\\" "c:\" word "abcdefg" "open)");
    QK_String text;
    EXPECT_TRUE(stream.ReadQuoteString(&text) && text == R"(a\b\)");
    stream.SetUseEscapeChars(false);
    EXPECT_TRUE(stream.ReadQuoteString(&text) && text == R"(c:\)");
    EXPECT_FALSE(stream.ReadQuoteString(&text));
    EXPECT_STREQ(stream.Read(), "ord");

    char buffer[8];
    EXPECT_FALSE(stream.ReadQuoteString(sizeof buffer, buffer));
    EXPECT_STREQ(buffer, "abcdef");
    stream.ReadToNextChar(' ');
    EXPECT_FALSE(stream.ReadQuoteString(&text));
    EXPECT_EQ(text.Std(), R"(c:\)");
}

/// A text read into a string, which is taken where it lies when it can be, is what the collecting form reads into a
/// buffer, and leaves the stream at the same place: empty texts, escapes with the switch on and off, null bytes, and
/// texts that a file's window cuts anywhere.
TEST(TokenStream, ReadsQuotedTextsWhereverTheyLie) {
    const std::string_view kQuoted[] = {R"("")",
                                        R"("a")",
                                        R"("two words")",
                                        R"("a\"b")",
                                        R"("back\\")",
                                        R"("c:\")",
                                        R"("\")",
                                        std::string_view("\"n\0ul\"", 6),
                                        R"("open)",
                                        R"(word")",
                                        R"(")"};
    const TempDir folder;
    for (const std::string_view quoted : kQuoted) {
        for (const bool escapes : {true, false}) {
            const auto check = [&](QK_IoStream& stream, const std::string& where) {
                stream.SetUseEscapeChars(escapes);
                stream.Mark();
                char buffer[64];
                const bool collected = stream.ReadQuoteString(sizeof buffer, buffer);
                const char* after = stream.Read();
                const std::string collectedNext = after ? after : "";
                stream.GoToMark();
                QK_String text("before");
                const bool taken = stream.ReadQuoteString(&text);
                after = stream.Read();
                EXPECT_EQ(taken, collected) << quoted << where << escapes;
                EXPECT_EQ(text.Std(), collected ? std::string(buffer) : "before") << quoted << where << escapes;
                EXPECT_EQ(after ? after : "", collectedNext) << quoted << where << escapes;
            };
            const std::string line = "\t " + std::string(quoted) + " next";
            QK_MemStream memory;
            memory.OpenRead(line);
            check(memory, " in memory");
            for (size_t split = 0; split <= quoted.size(); ++split) {
                const std::string padding(QK_FileStream::kReadAheadBytes - split, ' ');
                QK_FileStream file;
                ASSERT_EQ(file.Open(folder.Write("split", padding + std::string(quoted) + " next").c_str(), true),
                          kResultOk);
                check(file, " split after " + std::to_string(split));
            }
        }
    }
}

TEST_P(BothStreams, SkipsABlockInBracesAsTheWriterLaysItOut) {
    struct Case {
        const char* text;
        bool skipped;
        const char* next;  ///< The word after the block, where it is skipped.
    };
    // A window of the file stream ends inside the long text, so a block also ends in a later window than it begins.
    const std::string longName = "\t\t\"" + std::string(40'000, '{') + "\"\n";
    const std::string acrossWindows = "\n\t{\n" + longName + "\t}\nafter";
    const Case cases[] = {
        {"\n\t{\n\t\tname \"\"\n\t\t[\n\t\t]\n\t}\nafter", true, "after"},
        {"\n\t{\n\t\t{\n\t\t}\n\t}\nafter", true, "after"},
        // Braces in quoted texts, and quotes that a backslash makes plain, are part of the text.
        {"\n\t{\n\t\tname \"}\\\"}\"\n\t}\nafter", true, "after"},
        {"\n\t{\n\t\tname \"\\\\\"\n\t}\nafter", true, "after"},
        {acrossWindows.c_str(), true, "after"},
        // A closing brace indented otherwise than the opening one, one not at the start of a line, none at all.
        {"\n\t{\n\t\t{\n\t}\n\t\t}\nafter", false, nullptr},
        {"\n\t{\n\t\tname \"\" }\nafter", false, nullptr},
        {"\n\t{\n\t\tname \"\"\n", false, nullptr},
        {"\n\t{\n\t\tname \"}\n\t}\n", false, nullptr},
        // No block, or one whose brace does not begin a line.
        {"\n\tname", false, nullptr},
        {" {\n}\nafter", false, nullptr},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.text).substr(0, 60));
        QK_IoStream& stream = Reading(each.text);
        EXPECT_EQ(stream.SkipBracedBlock(), each.skipped);
        if (each.next) {
            const char* word = stream.Read();
            ASSERT_NE(word, nullptr);
            EXPECT_STREQ(word, each.next);
        }
    }
}

TEST_P(BothStreams, ReadsLines) {
    QK_IoStream& stream = Reading("one\r\ntoo long\nlast");
    char line[6];
    EXPECT_TRUE(stream.ReadLine(sizeof line, line) && line == std::string("one"));
    EXPECT_TRUE(stream.ReadLine(sizeof line, line) && line == std::string());
    EXPECT_FALSE(stream.ReadLine(sizeof line, line));
    EXPECT_TRUE(stream.SkipLine());
    EXPECT_TRUE(stream.ReadLine(sizeof line, line) && line == std::string("last"));
    EXPECT_FALSE(stream.ReadLine(sizeof line, line));
}

TEST_P(BothStreams, RefusesAbsurdCountsAndKeepsTheFirstError) {
    QK_IoStream& stream = Reading("-1\n2000000000\n3 1 2 3");
    int count = 0;
    EXPECT_FALSE(stream.ReadCount(&count));
    EXPECT_FALSE(stream.ReadCount(&count));
    stream.FailUnknownKeyword("x");
    EXPECT_TRUE(stream.ReadCount(&count));
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(stream.CountFits(4));
    stream.Fail();
    EXPECT_STREQ(stream.ErrorMessage(), "Unknown keyword: x at line 2");
}

/// A count of one digit, after a space or at a line's start, must fit what follows it as any other count must.
TEST_P(BothStreams, ReadsCountsOfOneDigitWhereverTheyStand) {
    QK_IoStream& stream = Reading("keys 1\n\t\t\t2\n\t\t\t\t7 1\t9 9");
    int count = 0;
    std::string_view word;
    ASSERT_TRUE(stream.ReadWord(&word));
    ASSERT_TRUE(stream.ReadCount(&count));
    EXPECT_EQ(count, 1);
    ASSERT_TRUE(stream.ReadCount(&count, 4));
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(stream.ReadCount(&count));  // Seven items of two bytes are more than the rest.
    EXPECT_EQ(count, 2);
    ASSERT_TRUE(stream.ReadCount(&count));
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(stream.ReadCount(&count));
}

/// Numbers are written as CompactText and to_chars give them, whether they go into a buffer's room or not, and an
/// overwrite touches no byte after them.
TEST_P(BothStreams, WritesNumbersAsTheirTextsAndNoByteMore) {
    const float kFloats[] = {0,
                             -0.0f,
                             0.1f,
                             -6.283185f,
                             0.002778f,
                             1e-7f,
                             1677721.7f,
                             2147483520.0f,
                             3e9f,
                             -1e20f,
                             3.4e38f,
                             std::numeric_limits<float>::quiet_NaN(),
                             -std::numeric_limits<float>::infinity()};
    const int kInts[] = {0, -2, 24, INT_MAX, INT_MIN};
    QK_IoStream& stream = Writing();
    std::string expected;
    for (int round = 0; round < 200; ++round) {  // Past the room that a memory stream starts with, many times over.
        for (const float value : kFloats) {
            stream.WriteSpaced(value, round);
            expected += CompactText(value) + " " + std::to_string(round);
        }
        for (const int value : kInts) {
            stream.Write(value);
            expected += std::to_string(value);
        }
    }
    stream.Rewind();
    stream.WriteSpaced(7, 0.5f);
    expected.replace(0, 5, "7 0.5");
    stream.Rewind();
    std::string text(expected.size() + 1, '\0');
    text.resize(size_t(stream.ReadBytes(text.data(), int(text.size()))));
    EXPECT_EQ(text, expected);
}

/// Indentation deeper than any run of tabs, booleans and words are written whole, whether they go into a buffer's room
/// or reach past it, an overwrite touches no byte after them, and a writer that views what it wrote sees just that.
TEST_P(BothStreams, WritesIndentationAndWordsWholeAndViewsThem) {
    QK_IoStream& stream = Writing();
    std::string expected;
    int viewed = 0;
    for (int round = 0; round < 4000; ++round) {  // Past the room of either stream.
        const int depth = round % 40;
        for (int level = 0; level < depth; ++level)
            stream.PushIndent();
        const std::string_view seen = stream.WriteViewed(64, [&] {
            stream.Indent();
            stream.WriteBool(round % 3 == 0);
            stream.Space();
        });
        stream.Write(std::string_view("keys"));
        stream.WriteVerbatim("[");
        for (int level = 0; level < depth + 1; ++level)
            stream.PopIndent();  // One more than was pushed, which leaves the level at none.
        const std::string head = std::string(size_t(depth), '\t') + (round % 3 == 0 ? "true " : "false ");
        if (!seen.empty()) {
            ASSERT_EQ(seen, head) << round;
            ++viewed;
        }
        expected += head + "keys[";
    }
    EXPECT_GT(viewed, 3900);
    stream.Rewind();
    for (int level = 0; level < 3; ++level)
        stream.PushIndent();
    stream.Indent();
    expected.replace(0, 3, "\t\t\t");
    stream.Rewind();
    std::string text(expected.size() + 1, '\0');
    text.resize(size_t(stream.ReadBytes(text.data(), int(text.size()))));
    EXPECT_EQ(text, expected);
}

TEST_P(BothStreams, OverwritesWithoutShorteningAndNeverWhenReading) {
    QK_IoStream& stream = Writing();
    stream.Write("abc def ghi");
    stream.Rewind();
    stream.Read();
    stream.Write("-X");
    stream.Rewind();
    EXPECT_STREQ(stream.Read(), "abc-Xef");
    EXPECT_EQ(stream.FileSize(), 11);
    EXPECT_EQ(Reading("abc").WriteBytes("x", 1), 0);
}

/// What reading `text` as a number gives, and the word that is left after it, with `next` following the text.
template <class Number>
std::tuple<bool, Number, std::string> ScannedAlone(std::string_view text, std::string_view next) {
    NumberScanner scanner(text);
    Number number = -1;
    const bool read = scanner.Read(&number);
    const std::string_view rest = scanner.Rest().empty() ? next : scanner.Rest();
    return {read, number, std::string(rest.substr(0, rest.find('\0')))};  // A word ends at a null byte.
}

template <class Number>
std::tuple<bool, Number, std::string> ReadFromStream(QK_IoStream& stream) {
    Number number = -1;
    const bool read = stream.Read(&number);
    const char* word = stream.Read();
    return {read, number, word ? word : ""};
}

/// Numbers and words read alike wherever they lie in the data: amid it, as its last bytes, and across the edge of
/// what a file stream has read ahead, split at each of their bytes.
TEST(TokenStream, ReadsEveryFormOfNumberAndWordWhereverItLies) {
    const std::string_view kTexts[] = {"0",
                                       "-0",
                                       "7",
                                       "12.5",
                                       "0.1",
                                       "-0.5",
                                       "9.9",
                                       "0.1.",
                                       "1.23",
                                       "-0.35",
                                       "3.7321",
                                       "0.024691",
                                       "1.",
                                       "-7.",
                                       ".5",
                                       "-.25",
                                       "+5",
                                       "1e3",
                                       "2.5E-2",
                                       "16777216",
                                       "16777217",
                                       "1677721.7",
                                       "0.16777217",
                                       "123456789.123",
                                       "0.0000000001",
                                       "0.00000000001",
                                       "0.159432",
                                       "-0.1234567",
                                       "0.12345678",
                                       "2.123456789",
                                       "0.125/",
                                       "0.5:",
                                       "0.375\xff",
                                       "1677.7216",
                                       "1677.7217",
                                       "000000000000000001.",
                                       "0000000000000000.12",
                                       "00000000000000000.12",
                                       "-0.00000000001",
                                       "4294967298",
                                       "-2147483648",
                                       "99999999999999999999",
                                       "3.4e39",
                                       "1e-50",
                                       "1.5.3",
                                       "12x",
                                       "-",
                                       "nan",
                                       "true",
                                       "false",
                                       "1",
                                       "10",
                                       "0x",
                                       "truest",
                                       "falsely",
                                       "tru",
                                       "keys",
                                       std::string_view("ke\0ys", 5)};
    const TempDir folder;
    const auto check = [&](QK_IoStream& stream, std::string_view text, std::string_view next,
                           const std::string& where) {
        stream.Mark();
        EXPECT_EQ(ReadFromStream<float>(stream), ScannedAlone<float>(text, next)) << text << where;
        stream.GoToMark();
        EXPECT_EQ(ReadFromStream<int>(stream), ScannedAlone<int>(text, next)) << text << where;
        stream.GoToMark();
        std::string_view word;
        EXPECT_TRUE(stream.ReadWord(&word)) << text << where;
        const std::string viewed(word);
        stream.GoToMark();
        EXPECT_EQ(viewed, stream.Read()) << text << where;
        // A word passed over is the word read, and one that cannot be passed over moves nothing; in memory, a word that
        // has no null byte and white space after it always can.
        const int afterWord = stream.FilePos();
        stream.GoToMark();
        const int beforeWord = stream.FilePos();
        const bool skipped = stream.SkipWord(viewed);
        EXPECT_EQ(stream.FilePos(), skipped ? afterWord : beforeWord) << text << where;
        EXPECT_TRUE(skipped || stream.IsDiskFile() || viewed.size() < text.size() || next.empty()) << text << where;
        // A file must spell a boolean exactly; text in memory need only begin with it.
        const auto says = [&](std::string_view spelt) {
            return stream.IsDiskFile() ? text == spelt : text.starts_with(spelt);
        };
        const bool isTrue = says("true") || says("1");
        bool flag = !isTrue;
        stream.GoToMark();
        const bool readable = isTrue || says("false") || says("0");
        EXPECT_EQ(stream.Read(&flag), readable) << text << where;
        EXPECT_EQ(flag, readable ? isTrue : !isTrue) << text << where;  // A failed read leaves it alone.
        if (readable) {
            const char* after = stream.Read();  // The whole word has been read.
            EXPECT_EQ(after ? after : "", next) << text << where;
        }
    };
    for (const std::string_view text : kTexts) {
        const std::string amid = "\t " + std::string(text) + "\n\tnext";
        const std::string last = " " + std::string(text);
        // The values of a line, one space apart, which the readers try first.
        const std::string spaced = "x " + std::string(text) + " next";
        QK_MemStream memory;
        memory.OpenRead(amid);
        check(memory, text, "next", " amid memory");
        memory.OpenRead(spaced);
        memory.Read();
        check(memory, text, "next", " one space apart in memory");
        memory.OpenRead(last);
        check(memory, text, "", " last in memory");
        for (size_t split = 0; split <= text.size(); ++split) {
            const std::string padding(QK_FileStream::kReadAheadBytes - split, ' ');
            QK_FileStream file;
            ASSERT_EQ(file.Open(folder.Write("split", padding + std::string(text) + " next").c_str(), true), kResultOk);
            check(file, text, "next", " split after " + std::to_string(split));
        }
    }
}

/// White space and words are passed over eight bytes at a time where they can be: runs of every length up to any byte
/// that is not white space, control bytes and bytes above 127 included, and words of every length up to each white
/// byte or a null.
TEST(TokenStream, FindsTheEndsOfWhiteSpaceAndWordsOfAnyLength) {
    constexpr std::string_view kWhite = " \t\n\v\f\r";
    for (int length = 0; length < 20; ++length) {
        std::string run;
        for (int index = 0; index < length; ++index)
            run += kWhite[size_t(index + length) % kWhite.size()];
        for (int byte = 1; byte < 256; ++byte) {
            if (kWhite.find(char(byte)) != std::string_view::npos)
                continue;
            const std::string text = run + char(byte) + run + "end";
            QK_MemStream stream;
            stream.OpenRead(text);
            ASSERT_EQ(stream.PeekToken(), byte) << length;
            EXPECT_EQ(stream.FilePos(), length) << byte;
        }
        for (const char white : kWhite) {
            // Control bytes that are not white space, and bytes above 127, belong to a word.
            std::string word(size_t(length) + 1, 'w');
            word[size_t(length) / 2] = "\x01\x7f\x80\xff"[length % 4];
            const std::string text = run + word + white + "next";
            QK_MemStream stream;
            stream.OpenRead(text);
            std::string_view read;
            ASSERT_TRUE(stream.ReadWord(&read));
            EXPECT_EQ(read, word) << int(white);
            EXPECT_TRUE(stream.ReadWord(&read) && read == "next") << length;
            // A word ends at a null byte, and what follows it up to white space is passed over.
            const std::string cut = run + word + '\0' + "rest" + white + "next";
            stream.OpenRead(cut);
            ASSERT_TRUE(stream.ReadWord(&read));
            EXPECT_EQ(read, word) << int(white);
            EXPECT_TRUE(stream.ReadWord(&read) && read == "next") << length;
        }
    }
}

TEST(MemStream, ReturnsToAMarkAtTheEndButClampsPositions) {
    QK_MemStream stream;
    EXPECT_EQ(stream.OpenRead("abc", 0), kResultBadArgument);
    stream.OpenRead("abc");
    stream.Read();
    stream.Mark();
    stream.SetFilePos(1000);
    EXPECT_EQ(stream.FilePos(), 2);
    stream.GoToMark();
    EXPECT_TRUE(stream.AtEOF());
}

TEST(MemStream, GrowsThroughAnOverwriteAndEndsInANul) {
    QK_MemStream stream;
    stream.OpenWrite();
    stream.Write("abc");
    EXPECT_EQ(stream.RawData()[3], '\0');
    stream.SetFilePos(1);
    const std::string tail(1000, 'x');  // Overwrites "bc" and goes on, far beyond the first room.
    stream.Write(tail.c_str());
    stream.WriteChar('y');
    EXPECT_EQ(stream.Text(), "a" + tail + "y");
    EXPECT_EQ(stream.RawData()[stream.FileSize()], '\0');
    stream.Rewind();
    stream.WriteBytes("AB", 2);
    stream.Write("C");
    EXPECT_EQ(stream.Text().substr(0, 4), "ABCx");
    EXPECT_EQ(stream.FileSize(), 1002);

    stream.OpenWrite();
    stream.Write("z");
    EXPECT_EQ(stream.Text(), "z");
    EXPECT_EQ(stream.RawData()[1], '\0');

    // Numbers go straight into the room, and the buffer moves as it grows, far beyond the size from which the heap
    // maps blocks on their own: each keeps a NUL after the data. Bytes that the stream holds itself may be written
    // again while it grows.
    std::string expected = "z";
    for (int round = 0; stream.FileSize() < (3 << 20); ++round) {
        stream.Write(round);
        stream.Write(0.25f);
        expected += std::to_string(round) + "0.25";
        ASSERT_EQ(stream.RawData()[stream.FileSize()], '\0') << round;
        if (round % 4096 == 0) {
            const std::string_view own = stream.Text();
            stream.WriteBytes(own.data(), int(own.size()));
            expected += expected;
            ASSERT_EQ(stream.Text(), expected) << round;
        }
    }
    EXPECT_EQ(stream.Text(), expected);
    EXPECT_EQ(stream.RawData()[stream.FileSize()], '\0');
    stream.Close();
    stream.Write("lost");
    EXPECT_FALSE(stream.IsOpen());
}

TEST(MemStream, CarriesOneContextOfEachType) {
    struct Document;
    QK_MemStream stream;
    int outer = 0;
    int inner = 0;
    stream.SetContext(&outer);
    {
        const ScopedStreamContext context(stream, &inner);
        EXPECT_EQ(stream.Context<int>(), &inner);
        EXPECT_EQ(stream.Context<Document>(), nullptr);
    }
    EXPECT_EQ(stream.Context<int>(), &outer);
}

TEST(MemStream, WritesJsonForAScriptString) {
    QK_MemStream stream;
    stream.OpenWrite();
    stream.JSONWrite("pos", QK_Vector2(1, 2.5f), true);
    stream.JSONWrite("text", QK_String("a\\'\"\n\x1f"), true);
    stream.JSONWrite("color", rgb_color{1, 2, 3, 4}, true);
    stream.JSONWrite("far", 1e10f, false);
    EXPECT_EQ(stream.Text(), R"("pos":{"x":1,"y":2.5},\
"text":"a\\\\\'\\"\\u000a\\u001f",\
"color":{"r":1,"g":2,"b":3},\
"far":10000000000)");
}

TEST(JsonWriter, WritesCompactAndIndented) {
    QK_JSONWriter writer;
    writer.StartObject();
    writer.Write("box", QK_Rect(1, 2, 3, 4));
    writer.WriteKey("list");
    writer.StartArray();
    writer.Write(0.1f);
    writer.Write(NAN);
    writer.Write('"');
    writer.EndArray();
    writer.EndObject();

    QK_MemStream stream;
    stream.OpenWrite();
    writer.WriteStream(&stream, false);
    EXPECT_EQ(stream.Text(),
              R"({"box":{"top":2,"left":1,"right":3,"bottom":4},"list":[0.10000000149011612,0.0,"\""]})");
    stream.OpenWrite();
    writer.WriteStream(&stream, true);
    EXPECT_TRUE(stream.Text().starts_with("{\n    \"box\": {\n        \"top\": 2,"));
    EXPECT_NE(stream.Text().find("0.10000000149011612,"), std::string::npos);
}

}  // namespace
