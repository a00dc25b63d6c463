#include "base/util/address_limit_heap.h"
#include "base/util/sanitizers.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/resource.h>
#endif

namespace {

/// What the C library reserves for each thread's heap on a 64-bit system.
constexpr std::uint64_t kThreadHeapBytes = std::uint64_t{64} << 20;
/// The share of the limit that the reservations may take.
constexpr std::uint64_t kLimitShare = 8;

}  // namespace

void FitHeapToAddressLimit() {
#if defined(__linux__) && defined(__GLIBC__) && !PANELVIA_ADDRESS_SANITIZER && !PANELVIA_THREAD_SANITIZER
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return;
    const std::uint64_t heaps = std::max<std::uint64_t>(1, limit.rlim_cur / kLimitShare / kThreadHeapBytes);
    mallopt(M_ARENA_MAX, static_cast<int>(std::min<std::uint64_t>(heaps, 1024)));
#endif
}
