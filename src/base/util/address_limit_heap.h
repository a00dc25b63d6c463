#pragma once

/// Keeps the C library from reserving more of a limited address space (`ulimit -v`) for the heaps of threads than an
/// eighth of it. Each thread that allocates may get a heap of its own, which reserves 64 MB at once however little it
/// holds; with a few dozen threads (ours, the sound library's, a software OpenGL driver's) that was most of a 3 GB
/// limit before anything was drawn, and the next allocation anywhere failed. Does nothing without a limit, under a
/// sanitizer, whose heap is its own, or where the C library has no such heaps. Call it first, before other threads.
void FitHeapToAddressLimit();
