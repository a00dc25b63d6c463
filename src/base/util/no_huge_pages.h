#pragma once

/// While one lives, memory that the process touches is backed by pages of the ordinary size, even where a library asks
/// for huge ones. x264 asks for them for its frames, and a huge page is resident whole, however little of it is used:
/// a movie's encoder at 720p holds some 23 MB more so. They may nest, on any thread.
class [[nodiscard]] ScopedNoHugePages {
public:
    ScopedNoHugePages();
    ~ScopedNoHugePages();
    ScopedNoHugePages(const ScopedNoHugePages&) = delete;
    ScopedNoHugePages& operator=(const ScopedNoHugePages&) = delete;

    /// Whether the process's memory is kept from huge pages now, by one of these or otherwise.
    static bool InForce();
};
