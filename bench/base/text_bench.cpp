/*
 * Times two text paths: reading floats through QK_IoStream, from memory or a file, against a bare
 * parse of the same text, and building a QK_String byte by byte at two lengths.
 */
#include <charconv>
#include <string>

#include "base/io/qk_file_stream.h"
#include "base/io/qk_mem_stream.h"
#include "bench/ratio.h"
#include "tests/support/temp_dir.h"

namespace {

/// 10 MB of numbers as a document holds them.
std::string NumberText() {
    QK_MemStream stream;
    stream.OpenWrite();
    // For i = 1000 the values are 40, 23 / 331 and 387 / -97, so signs and fractions are parsed
    // too.
    for (int i = 0; stream.FileSize() < 10'000'000; ++i)
        stream.WriteIndentedLine(i % 240, i % 977 / 331.0f, i % 613 / -97.0f);
    return std::string(stream.Text());
}

void SumBare(const std::string& text) {
    float sum = 0;
    const char* const end = text.data() + text.size();
    for (const char* next = text.data(); next < end; ++next) {
        float number = 0;
        // from_chars skips no white space: at a separator it fails, leaves number at 0 and stays
        // put, and the loop's ++next steps over it.
        next = std::from_chars(next, end, number).ptr;
        sum += number;
    }
    benchmark::DoNotOptimize(sum);
}

void SumStream(QK_IoStream& stream) {
    // The stream is shared between runs, and without this a later one would start at the end and
    // sum nothing.
    stream.Rewind();
    float sum = 0;
    for (float number = 0; stream.Read(&number);)
        sum += number;
    benchmark::DoNotOptimize(sum);
}

/// Against a bare from_chars loop; the ratio should stay below 3.
void ReadNumbers(benchmark::State& state, bool fromFile) {
    const std::string text = NumberText();
    const TempDir folder;
    QK_FileStream file;
    file.Open(folder.Write("numbers", text).c_str(), true);
    QK_MemStream memory;
    memory.OpenRead(text);
    // The cast gives both branches the common base type.
    QK_IoStream& stream = fromFile ? static_cast<QK_IoStream&>(file) : memory;
    ReportRatio(
        state, [&] { SumStream(stream); }, [&] { SumBare(text); });
}
BENCHMARK_CAPTURE(ReadNumbers, Memory, false)->Iterations(10);
BENCHMARK_CAPTURE(ReadNumbers, File, true)->Iterations(10);

void Append(int strings, int bytesEach) {
    for (int i = 0; i < strings; ++i) {
        QK_String text;
        while (text.Length() < bytesEach)
            text += 'x';
        benchmark::DoNotOptimize(text);
    }
}

/// One long string against a hundred of a hundredth of its length; linear appending gives a ratio near 1.
void AppendBytes(benchmark::State& state) {
    // Both sides append 5,000,000 bytes; copying the whole string at each append would push the
    // ratio towards 100.
    ReportRatio(
        state, [] { Append(1, 5'000'000); }, [] { Append(100, 50'000); });
}
BENCHMARK(AppendBytes)->Iterations(10);

}  // namespace
