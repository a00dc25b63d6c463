/*
 * Packs and unpacks gzip data in memory through zlib, with the same window setting in both
 * directions. Unpacking grows its output chunk by chunk under the caller's ceiling, while packing
 * sizes its output once beforehand. Both build the result in a local string and hand it over only
 * on success, so the caller's string is unchanged after a failure.
 */
#include "figure/figure_gzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace {

constexpr int kGzipWindow = 15 + 16;  // The largest window, with the gzip wrapper.
constexpr size_t kChunk = size_t(1) << 16;

}  // namespace

bool LooksGzipped(std::string_view bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
           static_cast<unsigned char>(bytes[1]) == 0x8b;
}

bool Gunzip(std::string_view packed, size_t mostBytes, std::string* text) {
    // zlib counts its input in an unsigned int, so the cast below would cut a longer input short.
    if (packed.size() > UINT_MAX)
        return false;
    z_stream stream{};
    if (inflateInit2(&stream, kGzipWindow) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = unsigned(packed.size());
    std::string out;
    int status = Z_OK;
    while (status == Z_OK) {
        if (out.size() >= mostBytes)
            break;
        const size_t before = out.size();
        // The last chunk shrinks to what the ceiling leaves: with 100000 bytes allowed and 65536
        // written, room is 34464.
        const size_t room = std::min(kChunk, mostBytes - before);
        out.resize(before + room);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        stream.avail_out = unsigned(room);
        status = inflate(&stream, Z_NO_FLUSH);
        // inflate may leave part of the chunk unfilled. Trimming it keeps out.size() at the bytes
        // really unpacked, on which the ceiling test and the next write position rest.
        out.resize(before + room - stream.avail_out);
        // Members one after another make one text, as gunzip reads them; other bytes after the end are ignored.
        const std::string_view rest(reinterpret_cast<const char*>(stream.next_in), stream.avail_in);
        if (status == Z_STREAM_END && LooksGzipped(rest) && inflateReset(&stream) == Z_OK)
            status = Z_OK;
        // Without input left, a stream that has not ended is truncated.
        if (status == Z_BUF_ERROR || (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0))
            break;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return false;
    *text = std::move(out);
    return true;
}

bool Gzip(std::string_view text, std::string* packed) {
    if (text.size() > UINT_MAX)
        return false;
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // deflateBound covers the worst case, so a single deflate call with Z_FINISH can end the
    // stream.
    std::string out(deflateBound(&stream, uLong(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = unsigned(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = unsigned(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        return false;
    *packed = std::move(out);
    return true;
}
