#include "media/image/codecs/run_deflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "gfx/image/vector_level.h"

namespace {

/// Compresses the pieces one after the other, as the rows of a picture come.
std::vector<uint8_t> Deflate(const std::vector<std::vector<uint8_t>>& pieces, uint32_t* checksum = nullptr) {
    RunDeflater deflater;
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t>& piece : pieces) {
        deflater.Add(piece.data(), piece.size());
        // Taking part of what is ready leaves the rest in order.
        const size_t half = deflater.OutputSize() / 2;
        out.insert(out.end(), deflater.Output(), deflater.Output() + half);
        deflater.Take(half);
    }
    deflater.Finish();
    if (checksum)
        *checksum = deflater.Checksum();
    out.insert(out.end(), deflater.Output(), deflater.Output() + deflater.OutputSize());
    return out;
}

/// zlib's inflater, which checks every code and distance, and that the data end where the last block says.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& data, size_t expected) {
    z_stream stream{};
    EXPECT_EQ(inflateInit2(&stream, -15), Z_OK);
    std::vector<uint8_t> out(expected + 16);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = uInt(data.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END) << (stream.msg ? stream.msg : "");
    EXPECT_EQ(stream.avail_in, 0u) << "bytes after the last block";
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return out;
}

std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& pieces) {
    std::vector<uint8_t> all;
    for (const std::vector<uint8_t>& piece : pieces)
        all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

std::vector<uint8_t> Noise(size_t size, uint32_t seed, int values = 256) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& byte : bytes)
        byte = uint8_t(random() % unsigned(values));
    return bytes;
}

// Runs of every length around the edges of a match (3 and 258) and of their sums, runs that go on from one piece to
// the next, runs of the first byte (which has nothing before it to match), blocks full of symbols, and noise; with
// the checksum of a zlib stream, which sums runs apart from literals; at every width of vector.
TEST(RunDeflater, GivesBackWhatItWasGiven) {
    std::vector<std::vector<uint8_t>> runs;
    for (const size_t length : {1, 2, 3, 4, 257, 258, 259, 260, 261, 262, 515, 516, 517, 518, 519, 5121})
        runs.push_back(std::vector<uint8_t>(length, uint8_t(length)));
    std::vector<uint8_t> speckled(200000, 0);
    for (size_t i = 0; i < speckled.size(); i += 7)
        speckled[i] = uint8_t(i);                          // A literal and a short run, many blocks' worth.
    std::vector<uint8_t> fewValues = Noise(100000, 3, 3);  // Short runs among literals.
    std::vector<uint8_t> everyEnd;  // Runs and literals that end at every place in a step of two vectors.
    for (size_t length = 1; length <= 130; ++length) {
        everyEnd.insert(everyEnd.end(), length, uint8_t(length));
        everyEnd.insert(everyEnd.end(), {uint8_t(length + 1), uint8_t(length + 2), uint8_t(length + 3)});
        everyEnd.resize(everyEnd.size() + length % 7, uint8_t(0));
    }

    const std::vector<std::pair<std::string, std::vector<std::vector<uint8_t>>>> cases = {
        {"nothing", {}},
        {"one byte", {{42}}},
        {"runs", runs},
        {"a run across pieces", {{0, 0}, {0}, std::vector<uint8_t>(300, 0), {0, 0, 9}}},
        {"short runs at the ends of pieces", {{1, 2, 3, 3}, {3, 3, 4}, {5, 6, 7, 7}, {8}, {9, 9}, {9}}},
        {"a run from the first byte", {std::vector<uint8_t>(1000, 7)}},
        {"speckled", {speckled}},
        {"few values", {fewValues}},
        {"runs and literals ending everywhere", {everyEnd}},
        {"noise", {Noise(70000, 1), Noise(3, 2), {}, Noise(5000, 4)}},
        {"zeros", {std::vector<uint8_t>(4000000, 0)}},
    };
    for (const auto& [name, pieces] : cases) {
        const std::vector<uint8_t> all = Joined(pieces);
        std::vector<uint8_t> widest;
        for (const VectorLevel level : {VectorLevel::kAvx2, VectorLevel::kSse2, VectorLevel::kScalar}) {
            const ScopedVectorLevel limited(level);
            uint32_t checksum = 0;
            const std::vector<uint8_t> data = Deflate(pieces, &checksum);
            EXPECT_EQ(Inflate(data, all.size()), all) << name << ", level " << int(level);
            EXPECT_EQ(checksum, adler32(1, all.data(), uInt(all.size()))) << name << ", level " << int(level);
            // Every level finds the same runs.
            if (level == VectorLevel::kAvx2)
                widest = data;
            EXPECT_EQ(data, widest) << name << ", level " << int(level);
        }
    }
}

// The same bytes give the same data whether they come at once or in pieces of any size, which end runs and literals
// at every place of a scan's words and at the ends of its stretches: a piece's end leaves a run open, as the bytes'
// own end does. Filtered rows of few values, runs of every length between literals, and noise.
TEST(RunDeflater, FindsTheSameRunsInPiecesOfAnySize) {
    std::vector<uint8_t> bytes = Noise(20000, 5, 4);
    for (size_t length = 1; length <= 300; length += 1 + length / 8) {
        bytes.insert(bytes.end(), length, uint8_t(length));
        bytes.push_back(uint8_t(length + 1));
    }
    const std::vector<uint8_t> noise = Noise(9000, 6);
    bytes.insert(bytes.end(), noise.begin(), noise.end());
    const std::vector<uint8_t> whole = Deflate({bytes});
    EXPECT_EQ(Inflate(whole, bytes.size()), bytes);
    for (const size_t size : {1, 2, 3, 5, 31, 33, 63, 64, 65, 127, 4095, 4096, 4097, 9000}) {
        std::vector<std::vector<uint8_t>> pieces;
        for (size_t at = 0; at < bytes.size(); at += size)
            pieces.emplace_back(bytes.begin() + ptrdiff_t(at),
                                bytes.begin() + ptrdiff_t(std::min(at + size, bytes.size())));
        EXPECT_EQ(Deflate(pieces), whole) << "pieces of " << size;
    }
}

// A deflater begun again packs as a new one, after data that it finished and after data left half done (a write
// that failed): after a run of the byte that the next data start with, which must not go on into them, and after
// noise that took more room than the next data need.
TEST(RunDeflater, RestartsAsANewOne) {
    const std::vector<std::vector<uint8_t>> next = {{7, 7, 7, 7, 7, 1, 2}};
    const std::vector<uint8_t> expected = Deflate(next);
    for (const std::vector<uint8_t>& before : {std::vector<uint8_t>{3, 7, 7, 7, 7, 7, 7}, Noise(200000, 6)}) {
        for (const bool finished : {true, false}) {
            RunDeflater deflater;
            deflater.Add(before.data(), before.size());
            if (finished)
                deflater.Finish();
            deflater.Restart();
            deflater.Add(next[0].data(), next[0].size());
            deflater.Finish();
            const std::vector<uint8_t> data(deflater.Output(), deflater.Output() + deflater.OutputSize());
            EXPECT_EQ(data, expected) << before.size() << " bytes before, finished " << finished;
            EXPECT_EQ(deflater.Checksum(), adler32(1, next[0].data(), uInt(next[0].size())));
        }
    }
}

// Zeros given by their count alone compress as the same zeros given as bytes: at the start, after a byte that is not
// zero and after zeros, one, two or three of them (shorter than a match) and many, and none.
TEST(RunDeflater, TakesZerosByTheirCount) {
    const auto zeros = [](size_t count) { return std::vector<uint8_t>(count, 0); };
    // The even pieces are zeros, given by their count.
    const std::vector<std::vector<uint8_t>> pieces = {
        zeros(5), {7},        zeros(1), {7, 7},   zeros(2),     {},           zeros(3),     zeros(300), zeros(0),
        {0, 0},   zeros(260), {1, 2},   zeros(4), Noise(40, 5), zeros(70000), {9, 9, 9, 9}, zeros(1),   {1}};
    for (const size_t start : {0, 1}) {  // From zeros, or from bytes.
        RunDeflater deflater;
        std::vector<uint8_t> data;
        for (size_t i = start; i < pieces.size(); ++i) {
            if (i % 2 == 0)
                deflater.AddZeros(pieces[i].size());
            else
                deflater.Add(pieces[i].data(), pieces[i].size());
            data.insert(data.end(), deflater.Output(), deflater.Output() + deflater.OutputSize());
            deflater.Take(deflater.OutputSize());
        }
        deflater.Finish();
        data.insert(data.end(), deflater.Output(), deflater.Output() + deflater.OutputSize());
        const std::vector<std::vector<uint8_t>> given(pieces.begin() + long(start), pieces.end());
        const std::vector<uint8_t> all = Joined(given);
        EXPECT_EQ(Inflate(data, all.size()), all) << start;
        EXPECT_EQ(deflater.Checksum(), adler32(1, all.data(), uInt(all.size()))) << start;
        EXPECT_EQ(data, Deflate(given)) << start;
    }
}

/// zlib's run-length strategy, which matches at distance 1 alone too.
size_t ZlibRunLengthSize(const std::vector<uint8_t>& bytes) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_RLE), Z_OK);
    std::vector<uint8_t> out(deflateBound(&stream, uLong(bytes.size())));
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = uInt(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    deflateEnd(&stream);
    return stream.total_out;
}

// Rows of zeros (what a filtered picture mostly is), short runs among few values, and noise pack as small as zlib
// packs them by runs, or within 1 %.
TEST(RunDeflater, PacksAsSmallAsZlibByRuns) {
    const std::vector<uint8_t> zeros(720 * 5121, 0);
    const std::vector<std::vector<uint8_t>> rows(720, std::vector<uint8_t>(5121, 0));
    EXPECT_LE(Deflate(rows).size(), ZlibRunLengthSize(zeros) * 101 / 100);
    for (const int values : {2, 8, 256}) {
        const std::vector<uint8_t> noise = Noise(300000, 5, values);
        EXPECT_LE(Deflate({noise}).size(), ZlibRunLengthSize(noise) * 101 / 100) << values << " values";
    }
}

}  // namespace
