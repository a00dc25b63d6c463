#include "base/util/page_memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/util/no_huge_pages.h"
#include "base/util/sanitizers.h"
#include "tests/base/support/mapping_flags.h"

namespace {

constexpr size_t kMegabyte = size_t{1} << 20;

bool AllZero(const uint8_t* bytes, size_t count) {
    return std::all_of(bytes, bytes + count, [](uint8_t byte) { return byte == 0; });
}

/// Whether [from, from + bytes) is mapped, page by page.
bool Mapped(const uint8_t* from, size_t bytes) {
    std::vector<unsigned char> resident((bytes + 4095) / 4096);
    return mincore(const_cast<uint8_t*>(from), bytes, resident.data()) == 0;
}

/// Leaves blocks ending as usual again.
struct EndsAsUsualAfterwards {
    ~EndsAsUsualAfterwards() { PageMemory::EndBlocksOnHugePages(false); }
};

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

TEST(PageMemory, MapsALargeBlockForHugePagesEvenWhileAnEncoderRefusesThem) {
#if PANELVIA_ADDRESS_SANITIZER
    GTEST_SKIP() << "under the address sanitizer every block comes from the heap";
#endif
    if (ScopedNoHugePages::InForce() || !HugePagesWhereAskedWhileEncoding())
        GTEST_SKIP() << "this process may not have huge pages, or loses them whole while an encoder is open";
    const size_t bytes = 6 * kMegabyte;
    EXPECT_FALSE(PageMemory::MapsOnItsOwn(kMegabyte));
    for (const bool refusing : {false, true}) {
        SCOPED_TRACE(refusing ? "while huge pages are refused to libraries" : "before");
        std::optional<ScopedNoHugePages> refused;
        if (refusing)
            refused.emplace();
        ASSERT_TRUE(PageMemory::MapsOnItsOwn(bytes));
        const PageMemory block(bytes);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block.Bytes()) % (2 * kMegabyte), 0u);
        EXPECT_NE(MappingFlags(block.Bytes()).find(" hg"), std::string::npos) << MappingFlags(block.Bytes());
    }
    // A process kept from huge pages whole, as by the one that started it, gets every block from the heap.
    ASSERT_EQ(prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0), 0);
    EXPECT_TRUE(ScopedNoHugePages::InForce());
    EXPECT_FALSE(PageMemory::MapsOnItsOwn(bytes));
    prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
    // Kept from them but where asked, as an encoder keeps a process where the kernel gives them unasked, it still
    // maps its large blocks for them.
    constexpr int kOnlyWhereAsked = 1 << 1;
    if (prctl(PR_SET_THP_DISABLE, 1, kOnlyWhereAsked, 0, 0) != 0)
        GTEST_SKIP() << "the kernel keeps a process from huge pages only whole";
    EXPECT_FALSE(ScopedNoHugePages::InForce());
    EXPECT_TRUE(PageMemory::MapsOnItsOwn(bytes));
    {
        const PageMemory block(bytes);
        EXPECT_NE(MappingFlags(block.Bytes()).find(" hg"), std::string::npos) << MappingFlags(block.Bytes());
    }
    prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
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
#if PANELVIA_THREAD_SANITIZER
    GTEST_SKIP() << "the thread sanitizer maps memory of its own beside the program's";
#endif
    if (!PageMemory::MapsOnItsOwn(7 * kMegabyte))
        GTEST_SKIP() << "the heap holds every block now";
    // Blocks that end on the ordinary page after their last byte, and blocks whose mapping runs on to the end of
    // their last huge page.
    for (const size_t first : {7 * kMegabyte + 5, 8 * kMegabyte - 100'000}) {
        SCOPED_TRACE(first);
        { const PageMemory warm(first); }
        const long before = mappedKilobytes();
        for (int round = 0; round < 64; ++round) {
            PageMemory block(first + size_t(round) * 512);
            block.Bytes()[7 * kMegabyte] = 1;
        }
        EXPECT_LT(mappedKilobytes() - before, 4096);
    }
}

TEST(PageMemory, EndsABlockOnItsLastHugePageWhenLittleOfThatWouldGoUnused) {
#if PANELVIA_ADDRESS_SANITIZER
    GTEST_SKIP() << "under the address sanitizer every block comes from the heap";
#endif
    struct Case {
        size_t bytes;
        size_t mappingEnd;  ///< From the block's start.
        bool onHugePages;   ///< Whether blocks are told to end on their last huge page.
    };
    const Case cases[] = {
        {1920 * 1080 * 4, 8 * kMegabyte, false},                              // a frame: 94 KB of its last page unused
        {8 * kMegabyte - 256 * 1024, 8 * kMegabyte, false},                   // as much unused as may be
        {8 * kMegabyte - 256 * 1024 - 1, 8 * kMegabyte - 256 * 1024, false},  // a byte more
        {7 * kMegabyte + 5, 7 * kMegabyte + 4096, false},                     // a tail of one page
        {4 * kMegabyte, 4 * kMegabyte, false},
        {1280 * 720 * 4, 4 * kMegabyte, true},  // a 720p frame: 304 KB of its last huge page unused
        {7 * kMegabyte + 5, 8 * kMegabyte, true},
        {4 * kMegabyte, 4 * kMegabyte, true},
    };
    const EndsAsUsualAfterwards restored;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.bytes);
        SCOPED_TRACE(test.onHugePages ? "on huge pages" : "as usual");
        PageMemory::EndBlocksOnHugePages(test.onHugePages);
        if (!PageMemory::MapsOnItsOwn(test.bytes))
            GTEST_SKIP() << "the heap holds every block now";
        PageMemory block(test.bytes);
        ASSERT_NE(block.Bytes(), nullptr);
        EXPECT_TRUE(Mapped(block.Bytes(), test.mappingEnd));
        EXPECT_FALSE(Mapped(block.Bytes() + test.mappingEnd, 4096)) << "the rest of the mapping is given back";
        block.Bytes()[test.bytes - 1] = 1;
        const uint8_t* const start = block.Bytes();
        block.Free();
        EXPECT_FALSE(Mapped(start, 4096));
        EXPECT_FALSE(Mapped(start + test.mappingEnd - 4096, 4096)) << "the whole mapping is given back";
    }
}

TEST(PageMemory, APairSharesTheHugePageBetweenItsBlocksOnlyWhileBlocksEndOnHugePages) {
#if PANELVIA_ADDRESS_SANITIZER
    GTEST_SKIP() << "under the address sanitizer every block comes from the heap";
#endif
    const EndsAsUsualAfterwards restored;
    // Two layer images of 1408 x 848, whose size is whole pages, and a size that is not.
    for (const size_t bytes : {size_t{1408 * 848 * 4}, 3 * kMegabyte + 5}) {
        for (const bool onHugePages : {true, false}) {
            SCOPED_TRACE(bytes);
            SCOPED_TRACE(onHugePages ? "on huge pages" : "as usual");
            PageMemory::EndBlocksOnHugePages(onHugePages);
            if (!PageMemory::MapsOnItsOwn(bytes))
                GTEST_SKIP() << "the heap holds every block now";
            auto [first, second] = PageMemory::Pair(bytes);
            ASSERT_NE(first.Bytes(), nullptr);
            EXPECT_TRUE(AllZero(first.Bytes(), bytes));
            if (!onHugePages) {
                EXPECT_EQ(second.Bytes(), nullptr);
                continue;
            }
            ASSERT_NE(second.Bytes(), nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(first.Bytes()) % (2 * kMegabyte), 0u);
            EXPECT_EQ(second.Bytes(), first.Bytes() + (bytes + 4095) / 4096 * 4096) << "from the next page on";
            EXPECT_TRUE(AllZero(second.Bytes(), bytes));
            std::fill_n(first.Bytes(), bytes, uint8_t{0xA5});
            EXPECT_TRUE(AllZero(second.Bytes(), bytes));
            std::fill_n(second.Bytes(), bytes, uint8_t{0x5A});
            // Each goes back on its own, and the other keeps what it holds.
            const uint8_t* const firstStart = first.Bytes();
            first.Free();
            EXPECT_FALSE(Mapped(firstStart, 4096));
            EXPECT_EQ(second.Bytes()[0], 0x5A);
            EXPECT_EQ(second.Bytes()[bytes - 1], 0x5A);
            const uint8_t* const secondStart = second.Bytes();
            second.Free();
            EXPECT_FALSE(Mapped(secondStart + bytes - 1, 1));
        }
    }
}

TEST(PageMemory, RefusesASizeThatNoAddressSpaceHolds) {
    // Rounding such a size up to whole huge pages would wrap around, and give a block far smaller than asked for.
    for (const size_t bytes : {SIZE_MAX, SIZE_MAX - 4096, SIZE_MAX - 2 * kMegabyte + 1}) {
        SCOPED_TRACE(bytes);
        const PageMemory block(bytes);
        EXPECT_EQ(block.Bytes(), nullptr);
    }
}
