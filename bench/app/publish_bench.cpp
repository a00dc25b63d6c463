#include <filesystem>
#include <limits>
#include <optional>

#include "app/shell/portal_export.h"
#include "base/io/file_replacement.h"
#include "bench/ratio.h"
#include "engine/document/document_stream.h"
#include "engine/document/vexo_doc.h"
#include "engine/story/plix_utils.h"
#include "gui/window/qk_app.h"
#include "publish/portal/publishing_portal.h"
#include "publish/portal/submission_archive.h"
#include "tests/base/support/open_main_thread_queue.h"
#include "tests/engine/support/documents.h"
#include "tests/publish/support/services.h"

namespace {

/// Signs in, confirms the details and exports as the main window does, at once.
class BenchUser : public PublishingPortalDelegate {
public:
    explicit BenchUser(std::string portal) : fPortal(std::move(portal)) {}
    const char* publishingPortalURL() override { return fPortal.c_str(); }
    bool authenticate(PublishingPortal* portal, QK_HTTPRequest* request) override {
        return portal->setCredentials("ann@example.org", "s3cret pass", request, nullptr);
    }
    bool accessToken(QK_String& token) override {
        token = "";
        return true;
    }
    void saveAccessToken(const char*) override {}
    bool htmlExport(VexoDoc* doc, const char* folder, QK_Error** error) override {
        std::unique_ptr<QK_Error> failed = ExportForPortal(*doc, folder);
        if (failed)
            *error = failed.release();
        return !*error;
    }
    void thumbnail(VexoDoc* doc, const char* path, int frame) override { WritePortalThumbnail(*doc, path, frame); }
    int details(VexoDoc*, const std::vector<QK_String>&, QK_String& name, QK_String&, QK_String& synopsis,
                int&) override {
        name = "Bench";
        synopsis = "A story of two pages.";
        return 1;
    }
    void reportError(VexoDoc*, QK_Error*) override { fFailed = true; }

    std::string fPortal;
    bool fFailed = false;
};

/// Two pages of twelve panels, each with a few drawings.
std::unique_ptr<VexoDoc> TwoPageStory() {
    std::unique_ptr<VexoDoc> doc = NewStory(2);
    doc->SetName("Bench.plix");
    for (int pageIndex = 0; pageIndex < PlixUtils::CountPages(doc.get()); ++pageIndex) {
        VexoLayer* page = PlixUtils::GetPage(doc.get(), pageIndex);
        for (int index = 0; index < 12; ++index) {
            VexoLayer* panel = PlixUtils::AddPanel(page, 0.6f, 0.42f, true);
            for (int drawing = 0; drawing < 4; ++drawing)
                NewBoxLayer(*doc, "Drawing", 0.5f - drawing * 0.1f, 0.3f, panel);
        }
    }
    return doc;
}

/// The whole publishing job against the stand-in portal, against the story's HTML5 export plus zipping that folder
/// with the toolkit: what the job adds of its own should not count.
void BM_PublishAgainstExportAndZip(benchmark::State& state) {
    // The export takes its player and strings from the application.
    QK_App application("Panelvia", "1.3", false);
    QK_App::InitQKSystem();
    OpenMainThreadQueue queue;
    Services services({"discard", "1", "save", ""}, false);
    BenchUser user(services.Url("/portal/"));
    std::unique_ptr<VexoDoc> story = TwoPageStory();
    TempDir folder;

    const auto publish = [&] {
        PublishingPortal portal(&user, "");
        return SecondsOf([&] {
            portal.publish(story.get(), nullptr);
            WaitServingMainThread([&] { return !portal.busy(); });
        });
    };
    const auto exportAndZip = [&](bool flushed) {
        std::unique_ptr<VexoDoc> copy = CopyDocument(*story);
        const std::string exported = folder.Path("Bench");
        const double seconds = SecondsOf([&] {
            std::optional<ScopedUnflushedWrites> temporary;
            if (!flushed)
                temporary.emplace();
            ExportForPortal(*copy, exported.c_str());
            CreateSubmissionArchive(exported + ".zip", exported);
        });
        std::filesystem::remove_all(exported);
        return seconds;
    };
    // The export as the user runs it waits for the disk to hold every file; the job's need not, as its files are
    // gone a moment later. Against the same export without those waits, what is left is the job's own work.
    double bestUnflushed = std::numeric_limits<double>::infinity();
    ReportRatioOfMeasured(state, publish, [&] {
        bestUnflushed = std::min(bestUnflushed, exportAndZip(false));
        return exportAndZip(true);
    });
    state.counters["unflushed_baseline_ms"] = bestUnflushed * 1000;
    state.counters["ratio_to_unflushed"] = state.counters["subject_ms"] / state.counters["unflushed_baseline_ms"];
    // The job's own work besides: the snapshot that leaves the story free to edit, which holds up the main thread,
    // and the thumbnail, which is drawn beside the export.
    std::unique_ptr<VexoDoc> copy = CopyDocument(*story);
    state.counters["thumbnail_ms"] =
        SecondsOf([&] { WritePortalThumbnail(*copy, folder.Path("thumbnail.jpg").c_str(), 0); }) * 1000;
    // One save and reload is short enough for the load of the machine to swamp it: the best of as many as the job's.
    double bestSnapshot = std::numeric_limits<double>::infinity();
    for (int round = 0; round < state.iterations(); ++round)
        bestSnapshot = std::min(bestSnapshot, SecondsOf([&] { CopyDocument(*story); }));
    state.counters["snapshot_ms"] = bestSnapshot * 1000;
    state.counters["snapshot_to_unflushed"] = bestSnapshot / bestUnflushed;
    if (user.fFailed)
        state.SkipWithError("publishing failed");
    QK_App::ShutdownQKSystem();
}
BENCHMARK(BM_PublishAgainstExportAndZip)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
