#pragma once

// The body of the targets for the archive toolkit's decoders: each runs over the input on the calling thread.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "archive/basic/exception.h"
#include "archive/nio/output.h"
#include "fuzz/support/fuzz_input.h"
#include "tests/archive/support/memory_channels.h"

/// Counts what a decoder writes and stops it past a bound, so that a stream that never ends is a finding (a
/// timeout) only when it keeps the decoder busy without writing.
class BoundedSink : public nio::output {
public:
    static constexpr uint64_t kLimit = uint64_t(1) << 28;
    struct Full {};
    void write(const char*, size_t n) override {
        fAccepted += n;
        if (fAccepted > kLimit)
            throw Full{};
    }
};

/// Decodes the input with `Decoder(source, sink, args...)`; the toolkit's own failures are the expected outcome of
/// bad input.
template <class Decoder, class... Args>
int DecodeArchiveStream(const uint8_t* data, size_t size, Args... args) {
    archive_test::string_input source(InputText(data, size));
    BoundedSink sink;
    try {
        Decoder(source, sink, args...).run();
    } catch (const basic::exception&) {
    } catch (const BoundedSink::Full&) {
    }
    return 0;
}
