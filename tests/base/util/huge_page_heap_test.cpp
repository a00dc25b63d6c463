#include "base/util/huge_page_heap.h"
#include "base/util/sanitizers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/base/support/mapping_flags.h"

namespace {

constexpr size_t kMegabyte = size_t{1} << 20;

/// Whether blocks of these sizes, asked for after the room was made, lie in the heap on memory offered for huge
/// pages. Run in a child of its own, since the heap's settings are the whole process's.
bool LargeBlocksLieInTheReservedHeap() {
    if (!ReserveHugePageHeap(24 * kMegabyte))
        return false;
    for (const size_t bytes : {3 * kMegabyte, 8 * kMegabyte}) {
        void* volatile block = std::malloc(bytes);
        const MappingLines mapping = MappingOf(static_cast<char*>(block) + bytes - 1);
        std::free(block);
        if (mapping.fRange.find("[heap]") == std::string::npos || mapping.fFlags.find(" hg") == std::string::npos)
            return false;
    }
    return true;
}

}  // namespace

TEST(HugePageHeap, KeepsLargeBlocksInTheHeapOnMemoryOfferedForHugePages) {
#if PANELVIA_ADDRESS_SANITIZER || PANELVIA_THREAD_SANITIZER
    GTEST_SKIP() << "under a sanitizer the heap is the sanitizer's";
#endif
    if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"))
        GTEST_SKIP() << "the kernel has no huge pages";
    EXPECT_EXIT(_exit(LargeBlocksLieInTheReservedHeap() ? 0 : 1), testing::ExitedWithCode(0), "");
}

// Refused before anything is set, so this runs in the test's own process, with or without huge pages.
TEST(HugePageHeap, RefusesSizesItCannotSet) {
    EXPECT_FALSE(ReserveHugePageHeap(0));
    EXPECT_FALSE(ReserveHugePageHeap(size_t{1} << 30));  // twice that would not fit the library's int
}
