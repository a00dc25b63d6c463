#include <cmath>
#include <random>
#include <string>

#include "archive/codec/deflate_compressor.h"
#include "archive/codec/deflate_decompressor.h"
#include "archive/crc/digest.h"
#include "bench/ratio.h"
#include "tests/archive/support/memory_channels.h"

namespace {

using archive_test::string_input;
using archive_test::string_output;

// A picture as an export folder holds it: rows of smooth colour with a little grain, 3 bytes a pixel.
std::string picture(int width, int height, uint32_t seed) {
    std::mt19937 random(seed);
    std::string out;
    out.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                double const wave = std::sin((x + 3 * c) * 0.01 + seed) * std::cos(y * 0.013 - c) * 100 + 128;
                out += static_cast<char>(static_cast<int>(wave) + static_cast<int>(random() % 5));
            }
    return out;
}

// 10 MB: half text, the rest pictures, some of them already compressed.
std::string const& sample() {
    static std::string const data = [] {
        std::string text;
        text += archive_test::mixed_data(5'000'000, 17);
        text += picture(1000, 1000, 1);
        text += archive_test::noise(1'000'000, 2);
        text += picture(600, 555, 3);
        text.resize(10'000'000);
        return text;
    }();
    return data;
}

std::string deflate_ours(std::string const& data, int level) {
    string_input in(data);
    string_output out;
    deflate::compressor compressor(in, out, 15, level, true);
    compressor.run();
    return out.data;
}

// Into `out`, whose buffer is kept from one call to the next, as the baseline keeps its own.
void inflate_ours(std::string const& stream, string_output& out) {
    string_input in(stream);
    out.data.clear();
    deflate::decompressor decompressor(in, out, 15);
    decompressor.run();
}

// Level 5 against zlib's level 6: the ratio should stay below 1.3, and "size_ratio" below 1.02.
void DeflateLevel5(benchmark::State& state) {
    std::string const& data = sample();
    size_t ours = 0, theirs = 0;
    ReportRatio(
        state, [&] { ours = deflate_ours(data, 5).size(); },
        [&] { theirs = archive_test::zlib_deflate(data, 6).size(); });
    state.counters["size_ratio"] = static_cast<double>(ours) / static_cast<double>(theirs);
}
BENCHMARK(DeflateLevel5)->Unit(benchmark::kMillisecond)->Iterations(6);

// Against zlib's inflate of the same stream; the ratio should stay below 1.2.
void Inflate(benchmark::State& state) {
    std::string const stream = archive_test::zlib_deflate(sample(), 6);
    string_output ours;
    std::string theirs;
    ReportRatio(
        state, [&] { inflate_ours(stream, ours); }, [&] { archive_test::zlib_inflate(stream, theirs); });
    if (ours.data != theirs)
        state.SkipWithError("the two inflated streams differ");
}
BENCHMARK(Inflate)->Unit(benchmark::kMillisecond)->Iterations(5);

// Against zlib's crc32; the ratio should stay below 1.5.
void Crc32(benchmark::State& state) {
    std::string const& data = sample();
    uint32_t sink = 0;
    ReportRatio(
        state, [&] { sink ^= crc::update_crc32(0, data.data(), data.size()); },
        [&] { sink ^= archive_test::zlib_crc32(0, data.data(), data.size()); });
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(Crc32)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
