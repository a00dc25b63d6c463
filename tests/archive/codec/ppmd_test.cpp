/*
 * Exercises the PPMd compressor and decompressor, and in one test the model beneath them:
 * parameter limits, memory use, restoration after overflow, damaged input and exchange with other
 * programs. A stream begins with a two-byte header that holds order, memory and restoration
 * method, so decompress needs no parameters. The overflow and exchange tests share one text that
 * is far larger than their 1 MiB model. The exchange tests need Python's ppmd module and 7zz, and
 * fail without them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <random>
#include <string>

#include "archive/basic/exception.h"
#include "archive/codec/ppmd_codec.h"
#include "archive/codec/ppmd_model.h"
#include "base/util/sanitizers.h"
#include "tests/archive/support/memory_channels.h"
#include "tests/archive/support/single_zip.h"
#include "tests/support/temp_dir.h"

namespace {

using archive_test::run_command;
using archive_test::string_input;
using archive_test::string_output;

// Parameters pass through unchecked, because the compressor itself replaces -1 by a default and
// brings other values into range.
std::string compress(std::string const& data, int memory, int order, int method) {
    string_input in(data, 65536);
    string_output out;
    ppmdi::compressor(in, out, memory, order, method).run();
    return out.data;
}

std::string decompress(std::string const& stream) {
    string_input in(stream, 4000);
    string_output out;
    ppmdi::decompressor(in, out).run();
    return out.data;
}

// Varied text that fills a model of 1 MiB several times over.
std::string const& overflowing_text() {
    // Built once, on first use, and kept until the program ends, so callers may hold the
    // reference.
    static std::string const text = archive_test::mixed_data(1'500'000, 31);
    return text;
}

TEST(Ppmd, HeaderCarriesTheClampedParameters) {
    std::string const defaults = compress("", -1, -1, -1);
    ASSERT_GE(defaults.size(), 2u);
    // The two bytes form the little-endian word 0x0317. Its low four bits are the order less one
    // (7), the next eight the memory in MiB less one (0x31 = 49), and the top four the restoration
    // method (0).
    EXPECT_EQ(static_cast<uint8_t>(defaults[0]), 0x17);  // order 8, 50 MiB, restart
    EXPECT_EQ(static_cast<uint8_t>(defaults[1]), 0x03);
    EXPECT_EQ(decompress(defaults), "");
    string_input in("");
    string_output out;
    ppmdi::compressor clamped(in, out, 0, 1, 5);
    EXPECT_EQ(clamped.memory(), 1);
    EXPECT_EQ(clamped.order(), 2);
    EXPECT_EQ(clamped.restore_method(), 2);
    // Only -1 asks for a default: the method -3 is an ordinary value below the range and becomes
    // 0.
    ppmdi::compressor high(in, out, 300, 40, -3);
    EXPECT_EQ(high.memory(), 256);
    EXPECT_EQ(high.order(), 16);
    EXPECT_EQ(high.restore_method(), 0);
}

/// A line of /proc/self/status in kB, such as the peak of resident memory "VmHWM".
long StatusKilobytes(std::string const& field) {
    // The colon keeps a longer field name with the same beginning from matching. stol skips the
    // blanks before the number and stops at the unit after it. The result is -1 if the file cannot
    // be opened or has no such line.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

// Any stream may declare the largest model, 256 MiB, and code a few bytes: the model takes only the memory it uses.
TEST(Ppmd, AModelTakesOnlyTheMemoryItUses) {
    std::string const text = archive_test::mixed_data(20000, 5);
    std::string const stream = compress(text, 256, 8, 0);
    unsigned const header = static_cast<uint8_t>(stream[0]) | static_cast<uint8_t>(stream[1]) << 8;
    // Without a header that really declares 256 MiB, the memory bound below would prove nothing.
    ASSERT_EQ((header >> 4 & 0xFF) + 1, 256u);
    // Writing 5 there starts the peak of resident memory again from what the process holds now.
    if (!(std::ofstream("/proc/self/clear_refs") << "5" << std::flush))
        GTEST_SKIP() << "the peak of resident memory cannot be reset here";
    long const before = StatusKilobytes("VmHWM");
    EXPECT_EQ(decompress(stream), text);
    // The peak also counts memory that the decompressor has already given back. The bound is 64
    // MiB, a quarter of what the header declares.
    EXPECT_LT(StatusKilobytes("VmHWM") - before, 64 * 1024);
}

TEST(Ppmd, EveryRestorationRoundTripsWhenTheModelOverflows) {
    std::string const& text = overflowing_text();
#if PANELVIA_THREAD_SANITIZER
    // One thread, and so nothing for the thread checker to see: the lowest and the highest order are enough there.
    std::initializer_list<int> const orders = {2, 16};
#else
    std::initializer_list<int> const orders = {2, 5, 8, 16};
#endif
    for (int order : orders)
        for (int method : {0, 1, 2}) {
            std::string const stream = compress(text, 1, order, method);
            // The round trip alone would not show a model that restores badly but alike on both
            // sides; that would show as a larger stream.
            EXPECT_LT(stream.size(), text.size() / 3) << order << " " << method;
            EXPECT_EQ(decompress(stream), text) << order << " " << method;
        }
    std::string const runs(200000, 'x');
    std::string const stream = compress(runs, 1, 6, 0);
    EXPECT_LT(stream.size(), 2000u);
    EXPECT_EQ(decompress(stream), runs);
}

TEST(Ppmd, AStartBelowOrderTwoOnlyMeasuresTheFall) {
    ppmdi::model m;
    // The allocator needs its memory before start can build the first contexts in it.
    m.memory().StartSubAllocator(1);
    m.start(6, 1);
    // Model a repeating text, as the codec does, until the top context lies some orders deep.
    std::string const text = "abracadabra, abracadabra, abracadabra";
    for (char c : text) {
        uint32_t q = m.top_context();
        ppmdi::sub_range r;
        // A context with a single symbol has its own binary coding. When the character is not
        // found, the coder falls to shorter contexts, passing over those whose symbols were all
        // ruled out by longer ones, until encode_masked finds it.
        bool found = m.binary(q) ? m.encode_binary(q, c, r) : m.encode_first(q, c, r);
        while (!found) {
            do {
                m.fall();
                q = m.suffix(q);
                // The shortest context has suffix 0, so reaching 0 means that the character was
                // found nowhere.
                ASSERT_NE(q, 0u);
            } while (m.all_masked(q));
            found = m.encode_masked(q, c, r);
        }
        m.finish_symbol(q);
    }
    int depth = 0;
    for (uint32_t q = m.top_context(); m.suffix(q) != 0; q = m.suffix(q))
        ++depth;
    ASSERT_GE(depth, 2);
    // Unlike in the loop above, this fall comes without a move to the suffix, so the count of
    // fallen orders has to be worked out again from the contexts.
    m.fall();
    uint32_t const top = m.top_context();
    m.start(1, 2);
    // The order of the first start, 6, still counts, not the 1 passed here: a top context 4 links
    // above the shortest would give a drop of 2. The method likewise stays 1 and does not become
    // 2.
    EXPECT_EQ(m.order_drop(), 6 - depth);
    EXPECT_EQ(m.top_context(), top);  // no new model
    EXPECT_EQ(m.restore_method(), 1);
}

TEST(Ppmd, TruncatedAndMutatedStreamsEnd) {
    std::string const text = archive_test::mixed_data(100000, 6);
    std::string const stream = compress(text, 4, 6, 0);
    for (size_t cut : {size_t{2}, size_t{3}, stream.size() / 3, stream.size() - 5}) {
        try {
            std::string const out = decompress(stream.substr(0, cut));
            // A cut stream may decode to something wrong or stop with exactly the message below;
            // any other exception fails the test. The cut at 2 leaves the header alone.
            EXPECT_NE(out, text) << cut;
        } catch (basic::algorithm_exception const& e) {
            EXPECT_STREQ(e.what(), "PPMd stream is truncated") << cut;
        }
    }
    std::mt19937 random(9);
    for (int round = 0; round < 40; ++round) {
        std::string mutated = stream;
        // Starting at index 2 spares the header, so order and memory stay as declared. The XOR
        // value lies between 1 and 255, never 0, so the byte does change.
        mutated[2 + random() % (mutated.size() - 2)] ^= static_cast<char>(1 + random() % 255);
        try {
            decompress(mutated);
        } catch (basic::exception const&) {
        }
    }
}

// Python's ppmd module and 7zz both speak the model bit for bit, also once it has overflowed.
constexpr char const* kPython = "/usr/bin/python3";

TEST(Ppmd, PythonReadsOursAndWeReadPythons) {
    std::string const& text = overflowing_text();
    TempDir folder;
    std::string const plain = folder.Write("plain.bin", text);
    for (int method : {0, 1}) {
        std::string const ours = folder.Write("ours.ppmd", compress(text, 1, 8, method));
        // The Python coder works on the bare stream, so the script cuts our two header bytes off
        // before decoding and puts the same two before its own output. It exits with 3 if our
        // stream decodes to something else, which tells that apart from a Python error.
        std::string const script = folder.Write("check.py", R"(
import io, sys, ppmd
plain = open(sys.argv[1], 'rb').read()
ours = open(sys.argv[2], 'rb').read()
header = ours[0] | ours[1] << 8
order, memory, method = (header & 15) + 1, ((header >> 4) & 255) + 1, header >> 12
decoded = ppmd.Ppmd8Decoder(io.BytesIO(ours[2:]), order, memory << 20, method).decode(len(plain))
out = io.BytesIO()
encoder = ppmd.Ppmd8Encoder(out, order, memory << 20, method)
encoder.encode(plain)
encoder.flush()
open(sys.argv[3], 'wb').write(ours[:2] + out.getvalue())
sys.exit(0 if decoded == plain else 3)
)");
        std::string const theirs = folder.Write("theirs.ppmd", "");
        EXPECT_EQ(run_command(std::string(kPython) + " '" + script + "' '" + plain + "' '" + ours + "' '" + theirs +
                              "' 2>&1"),
                  0)
            << method;
        EXPECT_EQ(decompress(ReadWholeFile(theirs)), text) << method;
    }
}

TEST(Ppmd, SevenZipReadsOursAndWeReadSevenZips) {
    std::string const& text = overflowing_text();
    TempDir folder;
    // 98 is the zip method number of PPMd. The entry data begins with the two-byte header, so
    // compress output goes in unchanged and item.data below comes out ready for decompress.
    std::string const zip =
        folder.Write("ours.zip", archive_test::single_item_zip("text.txt", 98, text, compress(text, 1, 8, 1)));
    std::string extracted;
    EXPECT_EQ(run_command("7zz x -so '" + zip + "' 2>/dev/null", &extracted), 0);
    EXPECT_EQ(extracted, text);

    std::string const file = folder.Write("text.txt", text);
    // Only the path is formed, without creating a file, so 7zz starts a new archive.
    std::string const theirs = folder.Path() + "/theirs.zip";
    ASSERT_EQ(run_command("7zz a -tzip -mm=PPMd -mmem=1m -mo=8 '" + theirs + "' '" + file + "' > /dev/null 2>&1"), 0);
    archive_test::zip_item const item = archive_test::first_zip_item(ReadWholeFile(theirs));
    ASSERT_EQ(item.method, 98);
    EXPECT_EQ(decompress(item.data), text);
}

}  // namespace
