/*
 * Makes repeatable sample bytes and wraps zlib, so that codecs can be checked against a second
 * implementation. The generators start from the caller's seed on every call and share no state,
 * and mixed_data draws on noise for its incompressible stretches. What zlib_deflate returns is a
 * raw stream of the kind that zlib_inflate reads.
 */
#include "tests/archive/support/memory_channels.h"

#include <zlib.h>

#include <random>
#include <stdexcept>

namespace archive_test {

std::string noise(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (auto& c : out)
        c = static_cast<char>(random());
    return out;
}

std::string mixed_data(size_t size, uint32_t seed) {
    static char const* const kWords[] = {"panel ", "camera ", "page ", "story ", "layer ", "the ", "of ",
                                         "moves ", "frame\n", "key ",  "bone ",  "draws ", "and ", "a "};
    std::mt19937 random(seed);
    std::string out;
    out.reserve(size + 64);
    while (out.size() < size) {
        // Six of the eight cases give words, one gives noise and one a run of a single byte; a
        // piece of length 0 just leads to another round.
        switch (random() % 8) {
            case 0: out.append(noise(random() % 300, static_cast<uint32_t>(random()))); break;
            case 1: out.append(random() % 400, static_cast<char>(random())); break;
            default:
                for (int i = 0; i < 40; ++i)
                    out.append(kWords[random() % std::size(kWords)]);
        }
    }
    // The last piece may overshoot, so the surplus is cut off here.
    out.resize(size);
    return out;
}

std::string zlib_deflate(std::string_view data, int level) {
    z_stream z{};
    // Negative window bits ask for a raw stream with a 32 KB window, without zlib's header and
    // checksum, as zip stores it.
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound allows for the worst case after this setup, which is why one call with Z_FINISH
    // is enough.
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

bool zlib_inflate(std::string_view stream, std::string& out) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    z.avail_in = static_cast<uInt>(stream.size());
    out.clear();
    char buffer[65536];
    int result;
    do {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        // Appended before the result is looked at, so `out` also gets the final piece, and
        // whatever was decoded before an error.
        out.append(buffer, sizeof buffer - z.avail_out);
    } while (result == Z_OK);
    inflateEnd(&z);
    // A truncated stream ends the loop with Z_BUF_ERROR and gives false. Bytes after the stream's
    // end are ignored.
    return result == Z_STREAM_END;
}

uint32_t zlib_crc32(uint32_t crc, char const* data, size_t length) {
    return static_cast<uint32_t>(crc32(crc, reinterpret_cast<Bytef const*>(data), static_cast<uInt>(length)));
}

}  // namespace archive_test
