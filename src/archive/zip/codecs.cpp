#include "archive/zip/codecs.h"

#include "archive/basic/exception.h"

namespace zip {

namespace {

// Stored data: passed through and counted.
class stored_output : public nio::filter_output {
public:
    using nio::filter_output::filter_output;
};

class stored_input : public nio::filter_input {
public:
    using nio::filter_input::filter_input;
};

}  // namespace

bool can_compress(uint32_t method) {
    return method == method::kStored;
}

std::unique_ptr<nio::filter_output> make_compressor(uint32_t method, nio::output& sink, int, int) {
    switch (method) {
        case method::kStored: return std::make_unique<stored_output>(sink);
        default: throw basic::format_exception("unsupported zip compression method");
    }
}

std::unique_ptr<nio::filter_input> make_decompressor(const item_header& header, nio::input& source, uint64_t) {
    switch (header.method) {
        case method::kStored: return std::make_unique<stored_input>(source);
        default: throw basic::format_exception("unsupported zip compression method");
    }
}

}  // namespace zip
