#pragma once

#include <memory>

#include "archive/generic/reader.h"

namespace generic {

/// The handle a consumer holds on a format's reader: it owns the reader and reaches it through `->`.
template <class Reader>
class reader_handle {
public:
    reader_handle(nio::input& in, bool sequential, bool option)
        : fReader(std::make_unique<Reader>(in, sequential, option)) {}
    generic::reader* operator->() { return fReader.get(); }

private:
    std::unique_ptr<Reader> fReader;
};

/// The handle on a format's random-access decoder.
template <class Decoder>
class decoder_handle {
public:
    explicit decoder_handle(nio::input& in) : fDecoder(std::make_unique<Decoder>(in)) {}
    generic::decoder* operator->() { return fDecoder.get(); }

private:
    std::unique_ptr<Decoder> fDecoder;
};

}  // namespace generic
