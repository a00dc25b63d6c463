#include "engine/render/vexo_threaded_render_mgr.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <exception>

#include "base/thread/caught_failure.h"
#include "base/thread/main_thread.h"
#include "base/thread/qk_thread.h"
#include "base/util/scope_guard.h"
#include "engine/document/document_stream.h"
#include "engine/document/layer_walk.h"
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/layer/group/group_layer.h"
#include "engine/physics/physics_steps.h"
#include "engine/render/render_job.h"
#include "engine/render/vexo_render_mgr.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/image/yuv420_image.h"
#include "media/ffmpeg/shared_video_decoding.h"
#include "media/movie/qk_movie_writer.h"

namespace {

/// Keeps the owner's thread responsive.
constexpr int kMostFramesPerTick = 5;
constexpr std::chrono::milliseconds kLongestWait(10);
/// A worker holds about four frames' worth of images, its canvas, scratch image and output frame and the layer images
/// that groups, masks and transitions need, and a movie's worker one more that waits for the writer: at 3840 x 2160,
/// 140 MB a worker, and 170 MB for a movie. Fewer workers keep large frames within this. A worker of pictures also
/// hands a copy of each frame to the thread that encodes and writes its files, which this leaves out: two such
/// workers at 3840 x 2160 export in about 530 MB, and faster than one.
constexpr int64_t kWorkerImageBudget = int64_t{256} << 20;
constexpr int kFramesPerWorker = 4;
/// x264 takes frames in bursts, as it decides their types and waits for its threads, and a frame of the story takes
/// about as long to render as to encode on the threads that one worker is given. So a lone worker of a movie whose
/// encoder takes its frames as they are stored may be this many converted frames ahead of the encoder, as far as the
/// budget allows, rather than wait for it after each: in a movie of the story its waits went from about 1 s to 0.1 s,
/// the whole export's time to 0.93 of before, for 12 MB more. Several workers take turns, and so are ahead by one
/// frame each already; four have no memory to spare for more.
constexpr int kMostFramesAheadOfOneWorker = 8;
constexpr int64_t kFramesAheadBudget = int64_t{16} << 20;

/// From this size the heap maps each block from the system, and gives it back when it is freed. By default the heap
/// raises that size to that of each mapped block that is given back, the document's text for one, and from then on
/// keeps blocks up to that size in its arenas, one for each worker, where they stay in memory once freed. Setting the
/// size keeps it where it is: a job on four workers then holds 6 to 8 MB less at 720p.
constexpr int kLeastMappedBlock = 1 << 20;
/// A job on one worker has memory to spare: its blocks are mapped only from the size from which images are mapped on
/// their own anyway, and the top of its arena is given back only beyond twice that, as the heap does by default. So
/// the planes of a group's mask, 1.2 MB at 720p and made again for every frame, stay in the arena rather than come
/// from the system page by page: 22,000 page faults fewer in a movie of the story, in 3.5 MB more; on four workers
/// the same would cost 4 MB more.
constexpr int kLeastMappedBlockOfOneWorker = 2 << 20;
constexpr int kLeastKeptTopOfOneWorker = 2 * kLeastMappedBlockOfOneWorker;
/// What the heap keeps at the top of an arena before it gives it back, as it starts.
constexpr int kLeastKeptTop = 128 << 10;
/// A worker's thread has a heap of its own (an arena), which the system library grows a page at a time, each page a
/// call that holds the process's memory map for writing while the other threads wait to fault their own pages in:
/// reading the benchmark scene's copy in a fresh process grew each of three arenas by 1.9 MB, in 476 such calls
/// each, side by side. Taken first in a few blocks below the size that is mapped on its own and given back at once,
/// the room stays open to the arena, and the copy grows into it without a call; its pages are released, so it holds no
/// memory. An arena left by a job before is open that far already, and this costs it one release.
constexpr int64_t kArenaRoomForCopy = int64_t{4} << 20;
constexpr size_t kArenaRoomBlock = kLeastMappedBlock / 2;

void OpenArenaRoomForCopy() {
#if defined(__GLIBC__)
    // Volatile, so that no compiler drops blocks that are never written as allocations without effect.
    std::array<void* volatile, kArenaRoomForCopy / kArenaRoomBlock> blocks;
    for (void* volatile& block : blocks)
        block = std::malloc(kArenaRoomBlock);
    // In order, so that each joins the one before it and the last joins them all to the free top: one release.
    for (void* block : blocks)
        std::free(block);
#endif
}

int FramesAheadOfOneWorker(int width, int height) {
    const int64_t bytes = int64_t{std::max(width, 1)} * std::max(height, 1) * 3 / 2;
    return int(std::clamp<int64_t>(kFramesAheadBudget / bytes, 1, kMostFramesAheadOfOneWorker));
}

/// Width and height of the job's frames.
std::pair<int, int> FrameSizeOf(const VexoRenderOptions& options) {
    if (options.fImage)
        return {options.fImage->Width(), options.fImage->Height()};
    return {options.fDoc->Width(), options.fDoc->Height()};
}

/// Whether some group of the document runs a world of its own at some frame.
bool Simulates(const VexoDoc& doc) {
    return FindLayer(doc.Layers(), [](const VexoLayer& layer) {
        const auto* group = layer.LayerType() == LT_GROUP ? static_cast<const GroupLayer*>(&layer) : nullptr;
        return group && group->IsPhysicsEnabled(-1) && !group->UsingBakedPhysics();
    });
}

}  // namespace

struct VexoThreadedRenderMgr::Worker {
    // The thread's own while it runs.
    std::unique_ptr<VexoDoc> fDoc;
    VexoRenderOptions fOptions;
    QK_BaseImage fImage;
    QK_BaseImage fSupersampleImage;

    int fLayerID = -1;  ///< Of the single layer to render, if any.
    int fIndex = 0;

    std::atomic<int> fCurFrame = 0;
    std::optional<int> fDealt;        ///< The frame it draws after the one at hand.
    std::atomic<bool> fEnded = true;  ///< Until its thread starts, and once it has ended.
    QK_String fFailure;               // Written before fEnded.

    // Finished frames, which belong to the owner while they are waiting. The worker meanwhile renders the next. Only
    // a movie's workers and the one whose frames are shown hand their frames over. A movie whose encoder takes its
    // frames as they are stored gets them converted, into a slot that the owner has emptied, from the image the
    // worker drew them in; only frames that are shown are handed over whole, in the second image, one at a time.
    bool fHandsOver = false;
    bool fConverts = false;
    QK_BaseImage fFinished;
    std::vector<Yuv420Image> fConverted;  ///< The movie's frames, as its encoder stores them, taken in turn.
    std::vector<int> fWaitingFrames;      ///< The number of the frame in each slot, rising from slot to slot.
    int fFirstWaiting = 0;                ///< The slot of the frame that the owner takes next.
    int fFramesWaiting = 0;
    int fMostWaiting = 1;
    /// Told when the owner has emptied a slot of this worker's, or the job stops. Each worker waits on its own, so
    /// that a slot emptied wakes only the worker that was waiting for it: with one for all, each frame the owner took
    /// woke every worker of a movie, and those still full went back to sleep, three wake-ups a frame.
    std::condition_variable fSlotEmptied;

    QK_ThreadHandle fThread = nullptr;
    VexoThreadedRenderMgr* fOwner = nullptr;
};

int VexoThreadedRenderMgr::WorkersFor(int limit, int width, int height, bool movie) {
    const int64_t perWorker = int64_t{std::max(width, 1)} * std::max(height, 1) * 4 * (kFramesPerWorker + movie);
    return int(std::clamp<int64_t>(std::min<int64_t>(limit, kWorkerImageBudget / perWorker), 1, kMostThreads));
}

int VexoThreadedRenderMgr::WorkersForRange(int limit, int width, int height, int64_t frames, bool movie) {
    return int(std::clamp<int64_t>(frames, 1, WorkersFor(limit, width, height, movie)));
}

VexoThreadedRenderMgr::VexoThreadedRenderMgr() : fThreadLimit(QK_ProcessorCount()) {}

VexoThreadedRenderMgr::~VexoThreadedRenderMgr() {
    EndRendering();
}

void VexoThreadedRenderMgr::SetOptions(VexoRenderOptions* options) {
    EndRendering();
    fWorkers.clear();
    fOptions = options;
    fFailure = "";
    fStartPending = options && options->fDoc;
    fStopping = false;
    if (options) {
        BeginRenderJob(*options);
        fNextMovieFrame = options->fStartFrame;
    }
}

bool VexoThreadedRenderMgr::StartWorkers() {
    VexoRenderOptions& options = *fOptions;
    options.fRenderStyle = options.fDoc->GlobalRenderStyle();
    FitBackgroundToOutput(options);
    delete std::exchange(options.fAuxGraphics, nullptr);
    if (options.fEndFrame < options.fStartFrame)
        return false;

    const int64_t frames = (int64_t{options.fEndFrame} - options.fStartFrame) / options.fFrameStep + 1;
    const auto [width, height] = FrameSizeOf(options);
    const int count = WorkersForRange(fThreadLimit, width, height, frames, options.fMovieWriter);
#if defined(__GLIBC__)
    // Each job sets both, whatever a job before it set.
    mallopt(M_MMAP_THRESHOLD, count == 1 ? kLeastMappedBlockOfOneWorker : kLeastMappedBlock);
    mallopt(M_TRIM_THRESHOLD, count == 1 ? kLeastKeptTopOfOneWorker : kLeastKeptTop);
#endif
    fFreeze.emplace();
    if (count > 1)
        fSharedDecoding = std::make_unique<SharedVideoDecoding>(count);
    // On one worker there is nothing to share, and the stepper would only add a copy.
    if (count > 1 && Simulates(*options.fDoc))
        fPhysicsSteps = std::make_shared<PhysicsSteps>(count);
    fCopiesToMake = count - fLendsDocument + (fPhysicsSteps != nullptr);
    std::shared_ptr<DocumentCopier> copier;  // This thread's, while it writes.
    if (fCopiesToMake > 0)
        fCopier = copier = std::make_shared<DocumentCopier>(*options.fDoc, DocumentCopier::WriteLater());
    // Asked before a worker may be at work on the caller's document.
    const int layerID = options.fLayer ? options.fDoc->LayerAbsoluteID(options.fLayer) : -1;
    // Each worker starts on one of the first frames, and takes the others as it goes.
    fLastFrame = options.fEndFrame;
    fDealStep = options.fFrameStep;
    fFrameToDeal = options.fStartFrame + int64_t{count} * options.fFrameStep;
    if (fPhysicsSteps)
        fPhysicsSteps->Dealt(SaturateToInt(fFrameToDeal - options.fFrameStep));
    fRunning = true;
    for (int index = 0; index < count && !Failed(); ++index) {
        if (std::unique_ptr<Worker> worker = MakeWorker(index, count, layerID))
            fWorkers.push_back(std::move(worker));
        else
            fFailure = MemoryFailureText();
    }
    // A worker that was not made plays no steps.
    for (int index = int(fWorkers.size()); fPhysicsSteps && index < count; ++index)
        fPhysicsSteps->WorkerEnded(index);
    // The workers that copy the document read its text as it is written, and the first, when it is lent the
    // caller's document, starts on it once it is written.
    const size_t firstCopying = fLendsDocument ? 1 : 0;
    for (size_t index = firstCopying; index < fWorkers.size(); ++index)
        Spawn(*fWorkers[index], int(index));
    if (fPhysicsSteps && !StartStepper()) {
        fPhysicsSteps->StepperEnded();
        if (--fCopiesToMake == 0)
            fCopier.reset();
    }
    if (copier)
        copier->Write();
    if (firstCopying > 0 && !fWorkers.empty())
        Spawn(*fWorkers.front(), 0);
    return true;
}

void VexoThreadedRenderMgr::Spawn(Worker& worker, int index) {
    const auto run = [](void* data) {
        auto& self = *static_cast<Worker*>(data);
        self.fOwner->RenderLoop(self);
        return 0u;
    };
    worker.fOwner = this;
    worker.fEnded = false;
    worker.fThread = QK_SpawnThread(run, &worker, 0, QK_String::StringWithFormat("Render Loop %d", index));
    if (!worker.fThread) {
        fFailure = MemoryFailureText();
        worker.fEnded = true;
        if (fPhysicsSteps)
            fPhysicsSteps->WorkerEnded(index);
    }
}

std::unique_ptr<VexoThreadedRenderMgr::Worker> VexoThreadedRenderMgr::MakeWorker(int index, int count,
                                                                                 int layerID) const {
    const auto [width, height] = FrameSizeOf(*fOptions);
    auto worker = std::make_unique<Worker>();
    const bool shown = fDisplayBuffer && index == 0;
    worker->fHandsOver = fOptions->fMovieWriter || shown;
    worker->fConverts = fOptions->fMovieWriter && fOptions->fMovieWriter->TakesYuv420Frames();
    const bool keepsFrame = shown || (fOptions->fMovieWriter && !worker->fConverts);
    if (worker->fConverts)
        worker->fMostWaiting = count == 1 && !keepsFrame ? FramesAheadOfOneWorker(width, height) : 1;
    worker->fConverted.resize(worker->fConverts ? worker->fMostWaiting : 0);
    worker->fWaitingFrames.resize(size_t(worker->fMostWaiting));
    const auto initialized = [w = width, h = height](Yuv420Image& slot) { return slot.Initialize(w, h); };
    if (worker->fImage.Initialize(width, height, 32) != 0 ||
        (keepsFrame && worker->fFinished.Initialize(width, height, 32) != 0) ||
        !std::ranges::all_of(worker->fConverted, initialized))
        return nullptr;

    VexoRenderOptions& options = worker->fOptions = *fOptions;
    if (!fLendsDocument || index > 0) {
        options.fDoc = nullptr;  // The worker reads its copy.
        options.fLayer = nullptr;
    }
    worker->fLayerID = layerID;
    worker->fIndex = index;
    options.fImage = &worker->fImage;
    options.fSupersampleImage = fOptions->fSupersampleImage ? &worker->fSupersampleImage : nullptr;
    options.fStartFrame += index * options.fFrameStep;
    worker->fCurFrame = options.fStartFrame;
    return worker;
}

/// A copy of the caller's document, read on a worker's or the stepper's thread; null when memory ran out.
std::unique_ptr<VexoDoc> VexoThreadedRenderMgr::ReadCopy() {
    // The text is as large as the document, and not needed once every reader has read its own: the last lets it go,
    // whether or not it could read.
    const ScopeGuard read([this] {
        if (--fCopiesToMake == 0)
            fCopier.reset();
    });
    OpenArenaRoomForCopy();
    return fCopier->Copy();
}

/// On the worker's thread, so that the workers read their copies side by side.
bool VexoThreadedRenderMgr::CopyDocumentFor(Worker& worker) {
    if (worker.fOptions.fDoc)
        return true;  // The caller's.
    worker.fDoc = ReadCopy();
    if (!worker.fDoc)
        return false;
    // The copy runs its own physics, which replays alike in every copy from the frame it is switched on: a baked
    // playback would hold still the layers whose bodies' motion is kept in no channel.
    worker.fOptions.fDoc = worker.fDoc.get();
    worker.fOptions.fLayer = worker.fLayerID >= 0 ? worker.fDoc->LayerByAbsoluteID(worker.fLayerID) : nullptr;
    return true;
}

bool VexoThreadedRenderMgr::StartStepper() {
    const auto run = [](void* data) {
        static_cast<VexoThreadedRenderMgr*>(data)->StepLoop();
        return 0u;
    };
    fStepperEnded = false;
    fStepper = QK_SpawnThread(run, this, 0, "Physics Steps");
    fStepperEnded = fStepper == nullptr;
    return fStepper != nullptr;
}

/// A failure on the way, such as memory running out, stops the workers and ends the job with its text, where it would
/// have ended the program.
void VexoThreadedRenderMgr::StepLoop() {
    // Held here, so that its worlds close only once the workers have been stopped.
    std::unique_ptr<VexoDoc> doc;
    const QK_String failure = ExceptionFailureText(CaughtFailure([&] { StepThroughJob(doc); }));
    // The workers are stopped before they are told that no more steps come, and would step for themselves.
    if (!failure.IsEmpty()) {
        const std::scoped_lock lock(fLock);
        fStepperFailure = failure;
        fStopping = true;
        WakeAll();
    }
    fPhysicsSteps->StepperEnded();
    doc.reset();
    fStepperEnded = true;
}

/// Goes through the job's frames in order as a worker's document would, drawing nothing, up to a few frames past those
/// dealt.
void VexoThreadedRenderMgr::StepThroughJob(std::unique_ptr<VexoDoc>& doc) {
    doc = ReadCopy();
    if (!doc)
        return;
    doc->SharePhysicsSteps(fPhysicsSteps, PhysicsSteps::kStepper);
    for (int64_t frame = fOptions->fStartFrame; frame <= fLastFrame && !fStopping; frame += fDealStep) {
        if (!fPhysicsSteps->StepperMayGoTo(int(frame)))
            break;
        VexoRenderMgr::BringDocumentToFrame(*doc, int(frame), false);
        fPhysicsSteps->StepperAt(int(frame));
    }
}

/// A failure on the way, such as memory running out or a layer's exception, ends the job with its text, as one that the
/// worker's manager reports does, where it would have ended the program.
void VexoThreadedRenderMgr::RenderLoop(Worker& worker) {
    const SharedVideoDecoding::Member decoding(fSharedDecoding.get());
    QK_String failure;
    if (const std::exception_ptr thrown = CaughtFailure([&] { failure = RenderShare(worker); }))
        failure = ExceptionFailureText(thrown);
    // The caller's document, lent, steps its own worlds again.
    if (fPhysicsSteps && worker.fOptions.fDoc)
        worker.fOptions.fDoc->SharePhysicsSteps(nullptr, 0);
    if (fPhysicsSteps)
        fPhysicsSteps->WorkerEnded(worker.fIndex);
    // The job ends when its last worker does, so each lets go here of its copy and of the picture it drew in, side by
    // side with the others, rather than the owner after them one by one. Frames handed over stay for the owner.
    worker.fDoc.reset();
    worker.fImage.Free();
    worker.fSupersampleImage.Free();

    const std::scoped_lock lock(fLock);
    worker.fFailure = failure;
    worker.fEnded = true;
    fChanged.notify_all();
}

/// Draws the worker's frames, and gives the failure that ended them, if one did.
QK_String VexoThreadedRenderMgr::RenderShare(Worker& worker) {
    if (!CopyDocumentFor(worker))
        return MemoryFailureText();
    if (fPhysicsSteps)
        worker.fOptions.fDoc->SharePhysicsSteps(fPhysicsSteps, worker.fIndex);
    VexoRenderMgr manager;
    VexoRenderMgr::FrameSink handOver;
    if (worker.fHandsOver)
        handOver = [&](QK_BaseImage& frame) { HandOver(worker, frame, manager.CurFrame()); };
    manager.SetFramesUnseen(!worker.fHandsOver);  // The worker's own image, which only a hand-over shows.
    manager.SetShareOfJob(&worker.fOptions, std::move(handOver));
    worker.fDealt = DealFrame();
    manager.SetFrameSource([&] { return NextFrameOf(worker); });
    while (MayGoOn() && manager.Tick()) {
    }
    manager.EndRendering();
    return manager.Failure();
}

/// Frames are dealt as workers come to them, so that a worker that draws more slowly than the others, on a busy core or
/// with frames that cost more, takes fewer of them, and none waits long for the last. A worker is dealt a frame as it
/// starts on the one before, and ends after the frame at hand when none was left.
std::optional<int> VexoThreadedRenderMgr::DealFrame() {
    const int64_t next = fFrameToDeal.fetch_add(fDealStep);
    if (fPhysicsSteps && next <= fLastFrame)
        fPhysicsSteps->Dealt(int(next));
    return next <= fLastFrame ? std::optional<int>(int(next)) : std::nullopt;
}

/// Asked by the worker's manager when it has finished a frame.
std::optional<int> VexoThreadedRenderMgr::NextFrameOf(Worker& worker) {
    const std::optional<int> next = std::exchange(worker.fDealt, std::nullopt);
    if (fPhysicsSteps)
        fPhysicsSteps->WorkerAt(worker.fIndex, worker.fCurFrame);  // Which its document has reached.
    if (next) {
        worker.fCurFrame = *next;
        worker.fDealt = DealFrame();
    }
    return next;
}

/// Waits out a pause. A worker asks between all the steps of a frame, and on a busy machine the owner may be held up
/// while it holds the lock, so the lock is taken only for a pause.
bool VexoThreadedRenderMgr::MayGoOn() {
    if (!fPaused)
        return !fStopping;
    std::unique_lock lock(fLock);
    fChanged.wait(lock, [this] { return !fPaused || fStopping; });
    return !fStopping;
}

void VexoThreadedRenderMgr::HandOver(Worker& worker, QK_BaseImage& frame, int number) {
    std::unique_lock lock(fLock);
    const auto full = [&] { return worker.fFramesWaiting == worker.fMostWaiting; };
    // A movie needs every frame. Other frames are only for show, and never hold the worker up.
    if (worker.fOptions.fMovieWriter)
        worker.fSlotEmptied.wait(lock, [&] { return !full() || fStopping; });
    if (full())
        return;
    const int free = (worker.fFirstWaiting + worker.fFramesWaiting) % worker.fMostWaiting;
    worker.fWaitingFrames[size_t(free)] = number;
    if (worker.fConverts) {
        // The owner touches only the slots of frames that wait, and this one is free.
        Yuv420Image& slot = worker.fConverted[size_t(free)];
        lock.unlock();
        ConvertToYuv420(*frame.Image(), slot);
        lock.lock();
    }
    if (worker.fFinished.IsValid())
        std::swap(frame, worker.fFinished);
    ++worker.fFramesWaiting;
    // Told once the lock is let go, so that the owner does not wake only to wait for it.
    lock.unlock();
    fChanged.notify_all();
}

/// The worker whose frame is to be taken next, when it has one: the next frame of the movie, or any shown frame.
VexoThreadedRenderMgr::Worker* VexoThreadedRenderMgr::NextInTurn() const {
    const auto next = [this](const auto& worker) {
        return worker->fFramesWaiting > 0 &&
               (!fOptions->fMovieWriter || worker->fWaitingFrames[size_t(worker->fFirstWaiting)] == fNextMovieFrame);
    };
    const auto found = std::ranges::find_if(fWorkers, next);
    return found == fWorkers.end() ? nullptr : found->get();
}

bool VexoThreadedRenderMgr::IsFinished() const {
    const auto failed = [](const auto& worker) { return worker->fEnded && !worker->fFailure.IsEmpty(); };
    const auto ended = [](const auto& worker) { return worker->fEnded.load(); };
    return !fStepperFailure.IsEmpty() || std::ranges::any_of(fWorkers, failed) ||
           (std::ranges::all_of(fWorkers, ended) && !NextInTurn());
}

/// False when there will be no more.
bool VexoThreadedRenderMgr::TakeFrames() {
    std::unique_lock lock(fLock);
    fChanged.wait_for(lock, kLongestWait, [this] { return NextInTurn() || IsFinished(); });
    for (int taken = 0; taken < kMostFramesPerTick && !Failed() && NextInTurn(); ++taken) {
        Worker& worker = *NextInTurn();
        lock.unlock();
        if (fDisplayBuffer && &worker == fWorkers.front().get())
            QK_ImageOps::Blit(worker.fFinished, *fDisplayBuffer);
        if (fOptions->fMovieWriter) {
            fFailure = worker.fConverts ? AddMovieFrame(*fOptions, worker.fConverted[worker.fFirstWaiting])
                                        : AddMovieFrame(*fOptions, worker.fFinished);
            fNextMovieFrame = SaturateToInt(int64_t{fNextMovieFrame} + fOptions->fFrameStep);
        }
        lock.lock();
        worker.fFirstWaiting = (worker.fFirstWaiting + 1) % worker.fMostWaiting;
        --worker.fFramesWaiting;
        lock.unlock();
        worker.fSlotEmptied.notify_one();
        lock.lock();
    }
    return !Failed() && !IsFinished();
}

/// Under the lock, once the job stops.
void VexoThreadedRenderMgr::WakeAll() {
    fChanged.notify_all();
    for (const auto& worker : fWorkers)
        worker->fSlotEmptied.notify_all();
}

bool VexoThreadedRenderMgr::Tick() {
    if (std::exchange(fStartPending, false) && !StartWorkers())
        return false;
    if (fRunning && (Failed() || !TakeFrames()))
        EndRendering();
    return fRunning;
}

void VexoThreadedRenderMgr::PauseRendering(bool pause) {
    const std::scoped_lock lock(fLock);
    fPaused = pause;
    fChanged.notify_all();
}

void VexoThreadedRenderMgr::EndRendering() {
    fStartPending = false;
    if (!std::exchange(fRunning, false))
        return;
    {
        const std::scoped_lock lock(fLock);
        fStopping = true;
        WakeAll();
    }
    if (fPhysicsSteps)
        fPhysicsSteps->Stop();
    if (fStepper) {
        WaitServingMainThread([&] { return fStepperEnded.load(); });
        QK_WaitForThread(std::exchange(fStepper, nullptr));
        // The cause of the workers' stopping, when it failed; the next job starts without it.
        const QK_String stepperFailure = std::exchange(fStepperFailure, QK_String());
        if (!Failed())
            fFailure = stepperFailure;
    }
    for (const auto& worker : fWorkers) {
        // A layer script may be waiting for this thread.
        WaitServingMainThread([&] { return worker->fEnded.load(); });
        QK_WaitForThread(worker->fThread);
        if (!Failed())
            fFailure = worker->fFailure;
        worker->fDoc.reset();
        for (QK_BaseImage* image : {&worker->fImage, &worker->fSupersampleImage, &worker->fFinished})
            image->Free();
        worker->fConverted.clear();
    }
    fPhysicsSteps.reset();
    fSharedDecoding.reset();
    fFreeze.reset();
    fCopier.reset();
}

int VexoThreadedRenderMgr::CurFrame() const {
    return fWorkers.empty() ? 0 : fWorkers.front()->fCurFrame.load();
}

float VexoThreadedRenderMgr::PercentDone(int thread) const {
    if (fWorkers.empty())
        return 0;
    // Each worker's frames lie all over the job's.
    const Worker& worker = *fWorkers[thread >= 0 && thread < NumThreads() ? thread : 0];
    return FractionOfRange(worker.fCurFrame, fOptions->fStartFrame, fOptions->fEndFrame);
}

float VexoThreadedRenderMgr::PercentMovieDone() const {
    return fOptions ? std::min(FractionOfRange(fNextMovieFrame, fOptions->fStartFrame, fOptions->fEndFrame), 1.0f) : 0;
}
