#include "app/view/background_render.h"

#include <chrono>
#include <system_error>

#include "base/thread/caught_failure.h"
#include "base/thread/main_thread.h"
#include "base/thread/qk_thread.h"
#include "base/util/freed_heap_memory.h"
#include "engine/document/vexo_doc.h"
#include "engine/render/render_job.h"
#include "engine/render/vexo_render_mgr.h"
#include "engine/render/vexo_threaded_render_mgr.h"
#include "media/movie/qk_movie_writer.h"

namespace {

/// Larger frames take too much memory to be rendered by several threads, or extra smooth.
constexpr int kLargestOrdinarySide = 2048;
constexpr std::chrono::milliseconds kPictureInterval(500);

bool IsLarge(const VexoDoc& doc) {
    return std::max(doc.Width(), doc.Height()) > kLargestOrdinarySide;
}

}  // namespace

BackgroundRender::BackgroundRender(std::unique_ptr<VexoDoc> doc, const VexoRenderOptions& options, bool supersample)
    : fDoc(std::move(doc)), fOptions(options), fFrame(fDoc->Width(), fDoc->Height()) {
    const bool large = IsLarge(*fDoc);
    fOptions.fDoc = fDoc.get();
    fOptions.fImage = &fFrame;
    fOptions.fSupersampleImage = supersample ? &fSupersampleImage : nullptr;
    fOptions.fExtraSmooth &= !large;
    const bool severalCores = fOptions.fMultithreaded && QK_ProcessorCount() > 1;
    fWorkerLimit = WorkerLimitFor(*fDoc, fOptions);
    fOptions.fMultithreaded = fWorkerLimit > 1;
    fUsesWorkers = fOptions.fMultithreaded || (severalCores && fOptions.fMovieWriter && !fDoc->UsesZelko());
    fFrame.Clear(fDoc->BackCol());
    try {
        fThread = std::jthread([this](std::stop_token stop) { RenderLoop(stop); });
    } catch (const std::system_error&) {
        // No thread can be had, when the system's threads or memory have run out: the job is over before it began,
        // as one that memory could not be had for.
        (void)FinishMovie(Ending::Failed);  // The user is told of the memory, as in any failed job.
        fProgress.fFailure = MemoryFailureText();
        fProgress.fDone = true;
    }
}

int BackgroundRender::WorkerLimitFor(const VexoDoc& doc, const VexoRenderOptions& options) {
    // One worker keeps even a large movie's memory low, and the job's own thread writes the movie while it renders.
    const bool several = options.fMultithreaded && QK_ProcessorCount() > 1 && !IsLarge(doc) && !doc.UsesZelko();
    return several ? QK_ProcessorCount() : 1;
}

BackgroundRender::FreedMemoryReturned::~FreedMemoryReturned() {
    ReturnFreedHeapMemory();
}

BackgroundRender::~BackgroundRender() {
    (void)Stop();
}

BackgroundRender::Progress BackgroundRender::Stop() {
    fThread.request_stop();
    // The job may be waiting for the main thread, for an alert or a layer script's notice: it is served until the job
    // has seen the stop and ended, or the join would wait for it forever.
    WaitServingMainThread([this] {
        const std::lock_guard lock(fLock);
        return fProgress.fDone;
    });
    const std::lock_guard lock(fLock);
    return fProgress;
}

BackgroundRender::Progress BackgroundRender::Poll(QK_BaseImage& picture) {
    const std::lock_guard lock(fLock);
    if (fNewPicture.IsValid())
        picture = std::exchange(fNewPicture, {});
    return fProgress;
}

/// A failure on the way, such as memory running out or a layer's exception, ends the job with its text and abandons its
/// movie, as a failure that the job reports does, where it would have ended the program.
void BackgroundRender::RenderLoop(std::stop_token stop) {
    QK_String failure;
    bool allFrames = false;
    if (const std::exception_ptr thrown = CaughtFailure([&] { failure = RenderFrames(stop, allFrames); }))
        failure = ExceptionFailureText(thrown);
    if (gFramesOver)
        gFramesOver();
    QK_String movieFailure;
    // A stop that comes once the last frame is written is too late to cut the movie short: it is finished.
    const Ending ending = !failure.IsEmpty() ? Ending::Failed : allFrames ? Ending::Complete : Ending::Stopped;
    if (const std::exception_ptr thrown = CaughtFailure([&] { movieFailure = FinishMovie(ending); })) {
        // Adding the sound or closing threw: the movie is not finished, and must not replace a file at its path.
        movieFailure = ExceptionFailureText(thrown);
        (void)FinishMovie(Ending::Failed);
    }
    const std::lock_guard lock(fLock);
    fProgress.fFailure = failure.IsEmpty() ? movieFailure : failure;
    fProgress.fDone = true;
}

/// Gives the failure that ended the frames, if one did, and tells whether the job went through all of them.
QK_String BackgroundRender::RenderFrames(std::stop_token stop, bool& allFrames) {
    VexoRenderMgr single;
    VexoThreadedRenderMgr threaded;
    threaded.SetDisplayBuffer(&fFrame);
    threaded.SetThreadLimit(fWorkerLimit);
    threaded.LendDocument(true);  // The job's own copy.
    VexoRenderMgrBase& manager = fUsesWorkers ? static_cast<VexoRenderMgrBase&>(threaded) : single;
    manager.SetOptions(&fOptions);

    auto lastPicture = std::chrono::steady_clock::now();
    while (fFrame.IsValid() && !stop.stop_requested()) {
        if (!manager.Tick()) {
            allFrames = true;
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        const bool pictureIsDue = now - lastPicture > kPictureInterval;
        if (pictureIsDue)
            lastPicture = now;
        Publish(manager, pictureIsDue);
    }
    Publish(manager, true);
    manager.EndRendering();
    return fFrame.IsValid() ? QK_String(manager.Failure()) : MemoryFailureText();
}

void BackgroundRender::Publish(const VexoRenderMgrBase& manager, bool withPicture) {
    const std::lock_guard lock(fLock);
    fProgress.fThreads.resize(manager.NumThreads());
    for (int thread = 0; thread < manager.NumThreads(); ++thread)
        fProgress.fThreads[thread] = manager.PercentDone(thread);
    fProgress.fMovie = manager.PercentMovieDone();
    if (withPicture)
        fNewPicture.CopyFrom(fFrame);
}

/// A movie the user stopped keeps the frames written so far, closed with no sound; a failed job's movie is abandoned,
/// so that a file already at the path stays as it was and nothing is left in its place.
QK_String BackgroundRender::FinishMovie(Ending ending) {
    QK_MovieWriter* writer = fOptions.fMovieWriter;
    if (!writer)
        return {};
    if (ending == Ending::Failed) {
        writer->Abandon();
        return {};
    }
    const bool hasSound = ending == Ending::Stopped || writer->AddSoundtrack();
    return writer->Close() && hasSound ? QK_String() : MovieFailureText(fOptions);
}
