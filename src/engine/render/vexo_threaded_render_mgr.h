#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/thread/qk_thread.h"
#include "engine/document/document_stream.h"
#include "engine/render/vexo_render_mgr_base.h"
#include "media/image/qk_image_cache.h"

class PhysicsSteps;
class QK_BaseImage;
class SharedVideoDecoding;

/// Renders a range of frames on up to four threads. Each has a copy of the document and takes the next frame that none
/// has taken as it starts on one. Their movie readers share one decoder for each movie file. The physics of a document
/// that simulates is stepped once, on a thread of its own with a copy of its own, and the workers draw the bodies where
/// its record puts them (`PhysicsSteps`). Workers write picture files themselves; `Tick` puts their movie frames into
/// the movie, in order.
///
/// The caller's document is read only by the first `Tick`, unless it is lent to the job.
class VexoThreadedRenderMgr : public VexoRenderMgrBase {
public:
    static constexpr int kMostThreads = 4;

    /// How many workers a job of frames of that size renders on, when it may use `limit`: as many as memory allows.
    static int WorkersFor(int limit, int width, int height, bool movie);
    /// How many workers a job of `frames` frames renders on: no more than it has frames. A movie's encoder is given
    /// threads for these (`EncoderThreadsFor`) before the job starts.
    static int WorkersForRange(int limit, int width, int height, int64_t frames, bool movie);

    VexoThreadedRenderMgr();
    /// Cancels a job that is still running.
    ~VexoThreadedRenderMgr() override;

    void SetOptions(VexoRenderOptions* options) override;
    /// Before the first `Tick`. By default there is a thread for each processor.
    void SetThreadLimit(int threads) { fThreadLimit = threads; }
    /// Before the first `Tick`: the caller's document belongs to the job, which may change it, so the first worker
    /// renders it, running its physics as the copies do, and one copy fewer is made. So a job on one worker
    /// holds the document once, however long it is.
    void LendDocument(bool lend) { fLendsDocument = lend; }
    /// `Tick` copies a recently finished frame into this image (null for none), for showing progress.
    void SetDisplayBuffer(QK_BaseImage* image) { fDisplayBuffer = image; }

    /// When there is nothing for it to do, it waits a few milliseconds for the workers.
    bool Tick() override;
    void PauseRendering(bool pause) override;
    /// Returns when the workers have stopped, which they do after the pass at hand.
    void EndRendering() override;

    /// The first worker's.
    int CurFrame() const override;
    int CurMovieFrame() const override { return fNextMovieFrame; }
    int NumThreads() const override { return int(fWorkers.size()); }
    float PercentDone(int thread) const override;
    float PercentMovieDone() const override;

private:
    struct Worker;

    bool StartWorkers();
    std::unique_ptr<Worker> MakeWorker(int index, int count, int layerID) const;
    void Spawn(Worker& worker, int index);
    bool CopyDocumentFor(Worker& worker);
    void RenderLoop(Worker& worker);
    QK_String RenderShare(Worker& worker);
    std::unique_ptr<VexoDoc> ReadCopy();
    bool StartStepper();
    void StepLoop();
    void StepThroughJob(std::unique_ptr<VexoDoc>& doc);
    std::optional<int> DealFrame();
    std::optional<int> NextFrameOf(Worker& worker);
    bool MayGoOn();
    void HandOver(Worker& worker, QK_BaseImage& frame, int number);
    Worker* NextInTurn() const;
    bool IsFinished() const;
    bool TakeFrames();
    void WakeAll();

    VexoRenderOptions* fOptions = nullptr;
    QK_BaseImage* fDisplayBuffer = nullptr;
    int fThreadLimit;
    bool fLendsDocument = false;
    bool fStartPending = false;
    bool fRunning = false;
    int fNextMovieFrame = 0;
    int fLastFrame = 0;  ///< The job's. Frames are dealt `fDealStep` apart up to it.
    int fDealStep = 1;
    std::atomic<int64_t> fFrameToDeal = 0;  ///< The next frame that no worker has taken; beyond the last when none is.
    std::vector<std::unique_ptr<Worker>> fWorkers;
    std::optional<QK_ImageCache::Freeze> fFreeze;  ///< The workers draw pictures that this thread loaded.
    /// Several workers decode each movie once between them, and keep one budget of pictures for reading it backwards.
    std::unique_ptr<SharedVideoDecoding> fSharedDecoding;
    /// The caller's document, from which each worker reads its own. The owner's thread writes it while the workers
    /// begin to read, and the last of them lets it go.
    std::shared_ptr<DocumentCopier> fCopier;
    std::atomic<int> fCopiesToMake = 0;  ///< By workers yet to read theirs; the last lets the copier go.
    /// While the workers share the simulation: its record, and the thread that steps it.
    std::shared_ptr<PhysicsSteps> fPhysicsSteps;
    QK_ThreadHandle fStepper = nullptr;
    std::atomic<bool> fStepperEnded = true;
    QK_String fStepperFailure;  ///< Written under the lock, before `fStepperEnded`.

    // The lock guards the flags below, and what each worker shares.
    std::mutex fLock;
    /// For the owner, and for workers waiting out a pause: told when a frame is handed over or a worker ends, on a
    /// pause and when the job stops. A worker waiting for room for its frame waits on its own.
    std::condition_variable fChanged;
    // Written under the lock, and read without it between the steps of a frame too.
    std::atomic<bool> fPaused = false;
    std::atomic<bool> fStopping = false;
};
