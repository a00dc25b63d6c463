#pragma once

#include <cstddef>

/// Gives the main thread's heap room for `bytes` more at once, offered to the kernel for huge pages, and keeps blocks
/// of up to 32 MB in the heap rather than mapping each on its own. For a short process that touches most of its memory
/// once, such as a single frame rendered from the command line: memory first touched there then costs one fault for
/// each 2 MB rather than one for each 4 KB. The room costs nothing until touched, but a huge page is resident whole
/// once touched, which adds to the peak what the last pages leave unused.
/// Call it early, before other threads allocate. Does nothing under the address or thread sanitizer, whose heap is its
/// own, or where the C library or the kernel offers no such thing; returns whether the room was made.
bool ReserveHugePageHeap(size_t bytes);
