#include "gfx/image/vector_level.h"

#include <algorithm>

namespace {

VectorLevel ProcessorLevel() {
#ifdef __x86_64__
    __builtin_cpu_init();  // this may run before the library's own initialiser has
    return __builtin_cpu_supports("avx2") ? VectorLevel::kAvx2 : VectorLevel::kSse2;
#else
    return VectorLevel::kSse2;  // the portable vectors of the 128-bit loops compile anywhere
#endif
}

const VectorLevel kProcessorLevel = ProcessorLevel();
thread_local VectorLevel gThreadLimit = VectorLevel::kAvx2;

}  // namespace

VectorLevel CurrentVectorLevel() {
    return std::min(kProcessorLevel, gThreadLimit);
}

ScopedVectorLevel::ScopedVectorLevel(VectorLevel level) : fBefore(gThreadLimit) {
    gThreadLimit = level;
}

ScopedVectorLevel::~ScopedVectorLevel() {
    gThreadLimit = fBefore;
}
