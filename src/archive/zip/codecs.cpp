/*
 * Turns a zip method number into the stage that codes its data, in three forms: a compressor that
 * is written to, a compressing run that pulls from a source, and a decompressor that is read from.
 * Deflate and Deflate64 share one implementation and are told apart by the window extent alone,
 * which the writing and reading sides take from the same constants. The reading side accepts more
 * methods: shrunk, reduced, imploded and DCL imploded data can be decoded but not written.
 */
#include "archive/zip/codecs.h"

#include "archive/basic/exception.h"
#include "archive/codec/bzip2_output.h"
#include "archive/codec/deflate_compressor.h"
#include "archive/codec/legacy_decoders.h"
#include "archive/stage/bzip2_stage.h"
#include "archive/stage/deflate_stage.h"
#include "archive/stage/ppmd_stage.h"

namespace zip {

namespace {

constexpr int kDeflateExtent = 15;    // a window of 2^15 bytes
constexpr int kDeflate64Extent = 16;  // a window of 2^16 bytes

// Stored data: passed through and counted.
class stored_output : public nio::filter_output {
public:
    using nio::filter_output::filter_output;
};

class stored_input : public nio::filter_input {
public:
    using nio::filter_input::filter_input;
};

constexpr int kPpmdRestoreMethod = 0;  // the zip writer restarts a full model

// A decoding stage for a transform made over the source and the stage's pipe, with `arguments` after them.
template <class T, class... Arguments>
std::unique_ptr<nio::filter_input> DecodingStage(nio::input& source, uint64_t known_size, Arguments... arguments) {
    // The stage has to exist before the transform, because the transform writes into the pipe that
    // target() gives out. The stage then takes ownership of the transform.
    auto stage = std::make_unique<nio::transform_input<T>>(source, known_size);
    stage->set_transform(std::make_unique<T>(source, stage->target(), arguments...));
    return stage;
}

struct MethodName {
    uint32_t method;
    const char* name;
};

// Methods that other packers write and this reader does not know, so that the user learns what the item needs.
constexpr MethodName kForeignMethods[] = {{14, "LZMA"}, {18, "IBM TERSE"}, {19, "IBM LZ77"}, {93, "Zstandard"},
                                          {94, "MP3"},  {95, "XZ"},        {96, "JPEG"},     {97, "WavPack"}};

// Names the method when the table has it: 93 gives "unsupported zip compression method 93
// (Zstandard)", while a number outside the table stands alone. The item's name follows in both
// cases.
std::string UnsupportedMethod(const item_header& header) {
    std::string text = "unsupported zip compression method " + std::to_string(header.method);
    for (const MethodName& known : kForeignMethods)
        if (known.method == header.method)
            text += std::string(" (") + known.name + ")";
    return text + " of zip item \"" + header.name + "\"";
}

}  // namespace

// Has to list the same methods as the cases of make_compressor, which throws for the rest, so a
// method added to one must be added to the other.
bool can_compress(uint32_t method) {
    return method == method::kStored || method == method::kDeflated || method == method::kDeflate64 ||
           method == method::kBzip2 || method == method::kPpmd;
}

std::unique_ptr<nio::filter_output> make_compressor(uint32_t method, nio::output& sink, int level, int param) {
    switch (method) {
        case method::kStored: return std::make_unique<stored_output>(sink);
        case method::kDeflated: return std::make_unique<deflate::output>(sink, kDeflateExtent, level, true);
        case method::kDeflate64: return std::make_unique<deflate::output>(sink, kDeflate64Extent, level, true);
        case method::kBzip2: return std::make_unique<bzip2::output>(sink, level);
        case method::kPpmd: return std::make_unique<ppmdi::output>(sink, param, level, kPpmdRestoreMethod);
        default: throw basic::format_exception("unsupported zip compression method");
    }
}

// Has to agree with the cases of make_compressing_run: output::pump relies on a true answer here
// and uses the run without testing it for null.
bool compresses_by_run(uint32_t method) {
    return method == method::kDeflated || method == method::kDeflate64 || method == method::kPpmd;
}

std::unique_ptr<nio::transform> make_compressing_run(uint32_t method, nio::input& source, nio::output& sink, int level,
                                                     int param, uint64_t expected_size) {
    switch (method) {
        case method::kDeflated:
        case method::kDeflate64: {
            int const extent = method == method::kDeflated ? kDeflateExtent : kDeflate64Extent;
            auto compressor = std::make_unique<deflate::compressor>(source, sink, extent, level, true);
            compressor->parse_in_parallel_from(expected_size);
            return compressor;
        }
        case method::kPpmd: return std::make_unique<ppmdi::compressor>(source, sink, param, level, kPpmdRestoreMethod);
        default: return nullptr;
    }
}

std::unique_ptr<nio::filter_input> make_decompressor(const item_header& header, nio::input& source, uint64_t length,
                                                     bool size_known) {
    uint64_t size = header.uncompressed_size;
    // The stage gets either a sure size or the mark for an unknown one. The shrink, reduce and
    // implode decoders below are also given the header's size as it stands, sure or not.
    uint64_t known = size_known ? size : nio::transform_input<deflate::decompressor>::kUnknownSize;
    switch (header.method) {
        case method::kShrunk: return DecodingStage<pk::shrink_decoder>(source, known, length, size);
        case method::kReduced1:
        case method::kReduced1 + 1:
        case method::kReduced1 + 2:
        // The four reduced methods are numbered 2 to 5, and the decoder takes the factor 1 to 4,
        // so method 3 passes 2.
        case method::kReduced4: return DecodingStage<pk::reduce_decoder>(source, known, int(header.method) - 1, size);
        // Imploded data does not tell its own tree count or window size; two flags of the item's
        // header carry them.
        case method::kImploded:
            return DecodingStage<pk::implode_decoder>(source, known, size, bool(header.flags & flag::kImplode3Trees),
                                                      bool(header.flags & flag::kImplode8K));
        case method::kDclImploded: return DecodingStage<pk::dcl_decoder>(source, known);
        case method::kPpmd: return std::make_unique<ppmdi::input>(source, known);
        // Stored data has no end mark of its own, so the source must already end where the item
        // does; the known size is not passed on.
        case method::kStored: return std::make_unique<stored_input>(source);
        case method::kDeflated: return std::make_unique<deflate::input>(source, kDeflateExtent, known);
        case method::kDeflate64: return std::make_unique<deflate::input>(source, kDeflate64Extent, known);
        case method::kBzip2: return std::make_unique<bzip2::input>(source, known);
        default: throw basic::item_format_exception(UnsupportedMethod(header));
    }
}

}  // namespace zip
