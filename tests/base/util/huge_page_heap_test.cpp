#include "base/util/huge_page_heap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr size_t kMegabyte = size_t{1} << 20;

/// The name and flags of the mapping that holds `address`, as /proc/self/smaps gives them; empty when none does.
std::string Mapping(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    const auto wanted = reinterpret_cast<uintptr_t>(address);
    std::string found;
    for (std::string line; std::getline(smaps, line);) {
        uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> start >> dash >> end && dash == '-') {
            found = start <= wanted && wanted < end ? line : "";
        } else if (!found.empty() && line.rfind("VmFlags:", 0) == 0) {
            return found + " " + line;
        }
    }
    return {};
}

/// Whether blocks of these sizes, asked for after the room was made, lie in the heap on memory offered for huge
/// pages. Run in a child of its own, since the heap's settings are the whole process's.
bool LargeBlocksLieInTheReservedHeap() {
    if (!ReserveHugePageHeap(24 * kMegabyte))
        return false;
    for (const size_t bytes : {3 * kMegabyte, 8 * kMegabyte}) {
        void* volatile block = std::malloc(bytes);
        const std::string mapping = Mapping(static_cast<char*>(block) + bytes - 1);
        std::free(block);
        if (mapping.find("[heap]") == std::string::npos || mapping.find(" hg") == std::string::npos)
            return false;
    }
    return true;
}

}  // namespace

TEST(HugePageHeap, KeepsLargeBlocksInTheHeapOnMemoryOfferedForHugePages) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "under a sanitizer the heap is the sanitizer's";
#endif
    if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"))
        GTEST_SKIP() << "the kernel has no huge pages";
    EXPECT_EXIT(_exit(LargeBlocksLieInTheReservedHeap() ? 0 : 1), testing::ExitedWithCode(0), "");
    EXPECT_FALSE(ReserveHugePageHeap(0));
}
