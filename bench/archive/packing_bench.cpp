// Packing through the plain functions, as publishing does, against the zip program; and the memory an item costs.

#include <cstdlib>
#include <fstream>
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

// One file of 53 MB, half text and half pictures that hardly compress, as a long movie export would give.
const std::string& LargeFile() {
    static const std::string path = [] {
        const TempDir& folder = ExportFolder();
        std::string text;
        for (int i = 0; text.size() < 26'500'000; ++i)
            text += "{\"frame\":" + std::to_string(i) + ",\"layer\":\"camera\",\"x\":" + std::to_string(i * 37 % 1920) +
                    ",\"y\":" + std::to_string(i * 53 % 1080) + "}\n";
        std::string picture(26'500'000, '\0');
        uint32_t state = 11;
        for (size_t i = 0; i < picture.size(); ++i) {
            state = state * 1664525 + 1013904223;
            picture[i] = char(i % 64 < 48 ? state >> 24 : 0);
        }
        return folder.Write("large/movie.bin", text + picture);
    }();
    return path;
}

void BM_PackOneLargeFileAgainstZip(benchmark::State& state) {
    const TempDir& folder = ExportFolder();
    const std::string& file = LargeFile();
    std::string ours = folder.Path("large_ours.zip"), theirs = folder.Path("large_theirs.zip");
    ReportRatio(
        state,
        [&] {
            NRZipHandle handle = nullptr;
            NRZipArchiveCreate(ours.c_str(), true, kNRZipDeflate, 5, nullptr, 0, &handle);
            NRZipAddPath(handle, file.c_str(), folder.Path("large").c_str(), false);
            NRZipArchiveFinish(handle, nullptr);
        },
        [&] {
            ::unlink(theirs.c_str());
            RunProgram(
                {"sh", "-c", "cd " + Quote(folder.Path("large")) + " && zip -q -5 " + Quote(theirs) + " movie.bin"});
        });
}
BENCHMARK(BM_PackOneLargeFileAgainstZip)->Unit(benchmark::kMillisecond)->Iterations(7);

// Extracts every item of `archive` below `target`, as the extraction tool does.
void ExtractAll(const std::string& archive, const std::string& target) {
    NRZipHandle handle = nullptr;
    if (!NRZipArchiveOpen(archive.c_str(), nullptr, &handle))
        std::abort();
    NRZipItemHandle item = nullptr;
    while (NRZipGetNextItemHandle(handle, &item))
        if (!NRZipExtractItemTo(handle, item, target.c_str(), true, true))
            std::abort();
    NRZipArchiveClose(handle);
}

// Unpacking an archive that zip made, against `unzip -q` of it; each side's output is removed before it starts,
// and the removal is not timed.
void UnpackAgainstUnzip(benchmark::State& state, const std::string& archive) {
    const TempDir& folder = ExportFolder();
    std::string ours = folder.Path("unpacked_ours"), theirs = folder.Path("unpacked_theirs");
    ReportRatioOfMeasured(
        state,
        [&] {
            RunProgram({"rm", "-rf", ours});
            return SecondsOf([&] { ExtractAll(archive, ours); });
        },
        [&] {
            RunProgram({"rm", "-rf", theirs});
            return SecondsOf([&] { RunProgram({"unzip", "-q", "-d", theirs, archive}); });
        });
}

void BM_UnpackExportFolderAgainstUnzip(benchmark::State& state) {
    const TempDir& folder = ExportFolder();
    static const std::string archive = [&] {
        std::string path = folder.Path("zipped_folder.zip");
        RunProgram({"sh", "-c", "cd " + Quote(folder.Path("export")) + " && zip -q -r -5 " + Quote(path) + " site"});
        return path;
    }();
    UnpackAgainstUnzip(state, archive);
}
BENCHMARK(BM_UnpackExportFolderAgainstUnzip)->Unit(benchmark::kMillisecond)->Iterations(9);

void BM_UnpackOneLargeFileAgainstUnzip(benchmark::State& state) {
    const TempDir& folder = ExportFolder();
    static const std::string archive = [&] {
        LargeFile();
        std::string path = folder.Path("zipped_large.zip");
        RunProgram({"sh", "-c", "cd " + Quote(folder.Path("large")) + " && zip -q -5 " + Quote(path) + " movie.bin"});
        return path;
    }();
    UnpackAgainstUnzip(state, archive);
}
BENCHMARK(BM_UnpackOneLargeFileAgainstUnzip)->Unit(benchmark::kMillisecond)->Iterations(7);

// The process's peak resident memory since the last `ResetPeak`, from the kernel's VmHWM.
long PeakKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// Sets the peak back to what the process holds now, so that the benchmarks run before this one, which peak far
// higher, do not hide what an item costs.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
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
        ResetPeak();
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
