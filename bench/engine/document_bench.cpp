#include <algorithm>
#include <thread>
#include <vector>

#include "base/text/ascii.h"
#include "bench/engine/moving_shapes.h"
#include "bench/ratio.h"
#include "engine/document/document_stream.h"
#include "tests/engine/support/documents.h"

namespace {

constexpr int kFrames = 48;

/// Moving boxes, half of them at the top level and the rest in groups of ten.
std::unique_ptr<VexoDoc> DocumentOf(int layers) {
    auto doc = std::make_unique<VexoDoc>();
    VexoLayer* group = nullptr;
    for (int index = 0; index < layers; ++index) {
        if (index % 20 == 0)
            group = NewLayer(*doc, LT_GROUP, "Group");
        NewBoxLayer(*doc, "Box", 1, 1, index % 2 ? group : nullptr)->fTranslation.SetValue(kFrames, {1, 1, 0});
    }
    return doc;
}

void Play(VexoDoc& doc) {
    for (int frame = 1; frame <= kFrames; ++frame)
        doc.SetCurFrame(frame);
}

/// Ten times the layers should take at most twelve times as long.
void SettingTheFrameOfManyLayersOverFewer(benchmark::State& state) {
    const auto many = DocumentOf(2000);
    const auto fewer = DocumentOf(200);
    ReportRatio(
        state, [&] { Play(*many); }, [&] { Play(*fewer); });
}
BENCHMARK(SettingTheFrameOfManyLayersOverFewer)->Iterations(10);

/// The same work in as much memory, which tells the cost of a large tree from that of outgrowing the caches: about 1.
void SettingTheFrameOfOneLargeDocumentOverTenSmall(benchmark::State& state) {
    const auto large = DocumentOf(2000);
    std::vector<std::unique_ptr<VexoDoc>> small;
    std::generate_n(std::back_inserter(small), 10, [] { return DocumentOf(200); });
    const auto playInStep = [&] {
        for (int frame = 1; frame <= kFrames; ++frame)
            std::ranges::for_each(small, [=](const auto& doc) { doc->SetCurFrame(frame); });
    };
    ReportRatio(
        state, [&] { Play(*large); }, playInStep);
}
BENCHMARK(SettingTheFrameOfOneLargeDocumentOverTenSmall)->Iterations(10);

void CopyingManyLayersOverFewer(benchmark::State& state) {
    const auto many = DocumentOf(2000);
    const auto fewer = DocumentOf(200);
    ReportRatio(
        state, [&] { CopyDocument(*many); }, [&] { CopyDocument(*fewer); });
}
BENCHMARK(CopyingManyLayersOverFewer)->Iterations(3);

/// The text of a document whose metadata holds `keys` keys, as settings and scripts may leave it.
std::string TextWithMetadata(int keys) {
    VexoDoc doc;
    for (int index = 0; index < keys; ++index)
        doc.Metadata()->Set(("key" + std::to_string(index)).c_str(), index);
    return DocumentText(doc);
}

/// Ten times the keys should take at most fifteen times as long: finding a key is not a search of the others.
void LoadingManyMetadataKeysOverFewer(benchmark::State& state) {
    const std::string many = TextWithMetadata(40'000);
    const std::string fewer = TextWithMetadata(4'000);
    ReportRatio(
        state, [&] { benchmark::DoNotOptimize(ReadDocument(many)); },
        [&] { benchmark::DoNotOptimize(ReadDocument(fewer)); });
}
BENCHMARK(LoadingManyMetadataKeysOverFewer)->Iterations(5);

/// Reading the drawing benchmarks' scene from its text (1.3 MB, most of it channels of one key), as a file is read,
/// over splitting the same text into its words in a plain loop, which any reader must do: "subject_ms" is the reading
/// alone, the document's teardown left out.
void ReadingTheShapesDocumentOverSplittingItIntoWords(benchmark::State& state) {
    MovingShapes scene;
    const std::string text = DocumentText(scene.fDoc);
    ReportRatioInRounds(
        state,
        [&] {
            std::unique_ptr<VexoDoc> doc;
            const double seconds = SecondsOf([&] { doc = ReadDocument(text); });
            if (!doc || doc->IsCorrupt())
                std::abort();
            return seconds;
        },
        [&] {
            constexpr auto isSpace = [](char c) { return IsAsciiSpace(c); };
            return SecondsOf([&] {
                size_t words = 0;
                for (auto at = text.begin(); at != text.end(); ++words) {
                    at = std::find_if_not(at, text.end(), isSpace);
                    at = std::find_if(at, text.end(), isSpace);
                }
                benchmark::DoNotOptimize(words);
            });
        });
}
BENCHMARK(ReadingTheShapesDocumentOverSplittingItIntoWords)->Iterations(15);

/// The start of a job on four workers, for the scene: the caller's document saved as text, over one copy read from
/// that text and torn down again (each worker reads one, side by side).
void SavingTheShapesDocumentAsTextOverACopy(benchmark::State& state) {
    MovingShapes scene;
    const DocumentCopier copier(scene.fDoc);
    ReportRatioInRounds(
        state, [&] { return SecondsOf([&] { benchmark::DoNotOptimize(DocumentCopier(scene.fDoc)); }); },
        [&] { return SecondsOf([&] { benchmark::DoNotOptimize(copier.Copy()); }); });
}
BENCHMARK(SavingTheShapesDocumentAsTextOverACopy)->Iterations(15);

/// What io costs a job on four workers, for the scene: the caller's document saved as text and three copies read from
/// it side by side, each on a thread of its own, and torn down there ("subject_ms"), over the text and one copy on
/// this thread. Beyond 1 is what reading side by side loses: fresh heaps, shared caches and memory.
void CopyingTheShapesDocumentForThreeWorkersOverForOne(benchmark::State& state) {
    constexpr int kCopies = 3;
    MovingShapes scene;
    ReportRatioInRounds(
        state,
        [&] {
            return SecondsOf([&] {
                const DocumentCopier copier(scene.fDoc);
                std::vector<std::jthread> workers;
                for (int index = 0; index < kCopies; ++index)
                    workers.emplace_back([&] { benchmark::DoNotOptimize(copier.Copy()); });
            });
        },
        [&] { return SecondsOf([&] { benchmark::DoNotOptimize(DocumentCopier(scene.fDoc).Copy()); }); });
}
BENCHMARK(CopyingTheShapesDocumentForThreeWorkersOverForOne)->Iterations(15);

}  // namespace
