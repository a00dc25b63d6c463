/*
 * Moves runs of bytes between channels, in pieces or one at a time. Filling and skipping are
 * copies with an endless source or a sink that drops its bytes, while advance tries a seek before
 * it falls back to skip. Running out of input is no error: the returned count is then smaller.
 */
#include "archive/nio/stream_helpers.h"

#include <algorithm>
#include <cassert>
#include <vector>

#include "archive/nio/infinite.h"

namespace nio {

uint64_t copy(input& in, output& out, int64_t count, size_t chunk) {
    assert(chunk >= 1);
    if (count == 0)
        return 0;
    size_t const piece = count < 0 ? chunk : size_t(std::min<uint64_t>(chunk, uint64_t(count)));
    std::vector<char> buffer(piece);
    uint64_t copied = 0;
    while (count < 0 || copied < uint64_t(count)) {
        // The last piece is cut to what is left: 150000 bytes with a chunk of 65536 go as 65536,
        // 65536 and 18928.
        size_t const wanted = count < 0 ? piece : size_t(std::min<uint64_t>(piece, uint64_t(count) - copied));
        size_t const got = in.read_fully(buffer.data(), wanted);  // fewer only at the end
        if (got)
            out.write(buffer.data(), got);
        copied += got;
        if (got < wanted)
            break;
    }
    return copied;
}

uint64_t copy_chars(input& in, output& out, int64_t count) {
    uint64_t copied = 0;
    for (; count < 0 || copied < uint64_t(count); ++copied) {
        int const c = in.read_char();
        if (c < 0)
            break;
        out.write_char(static_cast<char>(c));
    }
    return copied;
}

void fill(output& out, uint64_t count, char byte, size_t chunk) {
    infinite_input bytes(byte);
    // The count must fit in int64_t, since copy takes a negative count as no limit.
    copy(bytes, out, int64_t(count), chunk);
}

void fill_chars(output& out, uint64_t count, char byte) {
    for (uint64_t i = 0; i < count; ++i)
        out.write_char(byte);
}

uint64_t advance(input& in, uint64_t count) {
    int64_t const here = in.tell();
    // An accepted seek counts as the whole distance; an input without a position is read instead.
    if (here >= 0 && in.seek(uint64_t(here) + count))
        return count;
    return skip(in, count);
}

uint64_t skip(input& in, uint64_t count, size_t chunk) {
    infinite_output sink;
    return copy(in, sink, int64_t(count), chunk);
}

uint64_t skip_chars(input& in, uint64_t count) {
    uint64_t skipped = 0;
    while (skipped < count && in.read_char() >= 0)
        ++skipped;
    return skipped;
}

}  // namespace nio
