#include "base/util/huge_page_heap.h"
#include "base/util/sanitizers.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

constexpr uintptr_t kHugePageBytes = uintptr_t{2} << 20;
/// The C library's own bound on where it maps a block on its own.
constexpr int kLargestHeapBlock = 32 << 20;
/// What the heap grows by beyond a request, as the C library sets it.
constexpr int kUsualTopPad = 128 << 10;
/// A block larger than the heap's top once it is trimmed, which is at most the usual pad and a page, so that asking
/// for it grows the heap.
constexpr size_t kGrowingBlock = size_t{256} << 10;
/// Room for the bytes that the library writes at a block's ends.
constexpr uintptr_t kPageBytes = 4096;
/// Below this, room under the first huge page's boundary is left to be used.
constexpr uintptr_t kLeastFiller = 64 << 10;

}  // namespace

bool ReserveHugePageHeap(size_t bytes) {
#if defined(__linux__) && defined(__GLIBC__) && !PANELVIA_ADDRESS_SANITIZER && !PANELVIA_THREAD_SANITIZER
    // The trim threshold below is twice the room, and the library takes it as an int.
    if (bytes == 0 || bytes > size_t{INT_MAX} / 2)
        return false;
    // A fixed bound also keeps the library from raising it as mapped blocks come back.
    if (mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock) == 0)
        return false;
    // Freed room at the top stays for the blocks that follow, as a short process wants.
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * bytes));
    // With the top given back first, asking for the block below surely grows the heap.
    malloc_trim(0);
    mallopt(M_TOP_PAD, static_cast<int>(bytes));
    const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
    // Volatile, so that the compiler cannot leave the pair out.
    void* volatile grower = std::malloc(kGrowingBlock);
    std::free(grower);
    mallopt(M_TOP_PAD, kUsualTopPad);
    const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
    // Only whole huge pages can be backed by one, and only where no small page has been touched yet: growing the heap
    // wrote at the ends of the block, which lie below `before + kGrowingBlock` and a page. The advice does not
    // stretch to later growth, which is ordinary.
    const uintptr_t touched = before + kGrowingBlock + 2 * kPageBytes;
    const uintptr_t start = (touched + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    if (!grower || after <= start || madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE) != 0)
        return false;
    // What the heap holds below the first boundary would be taken first, a small page at a time. A block that fills
    // it, from the top's start at or below `before`, is kept for good, so that what follows lies above; only its ends
    // are ever touched, and neither lies above the boundary.
    static void* filler = nullptr;
    if (!filler && start - before >= kLeastFiller)
        filler = std::malloc(start - before);
    return true;
#else
    (void)bytes;
    return false;
#endif
}
