/*
 * Feeds written bytes to libbz2 and passes its output to the sink each time the 64 KiB buffer
 * fills. The first write starts the compressor, or end() does if nothing was written; end() then
 * drains it, after which write() throws. The bz_stream's output pointer and free space are shared
 * by these steps, and _deliver() resets both.
 */
#include "archive/codec/bzip2_output.h"

#include <bzlib.h>

#include "archive/basic/exception.h"

namespace bzip2 {

namespace {

constexpr unsigned kBufferSize = 65536;

int clamp_level(int level) {
    if (level == -1)
        return 5;
    if (level <= 0)
        return 1;
    return level > 9 ? 9 : level;
}

// libbz2 reports errors as negative codes; positive ones such as BZ_RUN_OK are normal progress.
void check(int result) {
    if (result < 0)
        throw basic::algorithm_exception("bzip2 output error");
}

}  // namespace

struct output::stream {
    bz_stream z{};
};

output::output(nio::output& sink, int level)
    : nio::filter_output(sink),
      fLevel(clamp_level(level)),
      fStream(std::make_unique<stream>()),
      fBuffer(std::make_unique<char[]>(kBufferSize)) {}

output::~output() {
    if (fStarted && !fFinished)
        BZ2_bzCompressEnd(&fStream->z);
}

void output::begin() {
    if (fStarted)
        return;
    fStream->z = bz_stream{};
    fStream->z.next_out = fBuffer.get();
    fStream->z.avail_out = kBufferSize;
    check(BZ2_bzCompressInit(&fStream->z, fLevel, 0, 0));
    // Set only after a successful init, so the destructor never ends a compressor that was not set
    // up.
    fStarted = true;
}

void output::_deliver() {
    size_t const held = kBufferSize - fStream->z.avail_out;
    if (held != 0)
        fSink->write(fBuffer.get(), held);
    fStream->z.next_out = fBuffer.get();
    fStream->z.avail_out = kBufferSize;
}

void output::write(const char* bytes, size_t n) {
    if (fFinished)
        throw basic::algorithm_exception("bzip2 output output already finalized");
    if (!fStarted)
        begin();
    bz_stream& z = fStream->z;
    z.next_in = const_cast<char*>(bytes);
    fAccepted += n;
    while (n != 0) {
        // avail_in is an unsigned int, so a large n goes in pieces: 3 GiB makes three of 2^30
        // bytes. libbz2 advances next_in itself.
        unsigned const piece = n > (1u << 30) ? 1u << 30 : static_cast<unsigned>(n);
        z.avail_in = piece;
        while (z.avail_in != 0) {
            check(BZ2_bzCompress(&z, BZ_RUN));
            if (z.avail_out == 0)
                _deliver();
        }
        n -= piece;
    }
}

void output::flush() {
    if (!fStarted || fFinished)
        return;
    bz_stream& z = fStream->z;
    while (z.avail_out != kBufferSize) {
        _deliver();
        check(BZ2_bzCompress(&z, BZ_FLUSH));
    }
}

void output::end() {
    if (fFinished)
        return;
    if (!fStarted)
        begin();
    bz_stream& z = fStream->z;
    for (;;) {
        // BZ_FINISH_OK means output is still waiting, so the call repeats with an emptied buffer
        // until BZ_STREAM_END.
        int const result = BZ2_bzCompress(&z, BZ_FINISH);
        check(result);
        bool const produced = z.avail_out != kBufferSize;
        _deliver();
        if (result == BZ_STREAM_END || !produced)
            break;
    }
    BZ2_bzCompressEnd(&z);
    fFinished = true;
}

}  // namespace bzip2
