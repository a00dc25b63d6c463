#include "portable/pico/pico_uri.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr unsigned kLargestPort = 65535;

const char* Find(const char* begin, const char* end, char c) {
    return std::find(begin, end, c);
}

// The last `c` in the range, or its end.
const char* FindLast(const char* begin, const char* end, char c) {
    for (const char* p = end; p != begin;)
        if (*--p == c)
            return p;
    return end;
}

pico_uri_part Part(const char* begin, const char* end) {
    return {begin, std::size_t(end - begin)};
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// Splits off the query: after a "?", or from a "#" on (the "#" included). Gives the end of what precedes it.
const char* SplitQuery(pico_uri_parts* parts, const char* begin, const char* end) {
    if (const char* q = Find(begin, end, '?'); q != end) {
        parts->query = Part(q + 1, end);
        return q;
    }
    if (const char* f = Find(begin, end, '#'); f != end) {
        parts->query = Part(f, end);
        return f;
    }
    return end;
}

void SplitAuthority(pico_uri_parts* parts, const char* begin, const char* end) {
    // The authority ends at the first "/", "?" or "#": an "@" or ":" after it belongs to the path or query.
    const char* authorityEnd = begin;
    while (authorityEnd != end && !std::strchr("/?#", *authorityEnd))
        ++authorityEnd;
    // The last "@" ends the user information, which may hold one of its own, as in "name@domain:password@host".
    if (const char* at = FindLast(begin, authorityEnd, '@'); at != authorityEnd) {
        const char* colon = Find(begin, at, ':');
        parts->user = Part(begin, colon);
        if (colon != at)
            parts->password = Part(colon + 1, at);
        begin = at + 1;
    }
    parts->host = Part(begin, authorityEnd);
    if (authorityEnd != end && *authorityEnd == '/')
        parts->path = Part(authorityEnd, SplitQuery(parts, authorityEnd, end));
    else
        SplitQuery(parts, authorityEnd, end);
    // An IPv6 host keeps its brackets, and its colons are not the port's.
    const char* hostEnd = begin;
    if (*begin == '[')
        hostEnd = std::min(Find(begin, authorityEnd, ']'), authorityEnd);
    if (const char* colon = pico_strchr_count(hostEnd, std::size_t(authorityEnd - hostEnd))) {
        unsigned port = 0;
        const char* p = colon + 1;
        for (; p < authorityEnd && *p >= '0' && *p <= '9' && port <= kLargestPort; ++p)
            port = port * 10 + unsigned(*p - '0');
        parts->host.length = std::size_t(colon - begin);
        // A port that no connection can have names no server: better none than the one its low bits give, or its
        // leading digits.
        const bool unusable = port > kLargestPort || p != authorityEnd;
        if (unusable)
            parts->host = {};
        parts->port = unusable ? 0 : std::uint16_t(port);
    }
}

}  // namespace

void pico_uri_parse(pico_uri_parts* parts, const char* url) {
    *parts = {};
    const char* begin = url;
    const char* end = url + std::strlen(url);
    if (const char* colon = Find(begin, end, ':'); colon != end) {
        parts->scheme = Part(begin, colon);
        begin = colon + 1;
    }
    if (const char* slashes = std::strstr(begin, "//")) {
        SplitAuthority(parts, slashes + 2, end);
    } else {
        parts->path = Part(begin, SplitQuery(parts, begin, end));
    }
}

std::size_t pico_uri_decode(char* output, std::size_t size, const char* input, std::size_t length) {
    if (size)
        output[0] = 0;
    if (!input)
        return 0;
    std::size_t written = 0, decoded = 0;
    for (std::size_t i = 0; i < length && input[i]; ++decoded) {
        char c = input[i++];
        if (c == '%') {
            // A "%" without two characters after it is dropped with the one that follows.
            if (i + 1 >= length || !input[i] || !input[i + 1])
                break;
            c = char(HexDigit(input[i]) * 16 + HexDigit(input[i + 1]));
            i += 2;
        }
        if (written + 1 < size)
            output[written++] = c;
    }
    if (size)
        output[written] = 0;
    return decoded;
}

const char* pico_strchr_count(const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length && text[i]; ++i)
        if (text[i] == ':')
            return text + i;
    return nullptr;
}
