#pragma once

#include <climits>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/physics/physics_world.h"

/// The physics of a render job on several workers, simulated once. Each worker's copy of the document would otherwise
/// step every world of it from the frame at which it starts to each frame that the worker draws, as the others do.
///
/// One more copy, the stepper's, goes through the job's frames in order, drawing nothing, up to a few frames past
/// those that the workers have been dealt. Each step of one of its worlds records the states of the moving bodies. A
/// worker's world, built alike from the same group at the same frame, takes those states in place of its steps and so
/// holds its bodies as the stepper's world held them, bit for bit; whatever the layers then do to their bodies (nudges,
/// respawns, motors) they do alike in both, and the next step's states follow. A worker waits for a step that is not
/// recorded yet. A world that finds no record of its first step (the stepper never built it, or it was built again
/// after its record was let go) runs its own solver, as every copy did before.
///
/// A step's states are let go once every worker has played it, or has left its world, or has gone past the frames it
/// covers without building it; so the record holds the steps between the slowest worker's frame and the last frame
/// dealt.
class PhysicsSteps : public std::enable_shared_from_this<PhysicsSteps> {
public:
    /// The part of the stepper's document in `Track`.
    static constexpr int kStepper = -1;
    /// How far the stepper may go past the frames dealt. Held to the frames dealt, it idled whenever a worker was
    /// late to ask for its next frame, and the workers then waited for it in turn; a few dozen steps of a few hundred
    /// bodies are a few hundred kilobytes.
    static constexpr int kFramesAhead = 48;

    /// For a job on that many workers. Always held by a shared pointer, which the tracks that it hands out share.
    explicit PhysicsSteps(int workers);
    PhysicsSteps(const PhysicsSteps&) = delete;
    PhysicsSteps& operator=(const PhysicsSteps&) = delete;

    /// For the world of the group that the document's depth-first walk numbers `groupID`, just built at document
    /// frame `startFrame`, in the stepper's document or worker `role`'s. Null when the world should step itself: in
    /// the stepper, for a world whose steps were recorded already.
    std::unique_ptr<PhysicsTrack> Track(int role, int groupID, int startFrame);

    /// The owner's: `frame` has been dealt to a worker.
    void Dealt(int frame);
    /// Worker `worker` goes on to `frame`.
    void WorkerAt(int worker, int frame);
    /// The worker draws no more.
    void WorkerEnded(int worker);
    /// The stepper's, before each frame of the job: whether it may go on to `frame`, once it is no more than
    /// `kFramesAhead` past the last frame dealt, or while a worker waits for a step.
    bool StepperMayGoTo(int frame);
    /// The stepper has been through `frame`.
    void StepperAt(int frame);
    /// The stepper takes no more steps, having finished, failed or been stopped.
    void StepperEnded();
    /// The job is stopping: nobody waits any more.
    void Stop();

    /// A number that no other record of this process has had or will have, where an address may be reused by a later
    /// job's record once this one is gone. 0 for none.
    static uint64_t SerialOf(const PhysicsSteps* steps) { return steps ? steps->fSerial : 0; }

    /// What the record holds now, and the most that it has held at once.
    int64_t BytesHeld() const;
    int64_t MostBytes() const;
    /// Steps that workers took from the record, and that they took themselves.
    int64_t StepsPlayed() const;
    int64_t StepsSolved() const;

private:
    class Recorder;
    /// One of the counts below, read under the lock.
    int64_t Count(int64_t PhysicsSteps::*count) const;
    class Player;

    static constexpr int kNotYet = -1;     ///< A worker's next step in a world that it has not built.
    static constexpr int kGone = INT_MAX;  ///< A worker's, once it needs no more of a world.

    struct Record {
        int fStartFrame = 0;
        bool fRecording = false;  ///< The stepper's world is, or was, being recorded.
        bool fClosed = false;     ///< The stepper's world is gone: no more steps come.
        int64_t fFirst = 0;       ///< The number of the first step held.
        std::deque<std::vector<PhysicsBodyState>> fSteps;
        std::vector<int64_t> fNext;  ///< Each worker's next step, `kNotYet` or `kGone`.
        int64_t End() const { return fFirst + int64_t(fSteps.size()); }
        int LastFrame() const { return int(fStartFrame + End() - 1); }
    };
    using Key = std::pair<int, int>;  ///< The group's number and the world's first frame.

    Record& RecordOf(const Key& key);
    void LetGoOfPlayed(Record& record);
    void Hold(int64_t bytes);

    const uint64_t fSerial;
    const int fWorkers;
    mutable std::mutex fLock;
    std::condition_variable fChanged;
    std::map<Key, Record> fRecords;
    std::vector<int> fWorkerFrames;
    int64_t fDealt = INT64_MIN;
    int64_t fStepperFrame = INT64_MIN;
    bool fStepperEnded = false;
    bool fStopped = false;
    int fWaiting = 0;  ///< Workers that wait for a step.
    int64_t fBytes = 0;
    int64_t fMostBytes = 0;
    int64_t fPlayed = 0;
    int64_t fSolved = 0;
};
