/*
 * Compresses and expands PPMd streams by driving a context model and a range coder in step, behind
 * a two-byte header that carries the model's settings. For each symbol both sides try the top
 * context and, after an escape, move along the suffixes until one context codes the symbol.
 * Escaping past the last suffix marks the end of the data. Both loops must make matching model
 * calls in the same order, or their models drift apart and the rest of the stream decodes wrongly.
 */
#include "archive/codec/ppmd_codec.h"

#include <algorithm>

#include "archive/basic/exception.h"
#include "archive/codec/range_coder.h"

namespace ppmdi {

namespace {

constexpr size_t kBufferSize = 4096;
// The encoder's last four bytes are all a decoder may read past what it decodes; more means the stream was cut.
constexpr int kMaxReadPastEnd = 4;

class byte_source {
public:
    // A strict source is compressed data, whose end comes only after the stream's own.
    byte_source(nio::input& in, bool strict) : fIn(&in), fStrict(strict) {}
    // Returns -1 at the end of the input, which the compressor passes to the model as its symbol.
    int get() {
        if (fNext == fEnd) {
            fEnd = fIn->read(fBuffer, kBufferSize);
            fNext = 0;
            if (fEnd == 0) {
                // Counts reads past the end, not bytes: the first four return -1 and the fifth
                // throws.
                if (fStrict && ++fPastEnd > kMaxReadPastEnd)
                    throw basic::algorithm_exception("PPMd stream is truncated");
                return -1;
            }
        }
        // The cast keeps byte 255 apart from the -1 that marks the end.
        return static_cast<unsigned char>(fBuffer[fNext++]);
    }
    // Gives the bytes read ahead back to the source.
    void end() {
        if (fNext != fEnd)
            fIn->unread(fBuffer + fNext, fEnd - fNext);
        fNext = fEnd = 0;
    }

private:
    nio::input* fIn;
    bool fStrict;
    char fBuffer[kBufferSize];
    size_t fNext = 0, fEnd = 0;
    int fPastEnd = 0;
};

class byte_sink {
public:
    explicit byte_sink(nio::output& out) : fOut(&out) {}
    // Writes to the output only when the buffer is full, so the owner must call flush after the
    // last byte.
    void put(uint8_t byte) {
        if (fUsed == kBufferSize)
            flush();
        fBuffer[fUsed++] = static_cast<char>(byte);
    }
    void flush() {
        if (fUsed != 0)
            fOut->write(fBuffer, fUsed);
        fUsed = 0;
    }

private:
    nio::output* fOut;
    char fBuffer[kBufferSize];
    size_t fUsed = 0;
};

// The result lies between 1 and 256, so that less one it fits the 8 bits it has in the header.
int clamp_memory(int memory) {
    if (memory == -1)
        return 50;
    if (memory <= 0)
        return 1;
    return std::min(memory, 256);
}

// The limits of 2 and 16 let the order less one fit 4 bits and never be 0, which the decompressor
// rejects.
int clamp_order(int order) {
    return order == -1 ? 8 : std::clamp(order, 2, 16);
}

}  // namespace

compressor::compressor(nio::input& source, nio::output& sink, int memory, int order, int restore_method)
    : nio::transform(source, sink),
      fMemory(clamp_memory(memory)),
      fOrder(clamp_order(order)),
      fRestoreMethod(std::clamp(restore_method, 0, 2)),
      fModel(std::make_unique<model>()) {}

compressor::~compressor() = default;

void compressor::_run() {
    auto in = std::make_unique<byte_source>(*fSource, false);
    auto out = std::make_unique<byte_sink>(*fSink);
    // Order 8, memory 50 and restore method 0 give 7 + 49 * 16 = 791, or 0x0317, sent low byte
    // first as 0x17, 0x03.
    unsigned const header = static_cast<unsigned>((fOrder - 1) | (fMemory - 1) << 4 | fRestoreMethod << 12);
    out->put(static_cast<uint8_t>(header));
    out->put(static_cast<uint8_t>(header >> 8));
    model& m = *fModel;
    m.memory().StartSubAllocator(static_cast<uint32_t>(fMemory));
    range::encoder<byte_sink> coder(*out);
    coder.begin();
    m.start(fOrder, fRestoreMethod);
    for (;;) {
        int const symbol = in->get();
        uint32_t q = m.top_context();
        sub_range r;
        bool found;
        if (m.binary(q)) {
            found = m.encode_binary(q, symbol, r);
            // A binary context codes against a fixed total of 2 to the power of 14, so no scale is
            // passed.
            coder.shift_encode(r.low_count, r.high_count, 14);
        } else {
            found = m.encode_first(q, symbol, r);
            coder.encode(r.low_count, r.high_count, r.scale);
        }
        while (!found) {
            // A context whose symbols were all ruled out by earlier escapes can code nothing new,
            // so it is passed over without output. The decompressor skips the same ones.
            do {
                m.fall();
                q = m.suffix(q);
                if (q == 0) {
                    // The coder must end before the flush, because its last bytes also go through
                    // the sink.
                    coder.end();
                    out->flush();
                    in->end();
                    m.memory().StopSubAllocator();
                    return;
                }
            } while (m.all_masked(q));
            found = m.encode_masked(q, symbol, r);
            coder.encode(r.low_count, r.high_count, r.scale);
        }
        // Here q is the context that coded the symbol, which may be a suffix of the one tried
        // first.
        m.finish_symbol(q);
    }
}

decompressor::decompressor(nio::input& source, nio::output& sink)
    : nio::transform(source, sink), fModel(std::make_unique<model>()) {}

decompressor::~decompressor() = default;

void decompressor::_run() {
    auto in = std::make_unique<byte_source>(*fSource, true);
    auto out = std::make_unique<byte_sink>(*fSink);
    int const low = in->get(), high = in->get();
    unsigned const header = static_cast<unsigned>(low) | static_cast<unsigned>(high) << 8;
    int const order = static_cast<int>(header & 0xF) + 1;
    if (order < 2)
        throw basic::algorithm_exception("PPMd model order must be at least 2");
    model& m = *fModel;
    m.memory().StartSubAllocator(((header >> 4) & 0xFF) + 1);
    range::decoder<byte_source> coder(*in);
    coder.begin();
    m.start(order, static_cast<int>(header >> 12));
    // The model asks for a position within a scale and fills r with the range it finds there;
    // coder.update then removes that range.
    auto decode = [&](uint32_t scale) { return coder.decode(scale); };
    auto decode_binary = [&](int shift) { return coder.decode_shift(shift); };
    for (;;) {
        uint32_t q = m.top_context();
        sub_range r;
        int symbol = m.binary(q) ? m.decode_binary(q, decode_binary, r) : m.decode_first(q, decode, r);
        // An escape takes up a range too, so the update is needed even when the symbol is
        // negative.
        coder.update(r.low_count, r.high_count);
        while (symbol < 0) {
            do {
                m.fall();
                q = m.suffix(q);
                if (q == 0) {
                    out->flush();
                    // Returns what was read ahead, so the source stands after the bytes that were
                    // used.
                    in->end();
                    m.memory().StopSubAllocator();
                    return;
                }
            } while (m.all_masked(q));
            symbol = m.decode_masked(q, decode, r);
            coder.update(r.low_count, r.high_count);
        }
        out->put(static_cast<uint8_t>(symbol));
        m.finish_symbol(q);
    }
}

}  // namespace ppmdi
