#pragma once

// Which width of vector code the pixel loops that have several run: chosen once from the processor, and
// narrowed by tests that compare the widths with each other.

enum class VectorLevel {
    kScalar,  ///< one pixel at a time, the reference
    kSse2,    ///< 128-bit vectors, which every x86-64 processor has
    kAvx2,    ///< 256-bit vectors
};

/// The widest level that the processor runs, or the one that a ScopedVectorLevel asks for, if narrower.
VectorLevel CurrentVectorLevel();

/// Holds the loops of this thread at a level no wider than `level` while it lives.
class ScopedVectorLevel {
public:
    explicit ScopedVectorLevel(VectorLevel level);
    ~ScopedVectorLevel();
    ScopedVectorLevel(const ScopedVectorLevel&) = delete;
    ScopedVectorLevel& operator=(const ScopedVectorLevel&) = delete;

private:
    VectorLevel fBefore;
};
