#pragma once

#include <cstddef>
#include <cstdint>

// The library's small services: time, threads, assertion and message hooks, facts of the system, strings of C
// and of Pascal (a length byte, then at most 255 characters) and a checksum.

/// The time of day in microseconds, wrapping every 2^32 (about 71.6 minutes).
uint32_t PB_Microseconds();
/// PB_Microseconds() / 1000: it wraps with it.
uint32_t PB_Milliseconds();
/// Sixtieths of a second since the system started.
uint32_t PB_Ticks();
void PB_Sleep(unsigned ms);

// The library starts no threads.
unsigned PB_GetCurrentThreadId();
unsigned PB_BeginThread(void (*proc)(void*), unsigned stackSize, void* arg);
unsigned PB_EndThread();

// Hooks that are present and do nothing.
bool PB_AssertionsOn();
void PB_SetAssertionsOn(bool on);
void PB_CallAssert_(const char* text, unsigned line);
void PB_CallNotify_(const char* text, unsigned line, const char* detail);
void PB_OSErrorMsg();
int PB_Message(char* text, int kind);
/// Writes an empty text.
bool GetMessageDescription(unsigned code, char* out, unsigned size);

constexpr int kPB_OSCode = 4;
int PB_GetCurrentOS();
int PB_GetNumProcessors();
const char* PB_GetMainCommandLine();

/// At most min(size - 1, 255) characters; nothing, and false, for a size below 1. size counts the length byte.
bool PB_CToPString(const char* src, unsigned char* dst, int size);
/// At most min(length, size - 1) characters and a terminator; nothing, and false, for a size below 1.
bool PB_PToCString(const unsigned char* src, char* dst, int size);
// The standard operations, null for a null pointer (strcmp: 0, strlen: 0).
char* PB_strcpy(char* dst, const char* src);
char* PB_strcat(char* dst, const char* src);
int PB_strcmp(const char* a, const char* b);
size_t PB_strlen(const char* text);
bool PB_tolower(char* text);
bool PB_toupper(char* text);

/// The wrapping sum of the little-endian words and the signed trailing bytes, each plus its distance from the end.
uint32_t PB_Checksum(const char* data, unsigned length);
