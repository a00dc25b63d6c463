/*
 * Wraps clock, string and checksum services in plain functions that mostly accept null pointers,
 * and gives fixed answers for threads, assertions and messages. The functions keep no state
 * between calls. The millisecond clock is derived from the microsecond one, while the tick counter
 * reads a separate steady clock.
 */
#include "raster3d/pb_utilities.h"

#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

uint32_t PB_Microseconds() {
    timeval now{};
    gettimeofday(&now, nullptr);
    // Unsigned arithmetic wraps modulo 2^32, so an unsigned difference of two readings stays right
    // across one wrap.
    return static_cast<uint32_t>(now.tv_sec) * 1000000u + static_cast<uint32_t>(now.tv_usec);
}

uint32_t PB_Milliseconds() {
    // The result runs from 0 to 4294967 and then restarts at 0, not at 2^32.
    return PB_Microseconds() / 1000;
}

uint32_t PB_Ticks() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    // Multiplying before dividing keeps the fraction: 50 ms gives 50 * 60 / 1000 = 3 ticks.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count() * 60 / 1000);
}

void PB_Sleep(unsigned ms) {
    usleep(ms * 1000u);
}

unsigned PB_GetCurrentThreadId() {
    return 1;
}

// The procedure is never called; 0 is returned at once.
unsigned PB_BeginThread(void (*)(void*), unsigned, void*) {
    return 0;
}

unsigned PB_EndThread() {
    return 0;
}

bool PB_AssertionsOn() {
    return false;
}

void PB_SetAssertionsOn(bool) {}
void PB_CallAssert_(const char*, unsigned) {}
void PB_CallNotify_(const char*, unsigned, const char*) {}
void PB_OSErrorMsg() {}

int PB_Message(char*, int) {
    return 0;
}

bool GetMessageDescription(unsigned, char* out, unsigned size) {
    if (out && size > 0)
        *out = 0;
    return true;
}

int PB_GetCurrentOS() {
    return kPB_OSCode;
}

int PB_GetNumProcessors() {
    return 1;
}

const char* PB_GetMainCommandLine() {
    return nullptr;
}

bool PB_CToPString(const char* src, unsigned char* dst, int size) {
    if (!src || !dst)
        return false;
    if (size < 1)
        return false;  // no room even for the length byte
    // The size test above must come first, since size - 1 would turn into a huge size_t for 0.
    // With size 10, a text of 12 characters is cut to 9.
    const size_t n = std::min({std::strlen(src), static_cast<size_t>(size - 1), size_t{255}});
    dst[0] = static_cast<unsigned char>(n);
    std::memcpy(dst + 1, src, n);
    return true;
}

bool PB_PToCString(const unsigned char* src, char* dst, int size) {
    if (!src || !dst)
        return false;
    if (size < 1)
        return false;
    const size_t n = std::min(static_cast<size_t>(src[0]), static_cast<size_t>(size - 1));
    std::memcpy(dst, src + 1, n);
    dst[n] = 0;
    return true;
}

char* PB_strcpy(char* dst, const char* src) {
    return dst && src ? std::strcpy(dst, src) : nullptr;
}

char* PB_strcat(char* dst, const char* src) {
    return dst && src ? std::strcat(dst, src) : nullptr;
}

int PB_strcmp(const char* a, const char* b) {
    return a && b ? std::strcmp(a, b) : 0;
}

size_t PB_strlen(const char* text) {
    return text ? std::strlen(text) : 0;
}

namespace {

template <class Map>
bool MapBytes(char* text, Map map) {
    if (!text)
        return false;
    for (; *text; ++text)
        *text = static_cast<char>(map(static_cast<unsigned char>(*text)));
    return true;
}

}  // namespace

bool PB_tolower(char* text) {
    return MapBytes(text, [](int c) { return std::tolower(c); });
}

bool PB_toupper(char* text) {
    return MapBytes(text, [](int c) { return std::toupper(c); });
}

uint32_t PB_Checksum(const char* data, unsigned length) {
    if (!data)
        return 0;
    const unsigned words = length >> 2, rest = length & 3;
    uint32_t sum = 0;
    for (unsigned k = 0; k < words; ++k) {
        const auto* p = reinterpret_cast<const unsigned char*>(data + 4 * k);
        // Assembling the word from bytes gives the same sum on either byte order and needs no
        // alignment.
        sum += uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
        sum += words - 1 - k;
    }
    for (unsigned j = 0; j < rest; ++j) {
        // Trailing bytes are sign-extended, so 0xFF subtracts 1. For "abcde" the word 0x64636261
        // plus 0x65 gives 0x646362C6, both distances being 0.
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(data[4 * words + j])));
        sum += rest - 1 - j;
    }
    return sum;
}
