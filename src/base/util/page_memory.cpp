#include "base/util/page_memory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "base/util/no_huge_pages.h"
#include "base/util/sanitizers.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr size_t kHugePageBytes = size_t{2} << 20;
/// A smaller block could hold no whole huge page.
constexpr size_t kLeastMappedBytes = kHugePageBytes;

#if defined(__linux__)

constexpr size_t kPageBytes = 4096;
/// Up to this much of its last huge page may a block leave unused, so that a tail nearly as large as a huge page (that
/// of a 1920 x 1080 frame is 1.9 MB) faults in as one, not as some 500 ordinary pages; where more would be left unused,
/// the block ends on the ordinary page after its last byte.
constexpr size_t kMostUnusedOfLastHugePage = kHugePageBytes / 8;

uintptr_t RoundUp(uintptr_t value, size_t step) {
    return (value + step - 1) / step * step;
}

/// Set by `PageMemory::EndBlocksOnHugePages`.
std::atomic<bool> gBlocksEndOnHugePages{false};

/// Where a block of `bytes` from `start`, a huge page's boundary, ends its mapping.
uintptr_t MappingEnd(uintptr_t start, size_t bytes) {
    const uintptr_t hugeEnd = RoundUp(start + bytes, kHugePageBytes);
    const bool wholePage =
        gBlocksEndOnHugePages.load(std::memory_order_relaxed) || hugeEnd - (start + bytes) <= kMostUnusedOfLastHugePage;
    return wholePage ? hugeEnd : RoundUp(start + bytes, kPageBytes);
}

/// Maps two huge pages more than needed, then gives back the ends so that the block starts on a huge page's boundary
/// and ends where `MappingEnd` says; the mapping's length goes to `length`.
uint8_t* MapAligned(size_t bytes, size_t& length) {
    if (bytes > SIZE_MAX - 2 * kHugePageBytes)
        return nullptr;  // the sums below would wrap around
    const size_t mapped = bytes + 2 * kHugePageBytes;
    void* const mapping = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    const auto first = reinterpret_cast<uintptr_t>(mapping);
    const uintptr_t start = RoundUp(first, kHugePageBytes);
    const uintptr_t end = MappingEnd(start, bytes);
    if (start > first)
        munmap(mapping, start - first);
    if (first + mapped > end)
        munmap(reinterpret_cast<void*>(end), first + mapped - end);
    auto* const block = reinterpret_cast<uint8_t*>(start);
    length = end - start;
    // Only advice: where the kernel has no huge pages to give, the block is made of ordinary ones.
    ScopedNoHugePages::OfferHugePages(block, length);
    return block;
}

#endif

}  // namespace

std::pair<PageMemory, PageMemory> PageMemory::Pair(size_t bytes) {
    std::pair<PageMemory, PageMemory> pair;
#if defined(__linux__)
    // The first block ends on an ordinary page, where the second begins.
    const bool packed = gBlocksEndOnHugePages.load(std::memory_order_relaxed) && MapsOnItsOwn(bytes) &&
                        bytes <= (SIZE_MAX - kPageBytes) / 2;
    size_t length = 0;
    const size_t first = packed ? RoundUp(bytes, kPageBytes) : 0;
    uint8_t* const block = packed ? MapAligned(first + bytes, length) : nullptr;
    if (block) {
        pair.first.fBytes = block;
        pair.first.fSize = first;
        pair.first.fMapped = true;
        pair.second.fBytes = block + first;
        pair.second.fSize = length - first;
        pair.second.fMapped = true;
        return pair;
    }
#endif
    pair.first = PageMemory(bytes);
    return pair;
}

bool PageMemory::MapsOnItsOwn(size_t bytes) {
#if PANELVIA_ADDRESS_SANITIZER
    // The address sanitizer guards the heap's blocks only.
    (void)bytes;
    return false;
#elif defined(__linux__)
    return bytes >= kLeastMappedBytes && !ScopedNoHugePages::InForce();
#else
    (void)bytes;
    return false;
#endif
}

void PageMemory::EndBlocksOnHugePages(bool on) {
#if defined(__linux__)
    gBlocksEndOnHugePages.store(on, std::memory_order_relaxed);
#else
    (void)on;
#endif
}

PageMemory::PageMemory(size_t bytes) {
#if defined(__linux__)
    if (MapsOnItsOwn(bytes))
        fBytes = MapAligned(bytes, fSize);
    fMapped = fBytes != nullptr;
#endif
    if (!fMapped)
        fBytes = static_cast<uint8_t*>(std::calloc(1, bytes));
    if (!fMapped)
        fSize = fBytes ? bytes : 0;
}

PageMemory::PageMemory(PageMemory&& other) noexcept
    : fBytes(std::exchange(other.fBytes, nullptr)),
      fSize(std::exchange(other.fSize, 0)),
      fMapped(std::exchange(other.fMapped, false)) {}

PageMemory& PageMemory::operator=(PageMemory&& other) noexcept {
    if (this != &other) {
        Free();
        fBytes = std::exchange(other.fBytes, nullptr);
        fSize = std::exchange(other.fSize, 0);
        fMapped = std::exchange(other.fMapped, false);
    }
    return *this;
}

void PageMemory::Free() {
    uint8_t* const bytes = std::exchange(fBytes, nullptr);
#if defined(__linux__)
    if (fMapped && bytes)
        munmap(bytes, fSize);
    else
#endif
        std::free(bytes);
    fSize = 0;
    fMapped = false;
}
