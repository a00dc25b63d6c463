// Packing through the plain functions, as publishing does, against the zip program; and the memory an item costs.

#include <sys/resource.h>

#include <string>
#include <vector>

#include "archive/nrzip/nrzip.h"
#include "bench/ratio.h"
#include "tests/archive/support/archive_support.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

// 5,000 small files in 50 folders and 20 pictures of 400 kB that hardly compress.
const TempDir& ExportFolder() {
    static TempDir folder;
    static bool made = false;
    if (!made) {
        std::vector<std::string> entries;
        for (int f = 0; f < 50; ++f)
            for (int i = 0; i < 100; ++i)
                entries.push_back("site/page" + std::to_string(f) + "/part" + std::to_string(i) +
                                  ".json={\"frame\":" + std::to_string(f * 100 + i) + ",\"layer\":\"balloon\"," +
                                  "\"text\":\"" + std::string(size_t(200 + i * 7 % 300), char('a' + i % 26)) + "\"}");
        uint32_t state = 7;
        for (int p = 0; p < 20; ++p) {
            std::string picture(400000, '\0');
            for (size_t i = 0; i < picture.size(); ++i) {
                state = state * 1664525 + 1013904223;
                picture[i] = char(i % 64 < 48 ? state >> 24 : 0);
            }
            entries.push_back("site/media/picture" + std::to_string(p) + ".png=" + picture);
        }
        MakeTree(folder.Path("export"), entries);
        made = true;
    }
    return folder;
}

void BM_PackExportFolderAgainstZip(benchmark::State& state) {
    const TempDir& folder = ExportFolder();
    std::string ours = folder.Path("ours.zip"), theirs = folder.Path("theirs.zip");
    ReportRatio(
        state,
        [&] {
            NRZipHandle handle = nullptr;
            NRZipArchiveCreate(ours.c_str(), true, kNRZipDeflate, 5, nullptr, 0, &handle);
            NRZipAddPath(handle, folder.Path("export/site").c_str(), folder.Path("export").c_str(), false);
            NRZipArchiveFinish(handle, nullptr);
        },
        [&] {
            ::unlink(theirs.c_str());
            RunProgram(
                {"sh", "-c", "cd " + Quote(folder.Path("export")) + " && zip -q -r -5 " + Quote(theirs) + " site"});
        });
}
BENCHMARK(BM_PackExportFolderAgainstZip)->Unit(benchmark::kMillisecond)->Iterations(7);

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Streams `bytes` of mixed data into one deflated item of an archive that goes nowhere.
void StreamItem(uint64_t bytes) {
    static std::string chunk = [] {
        std::string c(65536, '\0');
        uint32_t state = 3;
        for (size_t i = 0; i < c.size(); ++i) {
            state = state * 1664525 + 1013904223;
            c[i] = i % 3 ? char('a' + (state >> 28)) : char(state >> 24);
        }
        return c;
    }();
    NRZipHandle handle = nullptr;
    NRZipArchiveCreate("/dev/null", true, kNRZipDeflate, 5, nullptr, 0, &handle);
    NRZipFileCreate(handle, "big.bin", nullptr, false);
    for (uint64_t done = 0; done < bytes; done += chunk.size())
        NRZipFileWrite(handle, chunk.data(), chunk.size());
    NRZipFileFinish(handle);
    NRZipArchiveFinish(handle, nullptr);
}

// The peak memory of the process grows by what the larger item costs beyond the smaller one: flat means ratio 1.
void BM_MemoryOfAGigabyteAgainstTenMegabytes(benchmark::State& state) {
    for (auto _ : state) {
        long before = PeakKilobytes();
        StreamItem(10ull << 20);
        long after_small = PeakKilobytes();
        StreamItem(1ull << 30);
        long after_large = PeakKilobytes();
        state.counters["small_kb"] = double(after_small - before);
        state.counters["large_extra_kb"] = double(after_large - after_small);
        state.counters["ratio"] = double(after_large - before + 1024) / double(after_small - before + 1024);
    }
}
BENCHMARK(BM_MemoryOfAGigabyteAgainstTenMegabytes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
