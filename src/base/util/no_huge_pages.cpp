#include "base/util/no_huge_pages.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#if defined(__linux__)
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

std::mutex gLock;
int gLiving = 0;          // Guarded by the lock.
bool gTurnedOff = false;  ///< The whole process, by the first that lives, which the last puts back.
/// Read without the lock by every call of `madvise`.
std::atomic<int> gRefusing = 0;

#if defined(__linux__)
/// Keeps from huge pages only the mappings that did not ask for them, where the kernel knows it (Linux 6.18 on);
/// `PR_GET_THP_DISABLE` then gives this bit beside the one that says the process is kept from them.
constexpr int kHugePagesOnlyWhereAsked = 1 << 1;
/// Kept from them whole.
constexpr int kHugePagesOffWhole = 1;

int HugePagesDisabled() {
    return prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0);
}
bool HugePagesOff() {
    return HugePagesDisabled() == kHugePagesOffWhole;
}
/// Where the kernel can keep the process from huge pages but where asked, the workers' frames, which `PageMemory`
/// offers for them past the refusal of libraries' requests, keep theirs: an MP4 of the sample story on four workers
/// took 3 to 4 % more processor time with the whole process kept from them. Otherwise the whole process does without.
bool TurnHugePagesOff(bool off) {
    if (!off)
        return prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0) == 0;
    return prctl(PR_SET_THP_DISABLE, 1, kHugePagesOnlyWhereAsked, 0, 0) == 0 ||
           prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) == 0;
}
/// Whether the kernel gives huge pages to mappings that did not ask for them: then turning requests away is not enough.
bool HugePagesUnasked() {
    // Read through the C library: a C++ stream would set up the C++ runtime's locales, whose pages a movie's job
    // would then hold twice, as the tool that writes it carries a runtime of its own beside the libraries' shared one.
    static const bool unasked = [] {
        char modes[256] = {};
        if (FILE* const file = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "re")) {
            if (!std::fgets(modes, sizeof(modes), file))
                modes[0] = 0;
            std::fclose(file);
        }
        return std::strstr(modes, "[always]") != nullptr;
    }();
    return unasked;
}
int Advise(void* address, size_t length, int advice) {
    return int(syscall(SYS_madvise, address, length, advice));
}
#else
int HugePagesDisabled() {
    return 0;
}
bool HugePagesOff() {
    return false;
}
bool TurnHugePagesOff(bool) {
    return false;
}
bool HugePagesUnasked() {
    return false;
}
#endif

}  // namespace

#if defined(__linux__)
// Every library of the process that advises the kernel on its memory comes here first (the programs export it), so
// that a request for huge pages can be turned away while an encoder is open.
extern "C" int madvise(void* address, size_t length, int advice) noexcept {
    if (advice == MADV_HUGEPAGE && gRefusing.load(std::memory_order_relaxed) > 0)
        advice = MADV_NOHUGEPAGE;
    return Advise(address, length, advice);
}
#endif

ScopedNoHugePages::ScopedNoHugePages() {
    const std::scoped_lock lock(gLock);
    if (gLiving++ == 0) {
        gRefusing.store(1);
        gTurnedOff = HugePagesUnasked() && HugePagesDisabled() == 0 && TurnHugePagesOff(true);
    }
}

ScopedNoHugePages::~ScopedNoHugePages() {
    const std::scoped_lock lock(gLock);
    if (--gLiving == 0) {
        if (gTurnedOff)
            TurnHugePagesOff(false);
        gTurnedOff = false;
        gRefusing.store(0);
    }
}

bool ScopedNoHugePages::InForce() {
    return HugePagesOff();
}

bool ScopedNoHugePages::Refusing() {
    return gRefusing.load() > 0;
}

void ScopedNoHugePages::OfferHugePages(void* block, size_t bytes) {
#if defined(__linux__)
    Advise(block, bytes, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}
