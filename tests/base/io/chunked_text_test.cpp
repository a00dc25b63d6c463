#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/io/chunked_text.h"

namespace {

/// What a reader makes of the text below: the words and numbers it read, and whether the claimed count fitted.
struct Read {
    bool countFits = false;
    std::vector<std::string> words;
    std::vector<int> whole;
    std::vector<float> fractions;
};

/// A count of items that lie beyond the first chunk, then lines of a word, a whole number and a fraction, so that
/// tokens of every kind straddle the chunks' ends.
constexpr int kItems = 120000;

Read ReadAll(ChunkedText& text) {
    ChunkedText::Reader stream(text);
    Read read;
    int count = 0;
    read.countFits = stream.ReadCount(&count, 12) && count == kItems;
    for (int item = 0; item < kItems; ++item) {
        QK_String word;
        int whole = 0;
        float fraction = 0;
        if (!stream.Read(&word) || !stream.Read(&whole) || !stream.Read(&fraction))
            break;
        read.words.push_back(word.Buffer());
        read.whole.push_back(whole);
        read.fractions.push_back(fraction);
    }
    return read;
}

void ExpectAll(const Read& read) {
    EXPECT_TRUE(read.countFits);
    ASSERT_EQ(read.words.size(), size_t(kItems));
    for (int item = 0; item < kItems; ++item) {
        ASSERT_EQ(read.words[size_t(item)], "word" + std::string(size_t(item % 7), 'w')) << item;
        ASSERT_EQ(read.whole[size_t(item)], item * 37) << item;
        ASSERT_EQ(read.fractions[size_t(item)], float(item) / 4) << item;
    }
}

/// Readers that begin before the text is written, and one after, all read the whole of it. The first readers come
/// to the count before the items are written, and wait for them rather than find that they do not fit.
TEST(ChunkedText, IsReadWhileItIsWrittenAndAfter) {
    ChunkedText text;
    std::vector<Read> early(3);
    {
        std::vector<std::jthread> readers;
        for (Read& read : early)
            readers.emplace_back([&] { read = ReadAll(text); });
        ChunkedText::Writer stream(text);
        stream.WriteIndentedLine(kItems);
        stream.WriteBytes(std::string(ChunkedText::kChunkBytes, ' ').data(), int(ChunkedText::kChunkBytes));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // For the readers to reach the count.
        for (int item = 0; item < kItems; ++item) {
            stream.WriteString(("word" + std::string(size_t(item % 7), 'w')).c_str());
            stream.Space();
            stream.Write(item * 37);
            stream.Space();
            stream.Write(float(item) / 4);
            stream.Newline();
        }
        EXPECT_GT(stream.FilePos(), int(ChunkedText::kChunksPerBlock * ChunkedText::kChunkBytes));  // In two blocks.
    }
    for (const Read& read : early)
        ExpectAll(read);
    ExpectAll(ReadAll(text));
}

/// A reader goes back, and to a later chunk, as a memory stream does, and says where an error lies.
TEST(ChunkedText, SeeksAcrossChunksAndEndsAtItsEnd) {
    ChunkedText text;
    const std::string line(1000, 'x');
    int lines = 0;
    {
        ChunkedText::Writer stream(text);
        for (; stream.FilePos() < int(3 * ChunkedText::kChunkBytes); ++lines)
            stream.WriteLine(line.c_str());
    }
    ChunkedText::Reader stream(text);
    EXPECT_EQ(stream.FileSize(), lines * 1001);
    const int late = 150 * 1001;  // In the third chunk.
    stream.SetFilePos(late - 1);
    char byte = 0;
    EXPECT_TRUE(stream.Read(&byte) && byte == '\n');
    EXPECT_FALSE(stream.Fail("Bad"));
    EXPECT_STREQ(stream.ErrorMessage(), "Bad at line 151");
    stream.Rewind();
    EXPECT_TRUE(stream.Read(&byte) && byte == 'x');
    stream.SetFilePos(lines * 1001);
    EXPECT_TRUE(stream.AtEOF());
    EXPECT_FALSE(stream.Read(&byte));

    ChunkedText empty;
    { ChunkedText::Writer nothing(empty); }
    ChunkedText::Reader none(empty);
    EXPECT_TRUE(none.AtEOF());
    EXPECT_EQ(none.FileSize(), 0);
    int count = 0;
    EXPECT_FALSE(none.ReadCount(&count));
}

}  // namespace
