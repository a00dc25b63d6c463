#pragma once

// Counts what one thread allocates while it does a piece of work, or refuses memory to the other threads. Both need
// the program's own allocation functions: a test program that counts or refuses includes
// "tests/support/counting_allocator.h" in one of its files.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <thread>

namespace counted_allocations {

/// While positive, this thread's allocations are counted.
inline thread_local int gCounting = 0;
inline thread_local int64_t gAllocations = 0;
inline thread_local int64_t gBytes = 0;

/// While set, every thread but this one is refused memory, as when memory runs out for the threads of a job.
inline std::atomic<std::thread::id> gOnlyThreadServed{};

/// While set, the allocations of every thread but this one are counted down in `gUntilRefusal`.
inline std::atomic<std::thread::id> gThreadNotCountedDown{};
/// The allocation that brings it from 1 to 0 is refused; the others are served.
inline std::atomic<int64_t> gUntilRefusal{0};

/// What the program's allocation functions call.
inline void* Allocate(std::size_t size) noexcept {
    if (gOnlyThreadServed.load(std::memory_order_relaxed) != std::thread::id() &&
        gOnlyThreadServed.load(std::memory_order_relaxed) != std::this_thread::get_id())
        return nullptr;
    if (gThreadNotCountedDown.load(std::memory_order_relaxed) != std::thread::id() &&
        gThreadNotCountedDown.load(std::memory_order_relaxed) != std::this_thread::get_id() &&
        gUntilRefusal.load(std::memory_order_relaxed) > 0 && gUntilRefusal.fetch_sub(1) == 1)
        return nullptr;
    if (gCounting > 0) {
        ++gAllocations;
        gBytes += static_cast<int64_t>(size);
    }
    return std::malloc(size == 0 ? 1 : size);
}

inline void* AllocateOrThrow(std::size_t size) {
    if (void* memory = Allocate(size))
        return memory;
    throw std::bad_alloc();
}

}  // namespace counted_allocations

/// What a piece of work allocated on the thread that did it, freed or not.
struct AllocationCount {
    int64_t allocations = 0;
    int64_t bytes = 0;
};

template <class Work>
AllocationCount CountAllocations(const Work& work) {
    using namespace counted_allocations;
    const AllocationCount before{gAllocations, gBytes};
    ++gCounting;
    work();
    --gCounting;
    return {gAllocations - before.allocations, gBytes - before.bytes};
}

/// While it lives, the `count`th allocation that another thread than the one that made it asks for from then on is
/// refused, as when memory runs out at that step of another thread's work. `Refused` tells whether it came.
class OneRefusalToOtherThreads {
public:
    explicit OneRefusalToOtherThreads(int64_t count) {
        counted_allocations::gUntilRefusal = count;
        counted_allocations::gThreadNotCountedDown = std::this_thread::get_id();
    }
    ~OneRefusalToOtherThreads() {
        counted_allocations::gThreadNotCountedDown = std::thread::id();
        counted_allocations::gUntilRefusal = 0;
    }
    OneRefusalToOtherThreads(const OneRefusalToOtherThreads&) = delete;
    OneRefusalToOtherThreads& operator=(const OneRefusalToOtherThreads&) = delete;

    bool Refused() const { return counted_allocations::gUntilRefusal.load() <= 0; }
};

/// While it lives, every thread but the one that made it is refused memory.
class MemoryForThisThreadOnly {
public:
    MemoryForThisThreadOnly() { counted_allocations::gOnlyThreadServed = std::this_thread::get_id(); }
    ~MemoryForThisThreadOnly() { counted_allocations::gOnlyThreadServed = std::thread::id(); }
    MemoryForThisThreadOnly(const MemoryForThisThreadOnly&) = delete;
    MemoryForThisThreadOnly& operator=(const MemoryForThisThreadOnly&) = delete;
};
