#pragma once

#include <cstddef>
#include <cstdint>

/// A piece of a URL text: a pointer into it and a length; both empty when the piece is absent.
struct pico_uri_part {
    const char* text;
    std::size_t length;
};

/// The pieces of a URL, found without copying it. The query runs to the end of the text, fragment included.
struct pico_uri_parts {
    pico_uri_part scheme;
    pico_uri_part host;
    std::uint16_t port;
    pico_uri_part user;
    pico_uri_part password;
    pico_uri_part path;
    pico_uri_part query;
};

void pico_uri_parse(pico_uri_parts* parts, const char* url);

/// Percent-decodes into the buffer, always terminated, and gives the decoded length of the whole input, so that a
/// caller can size a buffer. A null input empties the buffer and gives 0.
std::size_t pico_uri_decode(char* output, std::size_t size, const char* input, std::size_t length);

/// The first ":" within the first `length` bytes, or null.
const char* pico_strchr_count(const char* text, std::size_t length);
