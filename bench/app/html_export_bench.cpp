#include <filesystem>

#include "app/shell/web_export.h"
#include "bench/ratio.h"
#include "engine/document/document_stream.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/render/vexo_threaded_render_mgr.h"
#include "engine/story/plix_utils.h"
#include "gui/window/qk_app.h"
#include "media/image/qk_image_io.h"
#include "media/movie/movie_formats.h"
#include "tests/base/support/open_main_thread_queue.h"
#include "tests/support/project_paths.h"
#include "tests/support/temp_dir.h"

namespace {

/// The story's web site, as the user exports it, into a folder of its own that is then removed.
double ExportSite(VexoDoc& story, const std::string& folder) {
    const std::unique_ptr<VexoDoc> doc = CopyDocument(story);
    ExportHTMLOptions options;
    options.fExportFolder = folder.c_str();
    const double seconds = SecondsOf([&] {
        if (ExportDocumentToHTML(*doc, options, false))
            std::abort();
    });
    std::filesystem::remove_all(folder);
    return seconds;
}

/// Every frame of the story as a PNG picture, on as many workers as the export window gives it.
double RenderPictures(VexoDoc& story, const std::string& folder) {
    const std::unique_ptr<VexoDoc> doc = CopyDocument(story);
    PlixUtils::BeginPlaybackTiming(doc.get());
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/story.png";
    QK_BaseImage image(doc->Width(), doc->Height());
    VexoRenderOptions options;
    options.fDoc = doc.get();
    options.fImage = &image;
    options.fExportFormat = VexoExportFormat::FromString("Image|PNG");
    options.fOutputPath = path.c_str();
    options.fStartFrame = doc->StartFrame();
    options.fEndFrame = doc->EndFrame();
    VexoThreadedRenderMgr manager;
    manager.LendDocument(true);
    const double seconds = SecondsOf([&] {
        manager.SetOptions(&options);
        while (manager.Tick()) {
        }
    });
    if (*manager.Failure() != 0)
        std::abort();
    std::filesystem::remove_all(folder);
    return seconds;
}

/// The sample story's HTML5 export, over rendering the same frames as pictures.
void Html5ExportOverPictures(benchmark::State& state) {
    // The export takes its player and strings from the application.
    QK_App application("Panelvia", "1.3", false);
    QK_App::InitQKSystem();
    QK_ImageIo::InitImageLoader();
    QK_InitMediaPlugins();
    OpenMainThreadQueue queue;
    const std::unique_ptr<VexoDoc> story =
        OpenDocument(BuildPath("resources/Support/Templates/Startup/StartupFile.plix").c_str());
    if (!story)
        return state.SkipWithError("the sample story does not open");
    const TempDir folder;
    ReportRatioOfMeasured(
        state, [&] { return ExportSite(*story, folder.Path("site")); },
        [&] { return RenderPictures(*story, folder.Path("pictures")); });
}
BENCHMARK(Html5ExportOverPictures)->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace
