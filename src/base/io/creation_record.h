#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>
#include <vector>

/// While one lives, the files that `FileReplacement` puts at a name where nothing stood, and the folders made through
/// `QK_Path::CreateDir` and `MakeFolder`, are remembered: for a job that writes many files into a folder of the user's,
/// so that after a failure it can take away what it made, and nothing that another program or the user put there
/// meanwhile. What this thread makes is recorded, and what threads make that join the record. A record inside another
/// of the same thread hands what it kept to the outer one as it ends.
class ScopedCreationRecord {
public:
    /// With `shared`, a record of another thread that outlives this one, what this thread makes joins it.
    explicit ScopedCreationRecord(ScopedCreationRecord* shared = nullptr);
    ~ScopedCreationRecord();
    ScopedCreationRecord(const ScopedCreationRecord&) = delete;
    ScopedCreationRecord& operator=(const ScopedCreationRecord&) = delete;

    /// The innermost record of this thread; null for none.
    static ScopedCreationRecord* Current();
    /// Remembers that the file or folder at `path` was just made, when this thread is inside a record.
    static void Note(const std::string& path);

    /// Takes away what was made, the deepest first, where it is still what was made: a file that has been replaced
    /// since, or a link put in its place, stays, and so does a folder that holds anything.
    void RemoveMade();

private:
    struct Made {
        std::string fPath;
        dev_t fDevice;
        ino_t fInode;
    };

    ScopedCreationRecord* fPrevious;
    ScopedCreationRecord* fTarget;  ///< This, unless it joins another.
    std::mutex fLock;               ///< Guards the list, which the threads that join add to.
    std::vector<Made> fMade;        ///< In the order they were made.
};
