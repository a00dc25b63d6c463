#pragma once

// The program's allocation functions, every form that pairs with the plain delete among them, so that
// CountAllocations sees what a thread allocates. Include this from one source file of a test program only. Outside a
// count they do what the library's do; the aligned forms stay the library's, with their own deletes.

#include "tests/support/counted_allocations.h"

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
