/*
 * Reads and writes fixed-size fields, NUL-terminated strings and lines, converting to and from
 * UTF-8 where an encoding is given. Reading collects the raw bytes first and decodes them as a
 * whole. Writing encodes first, then cuts and pads, so sizes count encoded bytes and a cut can
 * fall inside a character.
 */
#include "archive/nio/strings.h"

#include <algorithm>
#include <cassert>

#include "archive/basic/exception.h"
#include "archive/nio/stream_helpers.h"
#include "archive/nio/utf8.h"

namespace nio {

namespace {

constexpr int kNoByte = -1;

bool IsLineEnd(int c) {
    return c == '\r' || c == '\n';
}

// The bytes `write` puts out for a UTF-8 text, before cutting and padding.
std::string Encoded(const std::string& text, int encoding) {
    if (encoding == kUtf8Encoding)
        return text;
    return encode(from_utf8(text, true), encoding);
}

}  // namespace

std::string read_string(input& in, size_t size, size_t read_size, bool stop_at_nul) {
    if (read_size == 0)
        read_size = size;
    assert(size <= read_size);
    if (read_size == 0)
        return {};
    std::string bytes(read_size, '\0');
    if (in.read_fully(bytes.data(), read_size) < read_size)
        throw basic::exception("input stream is too short to complete a string");
    bytes.resize(size);
    // Without a NUL, find gives npos, the largest size_t, and min keeps the full length.
    if (stop_at_nul)
        bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    return bytes;
}

std::string read(input& in, int encoding, size_t size, size_t read_size, bool stop_at_nul) {
    std::string bytes = read_string(in, size, read_size, stop_at_nul);
    return encoding == kUtf8Encoding ? bytes : to_utf8(decode(bytes, encoding));
}

std::string read_c(input& in, int encoding) {
    std::string bytes;
    for (int c = in.read_char(); c != kNoByte && c != 0; c = in.read_char())
        bytes += static_cast<char>(c);
    return to_utf8(decode(bytes, encoding));
}

bool read_line(input& in, basic::buffer<char>& line, bool skip_rest) {
    size_t const room = line.size();
    size_t stored = 0;
    bool any = false;
    int c = in.read_char();
    // This loop also takes the LF of a CR LF pair whose CR ended the line before.
    while (IsLineEnd(c)) {  // empty lines
        any = true;
        c = in.read_char();
    }
    for (; c != kNoByte && !IsLineEnd(c); c = in.read_char()) {
        any = true;
        if (stored < room) {
            line[stored++] = static_cast<char>(c);
        } else if (!skip_rest) {
            char const back = static_cast<char>(c);
            in.unread(&back, 1);
            break;
        }
    }
    // The size shrinks to the stored line, so a caller that reuses the buffer has to restore it,
    // or this length limits the next line.
    line.resize(stored);
    // The second half covers a buffer of size 0, which can store nothing of a line that is there.
    // Input with nothing but line ends gives false.
    return stored > 0 || (any && c != kNoByte);
}

void write_string(output& out, const std::string& text, size_t min_size, size_t max_size) {
    size_t const n = max_size != 0 ? std::min(text.size(), max_size) : text.size();
    if (n)
        out.write(text.data(), n);
    if (n < min_size)
        fill(out, min_size - n, '\0');
}

void write(output& out, const std::string& text, int encoding, size_t min_size, size_t max_size) {
    write_string(out, Encoded(text, encoding), min_size, max_size);
}

void write_c(output& out, const std::string& text, int encoding) {
    // UTF-8 text is decoded and encoded again here, so malformed sequences come out as U+FFFD,
    // whereas `write` passes UTF-8 bytes on unchanged.
    std::string const bytes = encode(from_utf8(text, true), encoding);
    if (!bytes.empty())
        out.write(bytes.data(), bytes.size());
    out.write_char('\0');
}

size_t written_size(const std::string& text, int encoding, size_t min_size, size_t max_size) {
    size_t n = Encoded(text, encoding).size();
    if (max_size != 0)
        n = std::min(n, max_size);
    // Cut, then pad, as in write_string: 5 bytes with a maximum of 3 and a minimum of 8 give 3
    // bytes and 5 NULs, so 8.
    return std::max(n, min_size);
}

}  // namespace nio
