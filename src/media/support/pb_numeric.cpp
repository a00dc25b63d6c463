/*
 * Provides random numbers, the bit layout of 16-bit pixels and two lookup tables of roots. The
 * layout is shared by the process and starts as 5-5-5, while each thread has its own random
 * generator. The tables must be built before they are read; repeated or concurrent build calls
 * fill each of them once.
 */
#include "media/support/pb_numeric.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <mutex>
#include <random>

int grshift16 = 10;
int ggshift16 = 5;
int gbshift16 = 0;
int grmask16 = 0x7C00;
int ggmask16 = 0x03E0;
int gbmask16 = 0x001F;
int grbmask16 = 0x7C1F;
// Clears the lowest bit of each channel, so that a pixel can be halved by a shift without a bit
// crossing into the next channel.
int ghmask16 = ~0x0421;

NV_RootTable NV_SqrtTab;
NV_RootTable NV_InvSqrtTab;

namespace {

constexpr int kChannelBits = 5;
constexpr uint32_t kOneHalfBits = 0x3F000000;
constexpr int kIndexShift = 14;
constexpr uint32_t kTopMantissaBits = 0x7FE000;

thread_local std::minstd_rand tGenerator;

// The index supplies the bits below the exponent of 0.5, so 256 stands for 0.75 and 512 for 1.
// Entries keep only the top ten mantissa bits, without an exponent. A result of exactly 1 would
// leave 0, so each table chooses its own entry for it.
void FillRootTable(NV_RootTable* table, float (*root)(float), uint32_t entryForOne) {
    for (uint32_t index = 0; index < table->size(); ++index) {
        const float result = root(std::bit_cast<float>(kOneHalfBits + (index << kIndexShift)));
        (*table)[index] = result == 1 ? entryForOne : std::bit_cast<uint32_t>(result) & kTopMantissaBits;
    }
}

// A channel of fewer than five bits can give a negative shift, for which `<<` is undefined.
int BitAt(int position) {
    return position >= 0 ? 1 << position : 0;
}

}  // namespace

int PB_Rand() {
    return static_cast<int>(tGenerator());
}

float PB_Rand_1() {
    // The largest numbers round up to 1 as floats.
    return std::min(static_cast<float>(PB_Rand()) * 0x1p-31f, std::nextafter(1.0f, 0.0f));
}

// Seeds the calling thread's generator only.
void PB_SeedRand(unsigned seed) {
    tGenerator.seed(seed);
}

void PB_Set16BitShifts(int red, int green, int blue) {
    if (red + green + blue == 0)
        red = green = blue = kChannelBits;
    // The shifts lead to the top five bits of each channel. For 5-6-5 they are 11, 6 and 0, with
    // masks 0xF800, 0x07E0 and 0x001F.
    const int bshift = blue - kChannelBits, gshift = bshift + green, rshift = gshift + red;
    const int bmask = BitAt(blue) - 1, gmask = (BitAt(green) - 1) << blue, rmask = (BitAt(red) - 1) << (blue + green);
    // Contexts of every depth read the words while they draw, also on other threads: a word that is right already is
    // left alone, so that setting the layout that they draw with again writes nothing under them.
    const auto store = [](int& word, int value) {
        if (word != value)
            word = value;
    };
    store(gbshift16, bshift);
    store(ggshift16, gshift);
    store(grshift16, rshift);
    store(gbmask16, bmask);
    store(ggmask16, gmask);
    store(grmask16, rmask);
    store(grbmask16, rmask | bmask);
    store(ghmask16, ~(BitAt(rshift) | BitAt(gshift) | BitAt(bshift)));
}

void NV_BuildSqrtTable() {
    static std::once_flag once;
    std::call_once(
        once, FillRootTable, &NV_SqrtTab, +[](float x) { return std::sqrt(x); }, 0);
}

void NV_BuildInvSqrtTable() {
    static std::once_flag once;
    std::call_once(
        once, FillRootTable, &NV_InvSqrtTab, +[](float x) { return 1 / std::sqrt(x); }, kTopMantissaBits);
}
