#include "base/util/address_limit_heap.h"
#include "base/util/sanitizers.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <barrier>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::uint64_t kMegabyte = std::uint64_t{1} << 20;

/// The process's address space now, from the kernel's account.
std::uint64_t AddressSpaceBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoull(line.substr(7)) * 1024;
    }
    return 0;
}

/// Under a limit of 2.5 GB beyond what the process holds, 32 threads that each allocate a little, and then one block
/// of 1 GB, as a picture's pixels would be: without a bound on the threads' heaps their reservations alone took 2 GB
/// of the limit on a machine with four cores or more. Run in a child of its own, since the limit and the heap's
/// settings are the whole process's.
bool LargeBlockFitsBesideManyThreads() {
    const rlimit limit{AddressSpaceBytes() + 2560 * kMegabyte, RLIM_INFINITY};
    if (limit.rlim_cur == 2560 * kMegabyte || setrlimit(RLIMIT_AS, &limit) != 0)
        return false;
    FitHeapToAddressLimit();
    constexpr int kThreads = 32;
    std::barrier allocated(kThreads + 1), done(kThreads + 1);
    std::vector<std::jthread> threads;
    for (int index = 0; index < kThreads; ++index) {
        threads.emplace_back([&] {
            void* volatile block = std::malloc(1024);
            allocated.arrive_and_wait();
            done.arrive_and_wait();
            std::free(block);
        });
    }
    allocated.arrive_and_wait();
    void* volatile picture = std::malloc(1024 * kMegabyte);
    const bool fits = picture != nullptr;
    std::free(picture);
    done.arrive_and_wait();
    return fits;
}

}  // namespace

TEST(AddressLimitHeap, ALargeBlockFitsBesideManyThreadsUnderALimit) {
#if PANELVIA_ADDRESS_SANITIZER || PANELVIA_THREAD_SANITIZER
    GTEST_SKIP() << "under a sanitizer the heap is the sanitizer's";
#endif
    EXPECT_EXIT(_exit(LargeBlockFitsBesideManyThreads() ? 0 : 1), testing::ExitedWithCode(0), "");
}
