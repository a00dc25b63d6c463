#include <gtest/gtest.h>

#include "gfx/image/vector_level.h"

// The level is read from the C library's record of the processor, and the compiler's own probe must find the same.
TEST(VectorLevel, TheWidestLevelIsTheOneThatTheProcessorRunsAndATestCanNarrowIt) {
#ifdef __x86_64__
    __builtin_cpu_init();
    EXPECT_EQ(CurrentVectorLevel(), __builtin_cpu_supports("avx2") ? VectorLevel::kAvx2 : VectorLevel::kSse2);
#endif
    const VectorLevel widest = CurrentVectorLevel();
    {
        const ScopedVectorLevel scalar(VectorLevel::kScalar);
        EXPECT_EQ(CurrentVectorLevel(), VectorLevel::kScalar);
        const ScopedVectorLevel wider(VectorLevel::kAvx2);  // asks for more than the processor may run
        EXPECT_EQ(CurrentVectorLevel(), widest);
    }
    EXPECT_EQ(CurrentVectorLevel(), widest);
}
