/*
 * Checks checksums and the byte channels that wrap one another, using blocks in memory as sources
 * and sinks. Windows, buffers and ciphers work on a block they are given by reference, so using
 * the wrapper moves the block's own position too. In a CountingBlock byte i holds i modulo 256, so
 * a value read also tells where it was read from.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "archive/crc/digest.h"
#include "archive/nio/block.h"
#include "archive/nio/buffered_input.h"
#include "archive/nio/cipher.h"
#include "archive/nio/exception.h"
#include "archive/nio/limited_input.h"
#include "archive/nio/multi_input.h"

namespace {

// A block holding the bytes 0, 1, 2, ... that counts how often it is read.
struct CountingBlock : nio::block<true> {
    explicit CountingBlock(size_t n) : nio::block<true>(n) { std::iota(data(), data() + n, char(0)); }
    int reads = 0;

protected:
    // Reads of the block arrive here, so the count shows whether a wrapper went to its source or
    // answered from its own buffer.
    size_t _read(char* buffer, size_t n) override {
        ++reads;
        return nio::block<true>::_read(buffer, n);
    }
};

TEST(ArchiveChannel, CrcDigestsOfTheCheckString) {
    const std::string digits = "123456789";
    crc::crc32 zip;
    zip.begin();
    zip.update(digits.data(), digits.size());
    zip.end();
    EXPECT_EQ(zip.result(), 0xCBF43926u);
    EXPECT_EQ(zip.value()[0], 0xCB);
    crc::crc32_bzip2 bzip2;
    bzip2.begin();
    bzip2.update(digits.data(), digits.size());
    bzip2.end();
    EXPECT_EQ(bzip2.result(), 0xFC891918u);
    EXPECT_EQ(crc::update_crc32(0, "abc", 3), 0x352441C2u);
    // An earlier result is the starting value for the next piece, so a sum taken in two parts
    // equals the sum of the whole.
    EXPECT_EQ(crc::update_crc32(crc::update_crc32(0, "ab", 2), "c", 1), 0x352441C2u);
}

TEST(ArchiveChannel, LimitedInputIsAWindow) {
    CountingBlock source(100);
    source.seek(20);
    nio::limited_input window(source, 20, 10);
    char bytes[64];
    // The request for 64 bytes is cut to the window's 10, source bytes 20 to 29, although the
    // source has 70 more.
    EXPECT_EQ(window.read(bytes, sizeof bytes), 10u);
    EXPECT_EQ(bytes[0], 20);
    EXPECT_EQ(window.read(bytes, sizeof bytes), 0u);
    EXPECT_EQ(window.size(), 10);
    // Offsets count from the window's start, and its end is still a valid position: 10 is
    // accepted, 11 is not.
    EXPECT_TRUE(window.seek(10));
    try {
        window.seek(11);
        FAIL();
    } catch (const nio::exception& failure) {
        EXPECT_STREQ(failure.what(), "seek cannot go beyond end of stream");
    }
    EXPECT_TRUE(window.seek(3));
    EXPECT_EQ(window.read_char(), 23);
}

TEST(ArchiveChannel, UnreadBytesComeFirstAndTellStaysRight) {
    CountingBlock source(10);
    char bytes[4];
    ASSERT_EQ(source.read(bytes, 4), 4u);
    // Three bytes given back after four were read leave the position at 1, though they differ from
    // the bytes that were read there.
    source.unread("xyz", 3);
    EXPECT_EQ(source.tell(), 1);
    EXPECT_EQ(source.read_char(), 'x');
    EXPECT_EQ(source.tell(), 2);
    source.unread("w", 1);  // fits before the read position
    ASSERT_EQ(source.read(bytes, 4), 4u);
    // The w takes the place of the x already read, y and z are still waiting, and the fourth byte
    // is the source's own byte 4.
    EXPECT_EQ(std::string(bytes, 4), std::string("wyz\x04", 4));
    EXPECT_EQ(source.tell(), 5);
}

TEST(ArchiveChannel, BufferedInputReadsLargeRequestsStraightThrough) {
    CountingBlock source(200000);
    nio::buffered_input buffered(source, 65536);
    std::vector<char> bytes(40000);
    ASSERT_EQ(buffered.read(bytes.data(), 40000), 40000u);
    EXPECT_EQ(source.reads, 1);
    ASSERT_EQ(buffered.read(bytes.data(), 100), 100u);
    EXPECT_EQ(source.reads, 2);  // filled the buffer
    EXPECT_EQ(bytes[0], char(40000 & 0xFF));
    // The position counts the bytes handed out, 40000 and 100, not the further ones already
    // fetched into the buffer.
    EXPECT_EQ(buffered.tell(), 40100);
    ASSERT_TRUE(buffered.seek(7));
    EXPECT_EQ(buffered.read_char(), 7);
    // Everything, piece by piece, comes out in order.
    ASSERT_TRUE(buffered.seek(0));
    std::vector<char> all(200000);
    size_t done = 0;
    // The sizes run 1, 4, 13, 40 and on up to 55717, so small requests served from the buffer
    // alternate with large ones.
    for (size_t piece = 1; done < all.size(); piece = piece * 3 % 70001 + 1)
        done += buffered.read(all.data() + done, std::min(piece, all.size() - done));
    for (size_t i = 0; i < all.size(); i += 997)
        ASSERT_EQ(all[i], char(i & 0xFF)) << i;
}

TEST(ArchiveChannel, BufferedOutputSeeksBackIntoWrittenBytes) {
    nio::block<true> sink(100);
    nio::buffered_output buffered(sink, 16);
    buffered.write("0123456789abcdefghij", 20);
    // Offset 2 lies in the first 16 bytes and 18 beyond them, so the rewrites land on both sides
    // of the buffer's size.
    ASSERT_TRUE(buffered.seek(2));
    buffered.write("XY", 2);
    ASSERT_TRUE(buffered.seek(18));
    buffered.write("ZZ", 2);
    EXPECT_EQ(buffered.tell(), 20);
    // The sink is compared only after end, since written bytes may still be waiting in the buffer
    // until then.
    buffered.end();
    EXPECT_EQ(std::string(sink.data(), 20), "01XY456789abcdefghZZ");
}

TEST(ArchiveChannel, BlockRefusesToWritePastItsEnd) {
    nio::block<true> block(16);
    block.write("0123456789abcdef", 16);
    try {
        block.write_char('x');
        FAIL();
    } catch (const nio::exception& failure) {
        EXPECT_STREQ(failure.what(), "buffer channel cannot write past the end of its buffer");
    }
    EXPECT_THROW(block.seek(17), nio::exception);
}

struct AddOne : nio::cipher<1> {
    // Works in place and on single bytes, so a text of any length can be enciphered without
    // padding.
    void encrypt(char* bytes, size_t n) override {
        for (size_t i = 0; i < n; ++i)
            ++bytes[i];
    }
    void decrypt(char* bytes, size_t n) override {
        for (size_t i = 0; i < n; ++i)
            --bytes[i];
    }
};

TEST(ArchiveChannel, CipherOutputLeavesTheCallersBytes) {
    nio::block<true> sink(8);
    nio::cipher_output<AddOne> enciphered(sink);
    char plain[] = "abc";
    enciphered.write(plain, 3);
    EXPECT_STREQ(plain, "abc");
    EXPECT_EQ(std::string(sink.data(), 3), "bcd");
    // The block has one position for writing and reading; without going back, the read would start
    // behind the three enciphered bytes.
    sink.seek(0);
    nio::cipher_input<AddOne> deciphered(sink);
    char back[3];
    ASSERT_EQ(deciphered.read(back, 3), 3u);
    EXPECT_EQ(std::string(back, 3), "abc");
}

// Three blocks read as one.
struct ThreeBlocks : nio::multi_input {
    std::vector<std::unique_ptr<CountingBlock>> blocks;
    size_t current = 0;
    ThreeBlocks() {
        // The empty block in the middle checks that a source without bytes is passed over and not
        // taken for the end of the whole.
        for (size_t n : {5, 0, 7})
            blocks.push_back(std::make_unique<CountingBlock>(n));
        attach(*blocks[0]);
    }
    // Moves on to the following block, and reports the end once none is left; the constructor has
    // already attached the first.
    bool next() override {
        if (++current >= blocks.size())
            return false;
        attach(*blocks[current]);
        return true;
    }
};

TEST(ArchiveChannel, MultiInputReadsAcrossSources) {
    ThreeBlocks sources;
    char bytes[20];
    EXPECT_EQ(sources.read(bytes, 20), 12u);
    EXPECT_EQ(bytes[4], 4);
    // Byte 5 is the first of the third block, where the values start again at 0.
    EXPECT_EQ(bytes[5], 0);
    EXPECT_EQ(sources.read(bytes, 20), 0u);
}

}  // namespace
