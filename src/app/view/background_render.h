#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/layer/base/vexo_render_options.h"
#include "gfx/image/qk_base_image.h"

class VexoRenderMgrBase;

/// Runs a render job on a thread of its own, over a document that nobody else uses. The owner polls it, so the thread
/// never touches a window.
class BackgroundRender {
public:
    struct Progress {
        std::vector<float> fThreads;  ///< From 0 to 1.
        float fMovie = 0;
        bool fDone = false;
        QK_String fFailure;  ///< A sentence for the user.
    };

    /// Starts at once, at the document's size. A movie writer in the options is open; the job completes and closes it,
    /// or abandons it when the job fails.
    BackgroundRender(std::unique_ptr<VexoDoc> doc, const VexoRenderOptions& options, bool supersample);
    /// Cancels a job that is still running, and waits for it.
    ~BackgroundRender();
    /// Cancels a job that is still running, waits for it, and gives how it ended: a job stopped before its last frame
    /// has not failed.
    Progress Stop();

    /// The most workers that a job of the options renders the document on, at its size.
    static int WorkerLimitFor(const VexoDoc& doc, const VexoRenderOptions& options);

    /// Also puts the latest frame into `picture`, if there is a new one.
    Progress Poll(QK_BaseImage& picture);

    /// When set, runs on a job's thread once its frames are over, before its movie is finished: a test stops the job
    /// there.
    static inline std::function<void()> gFramesOver;

private:
    void RenderLoop(std::stop_token stop);
    QK_String RenderFrames(std::stop_token stop, bool& allFrames);
    void Publish(const VexoRenderMgrBase& manager, bool withPicture);
    enum class Ending { Complete, Stopped, Failed };
    QK_String FinishMovie(Ending ending);

    /// Destroyed last, once the job's threads have ended and the document, frames and movie are gone: what their
    /// heaps hold freed goes back to the system: after a movie of the story on four workers, about 45 MB of 290.
    struct FreedMemoryReturned {
        ~FreedMemoryReturned();
    } fFreedMemoryReturned;
    std::unique_ptr<VexoDoc> fDoc;
    bool fUsesWorkers = false;  ///< Rendering on worker threads, and not on this object's own.
    int fWorkerLimit = 1;
    VexoRenderOptions fOptions;
    QK_BaseImage fFrame;
    QK_BaseImage fSupersampleImage;

    std::mutex fLock;  ///< Guards the next two.
    Progress fProgress;
    QK_BaseImage fNewPicture;

    std::jthread fThread;
};
