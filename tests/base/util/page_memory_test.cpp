#include "base/util/page_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "base/util/no_huge_pages.h"

namespace {

constexpr size_t kMegabyte = size_t{1} << 20;

/// The flags of the mapping that holds `address`, as /proc/self/smaps gives them; empty when none does.
std::string MappingFlags(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    const auto wanted = reinterpret_cast<uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> start >> dash >> end && dash == '-') {
            inside = start <= wanted && wanted < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return {};
}

bool AllZero(const uint8_t* bytes, size_t count) {
    return std::all_of(bytes, bytes + count, [](uint8_t byte) { return byte == 0; });
}

}  // namespace

TEST(PageMemory, GivesZeroesOfEverySizeAndTakesThemBack) {
    for (const size_t bytes : {size_t{1}, size_t{4096}, 2 * kMegabyte - 1, 2 * kMegabyte, 5 * kMegabyte + 17}) {
        SCOPED_TRACE(bytes);
        PageMemory block(bytes);
        ASSERT_NE(block.Bytes(), nullptr);
        EXPECT_TRUE(AllZero(block.Bytes(), bytes));
        std::fill_n(block.Bytes(), bytes, uint8_t{0xA5});
        EXPECT_EQ(block.Bytes()[bytes - 1], 0xA5);

        PageMemory moved(std::move(block));
        EXPECT_EQ(block.Bytes(), nullptr);
        EXPECT_EQ(moved.Bytes()[0], 0xA5);
        moved = PageMemory(bytes);
        EXPECT_TRUE(AllZero(moved.Bytes(), bytes)) << "a new block, the old one given back";
        moved.Free();
        EXPECT_EQ(moved.Bytes(), nullptr);
    }
}

TEST(PageMemory, MapsALargeBlockForHugePagesUnlessTheyAreOff) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under the address sanitizer every block comes from the heap";
#endif
    if (ScopedNoHugePages::InForce() || !std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"))
        GTEST_SKIP() << "this process may not have huge pages, or the kernel has none";
    const size_t bytes = 6 * kMegabyte;
    ASSERT_TRUE(PageMemory::MapsOnItsOwn(bytes));
    EXPECT_FALSE(PageMemory::MapsOnItsOwn(kMegabyte));
    {
        const PageMemory block(bytes);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block.Bytes()) % (2 * kMegabyte), 0u);
        EXPECT_NE(MappingFlags(block.Bytes()).find(" hg"), std::string::npos) << MappingFlags(block.Bytes());
    }
    const ScopedNoHugePages off;
    EXPECT_FALSE(PageMemory::MapsOnItsOwn(bytes));
    const PageMemory block(bytes);
    ASSERT_NE(block.Bytes(), nullptr);
    EXPECT_EQ(MappingFlags(block.Bytes()).find(" hg"), std::string::npos) << MappingFlags(block.Bytes());
}

TEST(PageMemory, GivesBackWhatItMapped) {
    // Were a mapping, or the spare ends of one, not given back whole, the process would grow by megabytes a round.
    const auto mappedKilobytes = [] {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmSize:", 0) == 0)
                return std::stol(line.substr(7));
        }
        return 0L;
    };
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer maps memory of its own beside the program's";
#endif
    if (!PageMemory::MapsOnItsOwn(7 * kMegabyte))
        GTEST_SKIP() << "the heap holds every block now";
    { const PageMemory first(7 * kMegabyte + 5); }
    const long before = mappedKilobytes();
    for (int round = 0; round < 64; ++round) {
        PageMemory block(7 * kMegabyte + 5 + size_t(round) * 4096);
        block.Bytes()[7 * kMegabyte] = 1;
    }
    EXPECT_LT(mappedKilobytes() - before, 4096);
}

TEST(PageMemory, RefusesASizeThatNoAddressSpaceHolds) {
    // Rounding such a size up to whole huge pages would wrap around, and give a block far smaller than asked for.
    for (const size_t bytes : {SIZE_MAX, SIZE_MAX - 4096, SIZE_MAX - 2 * kMegabyte + 1}) {
        SCOPED_TRACE(bytes);
        const PageMemory block(bytes);
        EXPECT_EQ(block.Bytes(), nullptr);
    }
}
