// A figure file, plain or gzipped: read, posed, written and read again.

#include "figure/zlk_geometry_enumerator.h"
#include "figure/zlk_scene.h"
#include "figure/zlk_universe.h"
#include "fuzz/support/fuzz_input.h"
#include "tests/figure/support/figure_fixtures.h"

namespace {

struct Counter : ZlkGeometryEnumerator {
    int Geometry(const char*, const char*, const char*, const char*, const char*, ZlkGeom*, const float*,
                 void*) override {
        // Counts calls alone; the geometry passed in is not looked at.
        ++fParts;
        return 0;
    }
    int fParts = 0;
};

// The flags and kinds of part with which layers ask for a figure's geometry.
constexpr int kAllGeometry = 537;
constexpr int kAllActors = 3;

// The frame is set before counting, so each count belongs to the pose asked for and not to an
// earlier one.
int PartsAt(ZlkScene& scene, float frame) {
    Counter counter;
    scene.SetFrame(frame);
    scene.EnumerateGeometry(&counter, kAllGeometry, kAllActors);
    return counter.fParts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Made on the first input and kept for the rest of the run; both scenes below share it.
    static const std::unique_ptr<ZlkUniverse> universe = [] {
        auto made = ZlkUniverse::Create(MakeFigureFolder(ScratchPath("")).c_str(), 0);
        made->BigBang();
        return made;
    }();
    const auto scene = ZlkScene::Create(universe.get());
    // A file that the reader refuses is an expected outcome, not a finding.
    if (scene->ReadSceneFile(InputFile("input.zl3", data, size).c_str(), 0, 0) != 0)
        return 0;
    const int parts = PartsAt(*scene, 0);
    // Only the posing matters here, so the count is dropped. An odd number of frames gives a place
    // between two: 5 frames give 2.5.
    PartsAt(*scene, float(scene->NumFrames()) / 2);

    const std::string saved = ScratchPath("saved.zlz");
    // Without this, the file saved for an earlier input could stand in for one that was not
    // written.
    std::remove(saved.c_str());
    FUZZ_CHECK(scene->SaveSceneFile(saved.c_str(), false) == 0);
    const auto again = ZlkScene::Create(universe.get());
    FUZZ_CHECK(again->ReadSceneFile(saved.c_str(), 0, 0) == 0);
    // Both counts are taken at frame 0, so they can be compared.
    FUZZ_CHECK(PartsAt(*again, 0) == parts);
    return 0;
}
