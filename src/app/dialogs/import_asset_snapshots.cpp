/*
 * Renders frames of the preview document to PNG files and adds each file to the user's document as
 * a layer. Snap starts a run of one frame or of a range. StartWorker renders a single frame on its
 * own thread and posts the result; HandleResult joins that thread, adds the layer, and starts the
 * next worker or ends the run. While fSnapThread is set, Snap refuses a new run and UpdatePreview
 * leaves the document alone.
 */
#include <algorithm>

#include "app/app_host.h"
#include "app/dialogs/import_asset_dlog.h"
#include "app/dialogs/set_frame_range_dlog.h"
#include "app/messages.h"
#include "app/shell/generic_progress.h"
#include "base/result_codes.h"
#include "base/text/app_strings.h"
#include "base/text/local_time.h"
#include "base/thread/caught_failure.h"
#include "base/thread/main_thread.h"
#include "base/thread/qk_thread.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/image/image_layer.h"
#include "engine/render/render_to_image.h"
#include "engine/story/plix_utils.h"
#include "gfx/image/qk_base_image.h"
#include "gui/widgets/qk_alert.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_slider.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_wnd.h"
#include "media/image/qk_image_io.h"

namespace {

constexpr int kPngQuality = 100;
constexpr const char* kSnapshotsFolder = "Snapshots";

}  // namespace

QK_Path ImportAssetDlog::SnapshotsFolder() {
    return QK_App::UserDocumentsDir().Child(QK_App::gApp ? QK_App::gApp->Name() : "Panelvia").Child(kSnapshotsFolder);
}

QK_Path ImportAssetDlog::NextSnapshotPath(const QK_Path& folder) {
    const QK_String stamp = LocalTimeText("%Y-%m-%d_%H_%M_%S");
    QK_Path path = folder.Child(stamp + ".png");
    // Each try starts again from the bare stamp, so a third file within one second ends in "-3"
    // and not in "-2-3".
    for (int number = 2; path.ItemExists(); ++number)
        path = folder.Child(stamp + "-" + QK_String::StringWithFormat("%d", number) + ".png");
    return path;
}

// The end frame itself is not counted: 0 to 10 in steps of 5 makes two snapshots, of frames 0 and
// 5. Remainders are dropped, so steps of 3 make three, of frames 0, 3 and 6. A step below 1 counts
// as 1.
int ImportAssetDlog::CountSnapshots(int start, int end, int step) {
    if (end - start < 2)
        return 1;
    return std::max((end - start) / std::max(step, 1), 1);
}

void ImportAssetDlog::Snap() {
    if (fSnapThread) {
        QK_Beep();
        return;
    }
    if (fPromptRange && fPromptRange->Value()) {
        if (HandleSetFrameRange())
            CreateNewImageLayersFromRange();
        return;
    }
    CreateNewImageLayer();
}

bool ImportAssetDlog::HandleSetFrameRange() {
    fRangeStart = fFrame.slider ? fFrame.slider->Value() : 0;
    // An end set earlier is kept unless it lies before the new start: with an old end of 20 and a
    // start of 30, it becomes the asset's length.
    if (fRangeEnd < fRangeStart)
        fRangeEnd = fDuration;
    return (new SetFrameRangeDlog(this))->DoModal() == MSG_OK;
}

void ImportAssetDlog::CreateNewImageLayer() {
    const int frame = fFrame.slider ? fFrame.slider->Value() : 0;
    fRangeStart = fRangeEnd = fNextFrame = frame;
    fRangeStep = 1;
    fSnapshotTotal = 1;
    StartRun(false);
}

void ImportAssetDlog::CreateNewImageLayersFromRange() {
    fSnapshotTotal = CountSnapshots(fRangeStart, fRangeEnd, fRangeStep);
    fNextFrame = fRangeStart;
    StartRun(true);
}

void ImportAssetDlog::StartRun(bool cancellable) {
    fSnapshotCount = 0;
    fCancelRequested = false;
    // Read once per run, so that moving the slider meanwhile does not give a series of mixed
    // sizes.
    fSnapshotSize = fSize.slider->Value();
    if (QK_Wnd* window = DialogWnd()) {
        fProgress = new GenericProgress(AppString("/Dialogs/ImportAssetDlog/MakingSnapshot=Making Snapshot"), window,
                                        cancellable ? kCancelSnapshots : 0, cancellable ? this : nullptr);
        window->AddLayer(fProgress);
    }
    Refresh();
    fSnapButton->Enable(false);
    StartWorker();
}

void ImportAssetDlog::StartWorker() {
    // The worker renders the preview document, which nothing changes until the run ends, and posts what it made
    // without waiting for it. While it renders it may wait for the main thread (a layer script's notice, an alert).
    std::weak_ptr<ImportAssetDlog*> alive = fAlive;
    // Cleared before the thread starts, or EndRun could take the previous worker's flag for this
    // one's and stop serving the main thread too early.
    fWorkerEnded = false;
    // Frame, size and document pointer are copied into the thread, which uses the dialog itself
    // just for the result, its lock and the flag.
    fSnapThread.emplace([this, alive, frame = fNextFrame, size = fSnapshotSize, doc = fPreviewDoc.get()] {
        Result result;
        // An exception that left the thread's function would end the program, so the work is
        // wrapped for CaughtFailure to run.
        const auto snap = [&] {
            QK_BaseImage image;
            result.error = RenderSingleFrameToImage(doc, frame, &image, size, false);
            if (result.error == 0) {
                const QK_Path folder = SnapshotsFolder();
                // A desktop may have no documents folder yet.
                folder.CreateDirs();
                result.path = NextSnapshotPath(folder);
                result.error = QK_ImageIo::SaveImage(result.path, &image, QK_ImageIo::Format_PNG, kPngQuality);
            }
        };
        // A frame that throws, as when memory runs out, fails the snapshot as the renderer's own failures do.
        if (CaughtFailure(snap))
            result = {kResultNoMemory, {}};
        {
            const std::lock_guard lock(fResultLock);
            fResult = std::move(result);
        }
        PostToMainThread([alive] {
            if (const std::shared_ptr<ImportAssetDlog*> dialog = alive.lock()) {
                QK_Message done(kSnapshotDone);
                (*dialog)->HandleMessage(&done);
            }
        });
        // Set after the post, so that once EndRun sees it the worker no longer needs the main
        // thread and can be joined.
        fWorkerEnded = true;
    });
}

void ImportAssetDlog::HandleResult(const Result& result) {
    // The worker has posted its result, which is all it had left to do.
    if (fSnapThread) {
        fSnapThread->join();
        fSnapThread.reset();
    }
    fNextFrame += fRangeStep;
    // A file that cannot be added counts as a failure, like a frame that could not be rendered or
    // saved, and either one ends the whole run.
    VexoLayer* layer = result.error == 0 ? PlixUtils::AddMedia(fDoc, result.path, true, nullptr, false) : nullptr;
    if (!layer) {
        if (fProgress)
            std::exchange(fProgress, nullptr)->UpdateProgress(true, float(fSnapshotCount) / float(fSnapshotTotal));
        if (!fClosing)
            QK_DoAlert(
                DialogWnd(), ALERT_WARNING,
                AppString("/Dialogs/ImportAssetDlog/ErrorLine1=An error prevented making an image from the scene."),
                nullptr, nullptr, AppString("/Strings/OK=OK"));
        return FinishRun();
    }
    ++fSnapshotCount;
    VexoLayer* panel = PlixUtils::CurrentPanel(fDoc);
    if (fFitToPanel && fFitToPanel->Value() && panel)
        if (auto* image = dynamic_cast<ImageLayer*>(layer))
            PlixUtils::FitImageToPanel(image, panel, 0);
    AppHost::Current().Send(Msg::RefreshPanels);

    // Of four snapshots, the first leaves the bar at 0.25. A cancelled run comes through here too:
    // the snapshot in hand is kept, and only the next worker is not started.
    if (fSnapshotCount < fSnapshotTotal) {
        if (fProgress)
            fProgress->UpdateProgress(false, float(fSnapshotCount) / float(fSnapshotTotal));
        if (!fCancelRequested)
            return StartWorker();
    }
    if (fProgress)
        std::exchange(fProgress, nullptr)->UpdateProgress(true, 1);
    FinishRun();
}

void ImportAssetDlog::FinishRun() {
    fSnapButton->Enable(true);
    // UpdatePreview returns early while a thread is set, so this comes before it; control changes
    // made during the run are then applied.
    fSnapThread.reset();
    UpdatePreview();
    Refresh();
}

void ImportAssetDlog::EndRun() {
    if (!fSnapThread)
        return;
    // Set before the wait, since a result handled during it would otherwise start the next worker
    // of a range.
    fCancelRequested = true;
    // The main thread is served meanwhile, or a worker waiting for it would be waited for forever. What it serves may
    // be the worker's own result, which then ends the run here.
    WaitServingMainThread([this] { return !fSnapThread || fWorkerEnded; });
    if (fSnapThread) {
        fSnapThread->join();
        fSnapThread.reset();
    }
    std::optional<Result> result;
    {
        // Swapped out under the lock but handled after its release, as HandleResult can take long
        // and may show an alert.
        const std::lock_guard lock(fResultLock);
        result.swap(fResult);
    }
    if (result)
        HandleResult(*result);
}
