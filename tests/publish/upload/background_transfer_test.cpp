#include <curl/curl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "publish/upload/background_transfer.h"
#include "tests/base/support/open_main_thread_queue.h"
#include "tests/publish/support/services.h"
#include "tests/support/counted_allocations.h"

namespace {

/// The blocks of memory that the transfer library holds. It is set up with these functions as this program starts,
/// before anything else sets it up.
std::atomic<long> gHeld{0};

void* Allocate(size_t size) {
    void* memory = std::malloc(size);
    gHeld += memory != nullptr;
    return memory;
}
void Free(void* memory) {
    gHeld -= memory != nullptr;
    std::free(memory);
}
void* Reallocate(void* memory, size_t size) {
    void* moved = std::realloc(memory, size);
    gHeld += !memory && moved;
    return moved;
}
char* Duplicate(const char* text) {
    char* copy = strdup(text);
    gHeld += copy != nullptr;
    return copy;
}
void* AllocateCleared(size_t count, size_t size) {
    void* memory = std::calloc(count, size);
    gHeld += memory != nullptr;
    return memory;
}

const bool gCounted =
    curl_global_init_mem(CURL_GLOBAL_ALL, Allocate, Free, Reallocate, Duplicate, AllocateCleared) == CURLE_OK;

}  // namespace

// A throw while a transfer ran, as when memory ran out, left its handle and its header list behind, and one on its
// worker before or after the transfer ended the program. Memory runs out at each step of a transfer in turn: each ends,
// says how, and leaves nothing of the transfer library's behind.
TEST(BackgroundTransfers, MemoryRunningOutAtAnyStepEndsTheTransferAndLeavesNothingBehind) {
    ASSERT_TRUE(gCounted);
    {
        const long before = gHeld;
        CURL* probe = curl_easy_init();
        ASSERT_GT(gHeld.load(), before) << "the transfer library was set up before the counts";
        curl_easy_cleanup(probe);
    }
    const OpenMainThreadQueue queue;
    for (int step = 1;; ++step) {
        SCOPED_TRACE("memory ran out at allocation " + std::to_string(step) + " of the worker");
        const long before = gHeld;
        bool done = false;
        int code = -1;
        bool refused = false;
        {
            BackgroundTransfer::Request request;
            request.address = RefusingAddress();
            request.headers = {"X-One: 1", "X-Two: 2"};
            request.delay = std::chrono::milliseconds(100);  // the count starts while the worker waits
            const BackgroundTransfer transfer(std::move(request), {}, [&](BackgroundTransfer::Result& result) {
                done = true;
                code = result.code;
            });
            const OneRefusalToOtherThreads refusal(step);
            ASSERT_TRUE(ServeMainThreadUntil([&] { return done; }));
            refused = refusal.Refused();
        }
        EXPECT_EQ(gHeld - before, 0) << "left by the transfer";
        EXPECT_TRUE(code == CURLE_OUT_OF_MEMORY || code == CURLE_COULDNT_CONNECT) << code;
        if (!refused)
            break;
    }
}
