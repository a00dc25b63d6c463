/*
 * Copies, joins, compares and formats C strings within a size the caller gives. The four string
 * copies share one template, with SIZE_MAX as the count where only the terminator or the size
 * should stop them. Path joining builds on appending, and appending on copying, so cutting short
 * and terminating are decided in one place.
 */
#include "portable/pico/pico_string.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "portable/pico/pico_assert.h"

namespace {

template <class Char>
Char* CopyAtMost(Char* destination, std::size_t size, const Char* source, std::size_t count) {
    // Tested first because size - 1 would wrap around at zero.
    if (size == 0)
        return destination;
    std::size_t length = 0;
    for (; length < count && length < size - 1 && source[length]; ++length)
        destination[length] = source[length];
    destination[length] = 0;
    // With size 4 and source "abcdef", a count of 2 leaves "ab" and gives destination + 2; a count
    // of SIZE_MAX leaves "abc" and gives destination + 4.
    return destination + length + (length < count ? 1 : 0);
}

}  // namespace

char* pico_strcpy(char* destination, std::size_t size, const char* source) {
    return CopyAtMost(destination, size, source, SIZE_MAX);
}

wchar_t* pico_wcscpy(wchar_t* destination, std::size_t size, const wchar_t* source) {
    return CopyAtMost(destination, size, source, SIZE_MAX);
}

char* pico_strncpy(char* destination, std::size_t size, const char* source, std::size_t count) {
    return CopyAtMost(destination, size, source, count);
}

wchar_t* pico_wcsncpy(wchar_t* destination, std::size_t size, const wchar_t* source, std::size_t count) {
    return CopyAtMost(destination, size, source, count);
}

void* pico_memcpy(void* destination, std::size_t size, const void* source, std::size_t count) {
    PICO_ASSERT(count <= size);
    if (count > 0)
        std::memcpy(destination, source, count);
    return static_cast<char*>(destination) + count;
}

char* pico_strcat(char* destination, std::size_t size, const char* source) {
    // An unterminated destination gives length == size, so the copy gets size 0 and writes
    // nothing.
    const std::size_t length = strnlen(destination, size);
    pico_strcpy(destination + length, size - length, source);
    return destination;
}

int pico_stricmp(const char* a, const char* b) {
    return strcasecmp(a, b);
}

char* pico_ensure_ending_path_sep(char* path, std::size_t size) {
    // An empty path stays empty, so that joining it with a name does not yield a path from the
    // root.
    if (path && *path && path[std::strlen(path) - 1] != '/')
        pico_strcat(path, size, "/");
    return path;
}

char* pico_strpath(char* destination, std::size_t size, const char* folder, const char* name) {
    if (folder != destination)
        pico_strcpy(destination, size, folder);
    return pico_strcat(pico_ensure_ending_path_sep(destination, size), size, name);
}

int pico_sprintf(char* buffer, std::size_t size, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int length = pico_vsprintf(buffer, size, format, arguments);
    va_end(arguments);
    return length;
}

int pico_vsprintf(char* buffer, std::size_t size, const char* format, va_list arguments) {
    if (size == 0)
        return 0;
    const int length = std::vsnprintf(buffer, size, format, arguments);
    // vsnprintf gives the length the whole text needs without its terminator, so a length equal to
    // size already does not fit.
    if (length >= 0 && std::size_t(length) < size)
        return length;
    buffer[0] = 0;
    return 0;
}
