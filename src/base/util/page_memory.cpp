#include "base/util/page_memory.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "base/util/no_huge_pages.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr size_t kHugePageBytes = size_t{2} << 20;
/// A smaller block could hold no whole huge page.
constexpr size_t kLeastMappedBytes = kHugePageBytes;

#if defined(__linux__)

constexpr size_t kPageBytes = 4096;

uintptr_t RoundUp(uintptr_t value, size_t step) {
    return (value + step - 1) / step * step;
}

/// Maps a huge page more than needed, then gives back the ends so that the block starts on a huge page's boundary.
uint8_t* MapAligned(size_t bytes) {
    if (bytes > SIZE_MAX - 2 * kHugePageBytes)
        return nullptr;  // the sums below would wrap around
    const size_t mapped = bytes + kHugePageBytes;
    void* const mapping = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    const auto first = reinterpret_cast<uintptr_t>(mapping);
    const uintptr_t start = RoundUp(first, kHugePageBytes);
    const uintptr_t end = RoundUp(start + bytes, kPageBytes);
    if (start > first)
        munmap(mapping, start - first);
    if (first + mapped > end)
        munmap(reinterpret_cast<void*>(end), first + mapped - end);
    auto* const block = reinterpret_cast<uint8_t*>(start);
    // Only advice: where the kernel has no huge pages to give, the block is made of ordinary ones.
    ScopedNoHugePages::OfferHugePages(block, bytes);
    return block;
}

#endif

}  // namespace

bool PageMemory::MapsOnItsOwn(size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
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

PageMemory::PageMemory(size_t bytes) {
#if defined(__linux__)
    if (MapsOnItsOwn(bytes))
        fBytes = MapAligned(bytes);
    fMapped = fBytes != nullptr;
#endif
    if (!fMapped)
        fBytes = static_cast<uint8_t*>(std::calloc(1, bytes));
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
