/*
 * Keeps a list of the files and folders that a job made, so that they can be removed again. A
 * thread-local pointer leads to the thread's innermost record, and that one's target holds the
 * list and the lock, which joined threads share. Records of a thread must end in the reverse order
 * of their making, as each puts back the one before it.
 */
#include "base/io/creation_record.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

thread_local ScopedCreationRecord* gRecord = nullptr;

}  // namespace

ScopedCreationRecord::ScopedCreationRecord(ScopedCreationRecord* shared)
    : fPrevious(gRecord), fTarget(shared ? shared->fTarget : this) {
    gRecord = this;
}

ScopedCreationRecord::~ScopedCreationRecord() {
    gRecord = fPrevious;
    // A record inside another hands on what it kept, as the outer job made that too.
    if (fTarget == this && fPrevious && !fMade.empty()) {
        ScopedCreationRecord& outer = *fPrevious->fTarget;
        const std::lock_guard lock(outer.fLock);
        outer.fMade.insert(outer.fMade.end(), fMade.begin(), fMade.end());
    }
}

ScopedCreationRecord* ScopedCreationRecord::Current() {
    return gRecord;
}

void ScopedCreationRecord::Note(const std::string& path) {
    struct stat status {};
    // lstat does not follow a link, so what is recorded is the link itself.
    if (!gRecord || lstat(path.c_str(), &status) != 0)
        return;
    ScopedCreationRecord& record = *gRecord->fTarget;
    const std::lock_guard lock(record.fLock);
    record.fMade.push_back({path, status.st_dev, status.st_ino});
}

void ScopedCreationRecord::RemoveMade() {
    std::vector<Made> made;
    {
        const std::lock_guard lock(fTarget->fLock);
        // The list is taken out under the lock and worked through without it; a second call, or
        // the destructor, finds nothing left.
        made = std::move(fTarget->fMade);
        fTarget->fMade.clear();
    }
    // What a folder holds was made after it.
    for (auto item = made.rbegin(); item != made.rend(); ++item) {
        struct stat status {};
        // Device and inode together tell whether the path still names the same item.
        if (lstat(item->fPath.c_str(), &status) != 0 || status.st_dev != item->fDevice || status.st_ino != item->fInode)
            continue;
        if (S_ISDIR(status.st_mode))
            rmdir(item->fPath.c_str());  // one that still holds something stays
        else
            unlink(item->fPath.c_str());
    }
}
