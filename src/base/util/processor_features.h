#pragma once

// What the processor offers, as the C library found it before the program started. Asking the compiler's runtime
// instead makes it probe the processor again at start, with a dozen `cpuid` instructions that a virtual machine traps
// at about 4 microseconds each, whether or not the answer is ever used.

#if defined(__x86_64__) && defined(__GLIBC__) && __has_include(<sys/platform/x86.h>)
#define PANELVIA_LIBC_PROCESSOR_FEATURES 1
#ifdef __clang__
#define _Bool bool  // the header is C, and clang's C++ has no such keyword
#endif
#include <sys/platform/x86.h>
#ifdef __clang__
#undef _Bool
#endif
/// Whether the processor has the feature named as the C library names it (AVX2, PCLMULQDQ, SSE4_1) and the system
/// lets programs use it.
#define PROCESSOR_HAS(libcName, compilerName) CPU_FEATURE_ACTIVE(libcName)
#elif defined(__x86_64__)
#define PROCESSOR_HAS(libcName, compilerName) __builtin_cpu_supports(compilerName)
#endif
