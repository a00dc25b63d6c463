#include "base/util/no_huge_pages.h"

#include <mutex>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace {

std::mutex gLock;
int gLiving = 0;          // Guarded by the lock.
bool gTurnedOff = false;  ///< By the first that lives, which the last puts back.

#if defined(__linux__)
bool HugePagesOff() {
    return prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) == 1;
}
bool TurnHugePagesOff(bool off) {
    return prctl(PR_SET_THP_DISABLE, off ? 1 : 0, 0, 0, 0) == 0;
}
#else
bool HugePagesOff() {
    return false;
}
bool TurnHugePagesOff(bool) {
    return false;
}
#endif

}  // namespace

ScopedNoHugePages::ScopedNoHugePages() {
    const std::scoped_lock lock(gLock);
    if (gLiving++ == 0)
        gTurnedOff = !HugePagesOff() && TurnHugePagesOff(true);
}

ScopedNoHugePages::~ScopedNoHugePages() {
    const std::scoped_lock lock(gLock);
    if (--gLiving == 0 && gTurnedOff)
        TurnHugePagesOff(false);
}

bool ScopedNoHugePages::InForce() {
    return HugePagesOff();
}
