#pragma once

#include <cstdarg>
#include <cstddef>

// Bounded string functions. A size counts characters, the terminator included. A copy that does not fit is cut short
// and terminated; nothing is ever written beyond the destination.

/// Returns the address just past the copied terminator.
char* pico_strcpy(char* destination, std::size_t size, const char* source);
wchar_t* pico_wcscpy(wchar_t* destination, std::size_t size, const wchar_t* source);

/// Copies at most `count` characters and terminates. Returns the address of that terminator or, when the source ended
/// before `count` characters, the address just past it.
char* pico_strncpy(char* destination, std::size_t size, const char* source, std::size_t count);
wchar_t* pico_wcsncpy(wchar_t* destination, std::size_t size, const wchar_t* source, std::size_t count);

/// Returns the address past the last byte written. `count` may not exceed `size`.
void* pico_memcpy(void* destination, std::size_t size, const void* source, std::size_t count);

char* pico_strcat(char* destination, std::size_t size, const char* source);
int pico_stricmp(const char* a, const char* b);

/// Appends "/" to a path that is not empty and does not end in one. A null path gives null.
char* pico_ensure_ending_path_sep(char* path, std::size_t size);

/// Joins a folder and a name. The folder may be the destination itself.
char* pico_strpath(char* destination, std::size_t size, const char* folder, const char* name);

/// Returns the length. A result that does not fit comes back empty, not cut short.
[[gnu::format(printf, 3, 4)]] int pico_sprintf(char* buffer, std::size_t size, const char* format, ...);
int pico_vsprintf(char* buffer, std::size_t size, const char* format, va_list arguments);
