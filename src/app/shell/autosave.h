#pragma once

#include <functional>
#include <memory>

#include "base/io/qk_path.h"

class FileLock;
class VexoDoc;

/// The copy of the open document from which work is recovered after a crash.
///
/// Each running copy of the program has a file of its own: "Autosave.plix", "Autosave 2.plix" and so on, claimed by a
/// lock beside it. The file and its lock go with this object, so a file that is there from the start was left by a
/// crash.
class Autosave {
public:
    static constexpr float kIntervalSeconds = 30;

    /// Keeps `Write` from writing for the length of a scope, while the document is in no state to be saved. Before
    /// the outermost one starts, the action given to `BeforePause` runs, so that the copy can be brought up to date: a
    /// run that ends meanwhile keeps the last copy. When it ends, the action given to `AfterPause` runs, so that a
    /// tick that fell meanwhile can be taken.
    class Pause {
    public:
        explicit Pause(Autosave& autosave) : fAutosave(autosave) {
            if (autosave.fPauses == 0 && autosave.fBeforePause)
                autosave.fBeforePause();
            ++autosave.fPauses;
        }
        ~Pause() {
            if (--fAutosave.fPauses == 0 && fAutosave.fAfterPause)
                fAutosave.fAfterPause();
        }
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        Autosave& fAutosave;
    };

    /// Takes a file that a crash has left in the folder, unless `takeLeftover` is false, or else the first that is
    /// free.
    explicit Autosave(const QK_Path& folder, bool takeLeftover = true);
    ~Autosave();

    const QK_Path& File() const { return fFile; }
    bool IsPaused() const { return fPauses > 0; }
    void BeforePause(std::function<void()> action) { fBeforePause = std::move(action); }
    void AfterPause(std::function<void()> action) { fAfterPause = std::move(action); }
    /// Leaves the file that a crash left, which this run could not read back (one of a newer build, say), for a later
    /// run, and takes the next that a crash left, or else a free one. True when it took another that a crash left.
    bool LeaveLeftover();
    /// The document keeps its path and its dirty flag. After a failure the last copy is still whole.
    bool Write(VexoDoc& doc);
    /// Removes the copy, while nothing that a crash could take is open: a story whose file holds all of it, or none.
    /// The file stays this run's, for its next `Write`.
    void Forget();
    /// Whether the copy is left, as a crash would leave it, for the next run to offer back: for a run that ends without
    /// asking whether to save. While it is, `Forget` leaves it alone, and so does the end of this object.
    void KeepForNextRun(bool keep);
    /// What the end of this object does, for a run that ends without it: the file and its lock file go, unless the
    /// copy is kept. Nothing is written afterwards.
    void Release();

private:
    bool Claim(const QK_Path& file);
    /// The first file from `number` on that a crash left and no running copy holds; false when there is none.
    bool ClaimLeftover(const QK_Path& folder, int number);
    /// The first file that no running copy holds; with `skipLeftovers`, also none that a crash left.
    void ClaimFree(const QK_Path& folder, bool skipLeftovers);

    QK_Path fFile;
    std::unique_ptr<FileLock> fLock;
    int fPauses = 0;
    bool fEnded = false;  ///< By `Release`.
    std::function<void()> fBeforePause;
    std::function<void()> fAfterPause;
    bool fKept = false;
    bool fReleased = false;
};
