#pragma once

#include <cstddef>

/// While one lives, memory for which a library asks the kernel for huge pages gets pages of the ordinary size. x264
/// asks for them for its frames, and a huge page is resident whole, however little of it is used: a movie's encoder
/// at 720p would hold some 23 MB more so, and be no faster. Only the asking is turned away, mapping by mapping, so the
/// blocks of `PageMemory`, which a frame's workers draw in, keep their huge pages. Where the kernel gives huge pages
/// to every mapping unasked, it is told to give them only where asked, and where it cannot be told that, the whole
/// process is kept from them instead. They may nest, on any thread.
class [[nodiscard]] ScopedNoHugePages {
public:
    ScopedNoHugePages();
    ~ScopedNoHugePages();
    ScopedNoHugePages(const ScopedNoHugePages&) = delete;
    ScopedNoHugePages& operator=(const ScopedNoHugePages&) = delete;

    /// Whether the whole process is kept from huge pages now, by one of these or otherwise.
    static bool InForce();
    /// Whether a library's request for huge pages is turned away now.
    static bool Refusing();
    /// Asks the kernel for huge pages for a block of whole pages, whether or not one of these lives; only advice.
    static void OfferHugePages(void* block, size_t bytes);
};
