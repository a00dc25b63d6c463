#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

/// A zero-filled block of memory for a large buffer that is drawn on whole, such as a frame or a layer image. A block
/// of a huge page (2 MB) or more is mapped from the system on its own, aligned to huge pages, and offered to the
/// kernel for them: its first touch then costs one fault for each 2 MB rather than one for each 4 KB, and none of it
/// costs anything until touched. An open encoder, which turns away the huge pages that libraries ask for, leaves these
/// blocks theirs (`ScopedNoHugePages`). Smaller blocks, any block while the whole process is kept from huge pages, and
/// every block under the address sanitizer come from the heap.
class PageMemory {
public:
    PageMemory() = default;
    /// Empty when the memory cannot be had.
    explicit PageMemory(size_t bytes);
    /// Two blocks of `bytes` each. While blocks end on their last huge page, two that would be mapped on their own lie
    /// in one mapping, the second from the ordinary page after the first's last byte on, so that the huge page where
    /// they meet serves both: two 1408 x 848 layer images take five huge pages instead of six. Each is given back on
    /// its own. Otherwise the second is empty, and the first is an ordinary block.
    static std::pair<PageMemory, PageMemory> Pair(size_t bytes);
    PageMemory(PageMemory&& other) noexcept;
    PageMemory& operator=(PageMemory&& other) noexcept;
    PageMemory(const PageMemory&) = delete;
    PageMemory& operator=(const PageMemory&) = delete;
    ~PageMemory() { Free(); }

    uint8_t* Bytes() const { return fBytes; }
    void Free();

    /// Whether a block of this size would be mapped on its own now.
    static bool MapsOnItsOwn(size_t bytes);
    /// While on, a block mapped on its own runs on to the end of its last huge page however much of that page goes
    /// unused, where it otherwise ends on the ordinary page after its last byte when more than an eighth would. For a
    /// short process that draws a frame once, whose images' tails would fault in 4 KB at a time (a 1280 x 720 frame's
    /// 1.7 MB as 412 faults): it costs up to 2 MB of memory a block. Set it before other threads map blocks.
    static void EndBlocksOnHugePages(bool on);

private:
    uint8_t* fBytes = nullptr;
    size_t fSize = 0;  ///< What was mapped or allocated, which for a mapping may be more than was asked for.
    bool fMapped = false;
};
