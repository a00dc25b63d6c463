#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "gfx/image/vector_level.h"

// The level is read from the C library's record of the processor, and the compiler's own probe must find the same.
TEST(VectorLevel, TheWidestLevelIsTheOneThatTheProcessorRunsAndATestCanNarrowIt) {
#ifdef __x86_64__
    __builtin_cpu_init();
    const VectorLevel probed = __builtin_cpu_supports("avx2") ? VectorLevel::kAvx2 : VectorLevel::kSse2;
    // The C library's settings can hide a feature from programs, which the compiler's probe does not see.
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, "hwcaps"))
        EXPECT_LE(CurrentVectorLevel(), probed);
    else
        EXPECT_EQ(CurrentVectorLevel(), probed);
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
