/*
 * Runs the Deflate64 and bzip2 codecs against the 7zz command in both directions. A table pairs
 * each zip method with a compress and a decompress function of one shape, so both tests loop over
 * it without knowing the codec. One test wraps our compressed bytes in a single-entry zip for 7zz
 * to check and extract, the other hands the entry data of a 7zz archive to our decompressor. Both
 * fail where 7zz cannot be run, since its exit status is checked.
 */
#include <gtest/gtest.h>

#include <string>

#include "archive/codec/bzip2_decompressor.h"
#include "archive/codec/bzip2_output.h"
#include "archive/codec/deflate_compressor.h"
#include "archive/codec/deflate_decompressor.h"
#include "tests/archive/support/memory_channels.h"
#include "tests/archive/support/single_zip.h"
#include "tests/support/temp_dir.h"

// 7zz judges the methods that zlib does not know: what we write it reads, and what it writes we read.
namespace {

using archive_test::run_command;
using archive_test::string_input;
using archive_test::string_output;

struct method_case {
    char const* name;  // 7zz's name of the method
    uint16_t method;   // the zip method number
    // Both functions take and return whole buffers holding the bare compressed stream, without any
    // zip header.
    std::string (*compress)(std::string const&);
    std::string (*decompress)(std::string const&);
};

std::string deflate64(std::string const& data) {
    string_input in(data);
    string_output out;
    deflate::compressor(in, out, 16, 9, true).run();
    return out.data;
}

std::string inflate64(std::string const& stream) {
    string_input in(stream);
    string_output out;
    deflate::decompressor(in, out, 16).run();
    return out.data;
}

std::string bzip2_compress(std::string const& data) {
    string_output out;
    bzip2::output bz(out, 9);
    bz.begin();
    bz.write(data.data(), data.size());
    // The stream is complete only after end, so out.data is read after it.
    bz.end();
    return out.data;
}

std::string bzip2_decompress(std::string const& stream) {
    string_input in(stream);
    string_output out;
    bzip2::decompressor(in, out).run();
    return out.data;
}

// The name goes straight into the -mm= switch of 7zz, and the number is checked against the
// archive it makes, so the two must name the same method.
method_case const kCases[] = {
    {"Deflate64", 9, deflate64, inflate64},
    {"BZip2", 12, bzip2_compress, bzip2_decompress},
};

// Repeats 50000 bytes apart, which only Deflate64's window reaches.
std::string sample() {
    std::string const block = archive_test::mixed_data(50000, 21);
    return block + archive_test::noise(20000, 5) + block + archive_test::mixed_data(300000, 22);
}

TEST(OutsideTools, SevenZipReadsWhatWeWrite) {
    std::string const data = sample();
    for (method_case const& c : kCases) {
        TempDir folder;
        std::string const zip =
            folder.Write("ours.zip", archive_test::single_item_zip("item.bin", c.method, data, c.compress(data)));
        EXPECT_EQ(run_command("7zz t '" + zip + "' > /dev/null 2>&1"), 0) << c.name;
        std::string extracted;
        // The switch -so sends the entry to standard output and messages on standard error are
        // dropped, so what is captured compares byte for byte.
        EXPECT_EQ(run_command("7zz x -so '" + zip + "' 2>/dev/null", &extracted), 0) << c.name;
        EXPECT_EQ(extracted, data) << c.name;
    }
}

TEST(OutsideTools, WeReadWhatSevenZipWrites) {
    std::string const data = sample();
    for (method_case const& c : kCases) {
        TempDir folder;
        std::string const file = folder.Write("item.bin", data);
        // Write serves only to get a path here: the empty file is no archive that 7zz could add
        // to, so the command removes it first.
        std::string const zip = folder.Write("theirs.zip", "");
        ASSERT_EQ(run_command("rm '" + zip + "' && 7zz a -tzip -mm=" + std::string(c.name) + " '" + zip + "' '" + file +
                              "' > /dev/null 2>&1"),
                  0)
            << c.name;
        archive_test::zip_item const item = archive_test::first_zip_item(ReadWholeFile(zip));
        ASSERT_EQ(item.method, c.method) << c.name;
        EXPECT_EQ(c.decompress(item.data), data) << c.name;
    }
}

}  // namespace
