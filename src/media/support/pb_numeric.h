#pragma once

#include <array>
#include <cstdint>

// The software rasterizer's random numbers, its 16-bit pixel format and its square-root tables.

/// From 0 to 2^31 - 1. Each thread has its own generator.
int PB_Rand();
/// From 0 up to, but never, 1.
float PB_Rand_1();
void PB_SeedRand(unsigned seed);

// The shifts place a 5-bit value at the top of its channel; ghmask16 clears the lowest bit of each such value.
extern int grshift16, ggshift16, gbshift16;
extern int grmask16, ggmask16, gbmask16, grbmask16, ghmask16;
/// From the bits of each channel. All 0 means 5-5-5, as it is at first.
void PB_Set16BitShifts(int red, int green, int blue);

/// The top 10 mantissa bits of the result, by the lowest exponent bit and the top 9 mantissa bits of the argument.
using NV_RootTable = std::array<uint32_t, 1024>;
extern NV_RootTable NV_SqrtTab;
extern NV_RootTable NV_InvSqrtTab;
/// Call before using a table; only the first call does anything.
void NV_BuildSqrtTable();
void NV_BuildInvSqrtTable();
