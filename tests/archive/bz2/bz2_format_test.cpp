/*
 * Packs data with the bz2 writer and reads it back in three ways: with libbz2 itself, with the
 * sequential reader and with the decoder. Pack() produces the file that the tests start from. A
 * reader is driven as begin(), then next() and done() for each element, then end(). The locator
 * taken from a fork lets a decoder open the same data later, through another file object. The last
 * test damages a stream and expects both ways of reading to fail.
 */
#include <bzlib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <string>
#include <vector>

#include "archive/basic/exception.h"
#include "archive/bz2/bz2_format.h"
#include "archive/fs/attributes.h"
#include "archive/nio/stream_helpers.h"
#include "tests/archive/support/memory_channels.h"
#include "tests/support/temp_dir.h"

namespace {

// Keeps each item name but only the latest progress value, which is enough to compare the final
// total.
struct Events : generic::listener {
    void item_event(const std::string& name) override { items.push_back(name); }
    void progress_event(uint64_t bytes) override { last_progress = bytes; }
    std::vector<std::string> items;
    uint64_t last_progress = 0;
};

// Packs `data` as a .bz2 file through the writer; the source gets an old time, which the target must take.
std::string Pack(const TempDir& temp, const std::string& data, int level, Events& events) {
    std::string const source = temp.Write("story.txt", data);
    utimbuf const old_time{1000000000, 1000000000};
    utime(source.c_str(), &old_time);
    // The source is made private so that its mode differs from the default one, which shows below
    // that the target does not take it over.
    chmod(source.c_str(), 0600);
    fs::file target(temp.Path("story.txt.bz2"), fs::file::kNone);
    target.create(true);
    bz2::writer writer(target);
    writer.set_listener(&events);
    writer.set_level(level);
    // The second path does not exist. The writer must pack the first and leave this one alone.
    writer.copy({source, temp.Path("ignored")});
    target.close();
    return target.path();
}

std::string ReadAll(nio::input& in) {
    archive_test::string_output got;
    nio::copy(in, got);
    return got.data;
}

TEST(Bz2Format, TheWriterPacksTheFirstPathWithItsTime) {
    TempDir temp;
    std::string const data = archive_test::mixed_data(400000);
    Events events;
    std::string const packed = Pack(temp, data, -1, events);
    EXPECT_EQ(events.items, (std::vector<std::string>{temp.Path("story.txt")}));
    // Progress counts unpacked bytes, so it ends at the size of the source.
    EXPECT_EQ(events.last_progress, data.size());
    std::string stream = ReadWholeFile(packed);
    ASSERT_GE(stream.size(), 4u);
    EXPECT_EQ(stream.substr(0, 4), "BZh5");  // an unset level is 5
    // One byte more than expected, so that a stream that unpacks to too much shows up as a wrong
    // length or a full buffer.
    std::string judged(data.size() + 1, '\0');
    // Holds the capacity going in and the unpacked length coming out.
    unsigned int judged_size = unsigned(judged.size());
    ASSERT_EQ(BZ2_bzBuffToBuffDecompress(judged.data(), &judged_size, stream.data(), unsigned(stream.size()), 0, 0),
              BZ_OK);
    EXPECT_EQ(judged.substr(0, judged_size), data);
    struct stat status {};
    ASSERT_EQ(stat(packed.c_str(), &status), 0);
    EXPECT_EQ(status.st_mtime, 1000000000);
    // New files get 0666 less the umask, for example 0644 under a umask of 022, and not the 0600
    // of the source.
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~fs::current_umask());
}

TEST(Bz2Format, ReadersOfferOneItemNamedDash) {
    TempDir temp;
    std::string const data = archive_test::mixed_data(300000, 7);
    Events events;
    std::string const packed = Pack(temp, data, 9, events);
    for (bool sequential : {true, false}) {
        fs::file in(packed, fs::file::kRead);
        bz2::reader reader(in, sequential, false);
        reader.begin();
        std::vector<std::string> names;
        generic::data where;
        while (generic::element* e = reader.next()) {
            names.push_back(e->name);
            // An element that is not a fork has no data to read here and contributes only its
            // name.
            if (generic::fork* fork = e->as_fork()) {
                EXPECT_EQ(fork->packed_size, uint64_t(in.size()));
                // Only the sequential reader unpacks inside the loop. The other pass just collects
                // the locator and leaves the data to the decoder.
                if (sequential) {
                    EXPECT_EQ(ReadAll(*fork->input), data);
                }
                where = fork->locator;
            }
            reader.done();
        }
        reader.end();
        // The single item arrives as two elements, both named with a dash.
        EXPECT_EQ(names, (std::vector<std::string>{"-", "-"})) << sequential;
        if (sequential)
            continue;
        fs::file again(packed, fs::file::kRead);
        bz2::decoder decoder(again);
        EXPECT_EQ(ReadAll(*decoder.open(where)), data);
        decoder.close();
    }
}

TEST(Bz2Format, ADamagedStreamFailsTheReaderAndTheDecoder) {
    TempDir temp;
    std::string const data = archive_test::mixed_data(200000, 3);
    Events events;
    std::string stream = ReadWholeFile(Pack(temp, data, 1, events));
    // Flips one bit halfway through, well past the header, so the stream still looks like bz2 at
    // its start.
    stream[stream.size() / 2] ^= 0x10;
    std::string const damaged = temp.Write("damaged.bz2", stream);
    fs::file in(damaged, fs::file::kRead);
    bz2::reader reader(in, true, false);
    reader.begin();
    while (generic::element* e = reader.next()) {
        if (generic::fork* fork = e->as_fork())
            nio::skip(*fork->input, 1000);  // the reader reads the rest itself
        reader.done();
    }
    // The loop stands outside any expectation, so the damage has to surface here: an exception
    // from next() or done() would fail the test.
    EXPECT_THROW(reader.end(), basic::exception);
    fs::file again(damaged, fs::file::kRead);
    bz2::decoder decoder(again);
    // A locator made by hand, pointing at the start of the file.
    generic::data start;
    start.position = 0;
    // Reading and closing share one statement because the failure may come from either.
    EXPECT_THROW(
        {
            ReadAll(*decoder.open(start));
            decoder.close();
        },
        basic::exception);
}

}  // namespace
