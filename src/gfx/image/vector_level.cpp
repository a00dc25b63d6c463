#include "gfx/image/vector_level.h"

#include <algorithm>

#include "base/util/processor_features.h"

namespace {

VectorLevel ProcessorLevel() {
#ifdef __x86_64__
#ifndef PANELVIA_LIBC_PROCESSOR_FEATURES
    __builtin_cpu_init();  // this may run before the runtime's own initialiser has
#endif
    return PROCESSOR_HAS(AVX2, "avx2") ? VectorLevel::kAvx2 : VectorLevel::kSse2;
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
