#pragma once

// Replaces the program's allocation functions so that a test can count what one thread allocates while it does a
// piece of work. Include this from one source file of a test program only. Outside a count they do what the
// library's do; the aligned forms stay the library's, with their own deletes.

#include <cstdint>
#include <cstdlib>
#include <new>

namespace counted_allocations {

/// While positive, this thread's allocations are counted.
inline thread_local int gCounting = 0;
inline thread_local int64_t gAllocations = 0;
inline thread_local int64_t gBytes = 0;

inline void* Allocate(std::size_t size) noexcept {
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

void* operator new(std::size_t size) {
    return counted_allocations::AllocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return counted_allocations::AllocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return counted_allocations::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return counted_allocations::Allocate(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
