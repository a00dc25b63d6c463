/*
 * Round-trips data through codecs that are configured by a text spec, and checks that the fields
 * of the spec reach the stream. Packed and Unpacked are templates over the codec, so the same
 * begin, transfer, end sequence drives PPMd, Deflate and bzip2 over strings in memory. The tests
 * then read header bytes, or let zlib judge the result.
 */
#include <gtest/gtest.h>

#include <string>

#include "archive/nio/stream_helpers.h"
#include "archive/stage/codec_interfaces.h"
#include "tests/archive/support/memory_channels.h"

namespace {

using archive_test::string_input;
using archive_test::string_output;

template <class Output>
std::string Packed(const std::string& data, const std::string& spec) {
    string_output sink;
    Output out(sink, spec);
    out.begin();
    out.write(data.data(), data.size());
    // The stream is complete only after end(), so the sink is read after it.
    out.end();
    return sink.data;
}

template <class Input>
std::string Unpacked(const std::string& stream, const std::string& spec) {
    string_input source(stream);
    Input in(source, spec);
    string_output got;
    in.begin();
    nio::copy(in, got);
    in.end();
    return got.data;
}

TEST(CodecInterfaces, PpmdSpecsFillMissingFieldsWithTheDefaults) {
    struct Case {
        // Fields go by position: memory, order, method. A blank or absent one keeps its default of
        // 50, 8 or 0, so "4,,2" means memory 4, order 8, method 2 and gives 0x2037, stored as the
        // bytes 37 20.
        const char* spec;
        unsigned header;  // order - 1, memory - 1 from bit 4, method from bit 12
    } const cases[] = {
        {"50,8,0", 7 | 49 << 4 | 0 << 12}, {"", 7 | 49 << 4},   {"4", 7 | 3 << 4},
        {"4,,2", 7 | 3 << 4 | 2 << 12},    {",3", 2 | 49 << 4}, {"2,16,1", 15 | 1 << 4 | 1 << 12},
    };
    const std::string data = archive_test::mixed_data(5000);
    for (const Case& c : cases) {
        std::string const stream = Packed<ppmdi::output_interface>(data, c.spec);
        ASSERT_GE(stream.size(), 2u);
        // The low byte comes first. Going through uint8_t keeps a negative char from spreading its
        // sign over the high bits.
        EXPECT_EQ(unsigned(uint8_t(stream[0])) | unsigned(uint8_t(stream[1])) << 8, c.header) << c.spec;
        EXPECT_EQ(Unpacked<ppmdi::input_interface>(stream, ppmdi::std_input_spec), data) << c.spec;
    }
}

TEST(CodecInterfaces, DeflateAndBzip2SpecsChooseWindowAndLevel) {
    const std::string data = archive_test::mixed_data(300000);
    // The toolkit's own stream carries its extent (read with extent 0); a zip member's stream is what zlib reads,
    // and the standard input spec reads it; Deflate64 needs its own window.
    std::string const own = Packed<deflate::output_interface>(data, deflate::std_output_spec);
    EXPECT_EQ(Unpacked<deflate::input_interface>(own, "0"), data);
    std::string const member = Packed<deflate::output_interface>(data, "15,5,1");
    std::string judged;
    ASSERT_TRUE(archive_test::zlib_inflate(member, judged));
    EXPECT_EQ(judged, data);
    EXPECT_EQ(Unpacked<deflate::input_interface>(member, deflate::std_input_spec), data);
    EXPECT_EQ(member, Packed<deflate::output_interface>(data, "15,5,7"));  // any non-zero flag
    std::string const wide = Packed<deflate::output_interface>(data, "16,9,1");
    EXPECT_EQ(Unpacked<deflate::input_interface>(wide, "16"), data);
    // The level goes into the stream's header.
    for (const char* spec : {"1", "9", ""}) {
        std::string const stream = Packed<bzip2::output_interface>(data, spec);
        ASSERT_GE(stream.size(), 4u);
        // An empty spec falls back to the default output spec, which has to be a single digit for
        // these four characters to match.
        EXPECT_EQ(stream.substr(0, 4), std::string("BZh") + (*spec ? spec : bzip2::std_output_spec.c_str())) << spec;
        EXPECT_EQ(Unpacked<bzip2::input_interface>(stream, bzip2::std_input_spec), data);
    }
}

}  // namespace
