/*
 * Lets one simulation serve several threads: a Recorder steps its world and appends the resulting
 * body states to a Record, and a Player loads those states into its own world. The records live in
 * one map under one lock, and one condition variable wakes both the stepper and the waiting
 * workers. Each record has a cursor per worker, and LetGoOfPlayed drops the steps below the
 * smallest cursor. The frame numbers reported by the owner, the workers and the stepper decide how
 * far the stepper may run and when a worker stops waiting.
 */
#include "engine/physics/physics_steps.h"

#include <algorithm>
#include <atomic>

#include "engine/physics/physics_world.h"

namespace {

/// The last serial given to a record.
std::atomic<uint64_t> gLastSerial = 0;

// Counts capacity rather than size, since that is what the vector occupies. Moving a vector keeps
// its buffer, so a step gives back on release what it added when recorded.
int64_t BytesOf(const std::vector<PhysicsBodyState>& states) {
    return int64_t(sizeof(states) + states.capacity() * sizeof(PhysicsBodyState));
}

}  // namespace

/// The stepper's: steps its world, and records each step.
class PhysicsSteps::Recorder final : public PhysicsTrack {
public:
    Recorder(std::shared_ptr<PhysicsSteps> steps, Key key) : fSteps(std::move(steps)), fKey(key) {}

    ~Recorder() override {
        // Closing the record wakes workers waiting for a further step, and lets LetGoOfPlayed
        // write off workers that are already past the world's last frame.
        const std::scoped_lock lock(fSteps->fLock);
        Record& record = fSteps->RecordOf(fKey);
        record.fClosed = true;
        fSteps->LetGoOfPlayed(record);
        fSteps->fChanged.notify_all();
    }

    void StepFrame(PhysicsWorld& world, float framesPerSecond, int) override {
        // The solver runs and the states are copied outside the lock, so workers can play earlier
        // steps meanwhile.
        world.StepFrame(framesPerSecond);
        std::vector<PhysicsBodyState> states;
        world.SaveBodies(states);
        const std::scoped_lock lock(fSteps->fLock);
        Record& record = fSteps->RecordOf(fKey);
        // Measured before the move below, which leaves the local vector empty.
        fSteps->Hold(BytesOf(states));
        record.fSteps.push_back(std::move(states));
        // When every worker is already gone from this world, this drops the step just added.
        fSteps->LetGoOfPlayed(record);
        fSteps->fChanged.notify_all();
    }

private:
    const std::shared_ptr<PhysicsSteps> fSteps;
    const Key fKey;
};

/// A worker's: puts its world's bodies where the stepper's step left them, or, lacking the record, steps it.
class PhysicsSteps::Player final : public PhysicsTrack {
public:
    Player(std::shared_ptr<PhysicsSteps> steps, Key key, int worker)
        : fSteps(std::move(steps)), fKey(key), fWorker(size_t(worker)) {}

    ~Player() override {
        const std::scoped_lock lock(fSteps->fLock);
        Record& record = fSteps->RecordOf(fKey);
        record.fNext[fWorker] = kGone;
        fSteps->LetGoOfPlayed(record);
    }

    void StepFrame(PhysicsWorld& world, float framesPerSecond, int docFrame) override {
        if (!fSolving && Play(world, docFrame))
            return;
        world.StepFrame(framesPerSecond);
        const std::scoped_lock lock(fSteps->fLock);
        ++fSteps->fSolved;
    }

private:
    /// False when the world is to step itself from now on.
    bool Play(PhysicsWorld& world, int docFrame) {
        PhysicsSteps& steps = *fSteps;
        std::unique_lock lock(steps.fLock);
        Record& record = steps.RecordOf(fKey);
        // Claims the record from its first step. A cursor that is no longer kNotYet is not written
        // off by the worker's frame number.
        if (record.fNext[fWorker] == kNotYet)
            record.fNext[fWorker] = fNext;
        // With fFirst at 3 and four steps in the deque, End is 7 and steps 3 to 6 can be played.
        const auto held = [&] { return fNext >= record.fFirst && fNext < record.End(); };
        // Once the stepper has been through the frame without building this world, it never will.
        const auto never = [&] {
            return fNext < record.fFirst || record.fClosed || steps.fStepperEnded || steps.fStopped ||
                   (!record.fRecording && steps.fStepperFrame >= docFrame);
        };
        // A held step is played even if the record is closed or the job stopped; only a missing
        // one leads to waiting or solving.
        if (!held() && !never()) {
            // The stepper goes on for a worker that waits, even beyond the frames dealt.
            ++steps.fWaiting;
            // Wakes a stepper blocked in StepperMayGoTo, which lets it pass while fWaiting is
            // above zero.
            steps.fChanged.notify_all();
            steps.fChanged.wait(lock, [&] { return held() || never(); });
            --steps.fWaiting;
        }
        // Played and taken steps do not mix: each world is the stepper's from its first step, or its own.
        if (held()) {
            // Steps are let go only once every worker has played them, and this one has not.
            const std::vector<PhysicsBodyState>& states = record.fSteps[size_t(fNext - record.fFirst)];
            // Loading needs no lock: the stepper may append meanwhile, and a deque keeps
            // references to its other elements valid when it grows or shrinks at an end.
            lock.unlock();
            const bool loaded = world.LoadBodies(states);
            lock.lock();
            if (loaded) {
                record.fNext[fWorker] = ++fNext;
                ++steps.fPlayed;
                steps.LetGoOfPlayed(record);
                return true;
            }
        }
        // Reached when the step will not come or LoadBodies refused the states. The choice is
        // final, and kGone stops this worker from holding back the release of steps.
        fSolving = true;
        record.fNext[fWorker] = kGone;
        steps.LetGoOfPlayed(record);
        return false;
    }

    const std::shared_ptr<PhysicsSteps> fSteps;
    const Key fKey;
    const size_t fWorker;
    int64_t fNext = 0;
    bool fSolving = false;
};

// Serials start at 1, which leaves 0 for no record. INT_MIN places each worker before any world's
// last frame until WorkerAt reports otherwise.
PhysicsSteps::PhysicsSteps(int workers)
    : fSerial(++gLastSerial), fWorkers(std::max(workers, 1)), fWorkerFrames(size_t(fWorkers), INT_MIN) {}

std::unique_ptr<PhysicsTrack> PhysicsSteps::Track(int role, int groupID, int startFrame) {
    const Key key(groupID, startFrame);
    const std::scoped_lock lock(fLock);
    Record& record = RecordOf(key);
    if (role == kStepper) {
        if (std::exchange(record.fRecording, true))
            return nullptr;
        fChanged.notify_all();
        return std::make_unique<Recorder>(shared_from_this(), key);
    }
    if (role < 0 || role >= fWorkers)
        return nullptr;
    return std::make_unique<Player>(shared_from_this(), key, role);
}

// Call with the lock held. Either side may come first and make the record; records are not erased,
// and map nodes do not move, so the reference outlasts a wait.
PhysicsSteps::Record& PhysicsSteps::RecordOf(const Key& key) {
    const auto [found, made] = fRecords.try_emplace(key);
    if (made) {
        found->second.fStartFrame = key.second;
        found->second.fNext.assign(size_t(fWorkers), kNotYet);
    }
    return found->second;
}

/// A worker that has not built a world needs all its steps, unless its document is past the world's last.
void PhysicsSteps::LetGoOfPlayed(Record& record) {
    int64_t needed = kGone;
    for (size_t worker = 0; worker < record.fNext.size(); ++worker) {
        int64_t& next = record.fNext[worker];
        // A world started at frame 100 with 20 steps ends at frame 119, so a worker at 120 has
        // missed it. Until the record closes, that last frame can still grow.
        if (next == kNotYet && record.fClosed && fWorkerFrames[worker] > record.LastFrame())
            next = kGone;
        // Cursors of 5 and 3 release steps 0 to 2; a third worker that has not built the world
        // counts as 0 and keeps them all.
        needed = std::min(needed, next == kNotYet ? 0 : next);
    }
    while (!record.fSteps.empty() && record.fFirst < needed) {
        Hold(-BytesOf(record.fSteps.front()));
        record.fSteps.pop_front();
        ++record.fFirst;
    }
}

void PhysicsSteps::Hold(int64_t bytes) {
    fBytes += bytes;
    fMostBytes = std::max(fMostBytes, fBytes);
}

void PhysicsSteps::Dealt(int frame) {
    const std::scoped_lock lock(fLock);
    // A lower frame reported late does not pull the limit back.
    fDealt = std::max<int64_t>(fDealt, frame);
    fChanged.notify_all();
}

void PhysicsSteps::WorkerAt(int worker, int frame) {
    if (worker < 0 || worker >= fWorkers)
        return;
    const std::scoped_lock lock(fLock);
    fWorkerFrames[size_t(worker)] = frame;
    for (auto& [key, record] : fRecords)
        LetGoOfPlayed(record);
}

void PhysicsSteps::WorkerEnded(int worker) {
    if (worker < 0 || worker >= fWorkers)
        return;
    const std::scoped_lock lock(fLock);
    // Covers records made after this call, whose cursors start at kNotYet; the loop below covers
    // those that exist.
    fWorkerFrames[size_t(worker)] = INT_MAX;
    for (auto& [key, record] : fRecords) {
        record.fNext[size_t(worker)] = kGone;
        LetGoOfPlayed(record);
    }
}

bool PhysicsSteps::StepperMayGoTo(int frame) {
    std::unique_lock lock(fLock);
    // With frame 100 dealt, the stepper may go to 148. Before the first deal the limit is far
    // below any frame, so it waits unless a worker needs it or the job stops.
    fChanged.wait(lock, [&] { return fStopped || frame <= fDealt + kFramesAhead || fWaiting > 0; });
    return !fStopped;
}

void PhysicsSteps::StepperAt(int frame) {
    const std::scoped_lock lock(fLock);
    fStepperFrame = frame;
    fChanged.notify_all();
}

void PhysicsSteps::StepperEnded() {
    const std::scoped_lock lock(fLock);
    fStepperEnded = true;
    fChanged.notify_all();
}

void PhysicsSteps::Stop() {
    const std::scoped_lock lock(fLock);
    fStopped = true;
    fChanged.notify_all();
}

int64_t PhysicsSteps::Count(int64_t PhysicsSteps::*count) const {
    const std::scoped_lock lock(fLock);
    return this->*count;
}

int64_t PhysicsSteps::BytesHeld() const {
    return Count(&PhysicsSteps::fBytes);
}

int64_t PhysicsSteps::MostBytes() const {
    return Count(&PhysicsSteps::fMostBytes);
}

int64_t PhysicsSteps::StepsPlayed() const {
    return Count(&PhysicsSteps::fPlayed);
}

int64_t PhysicsSteps::StepsSolved() const {
    return Count(&PhysicsSteps::fSolved);
}
