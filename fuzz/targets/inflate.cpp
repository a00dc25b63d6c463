// A deflate stream of a zip member through our own decompressor. Where zlib inflates the stream whole, ours must
// give the very same bytes.

#include <cstdlib>
#include <string>

#include "archive/codec/deflate_decompressor.h"
#include "fuzz/targets/archive_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view const stream = InputText(data, size);
    std::string theirs;
    if (!archive_test::zlib_inflate(stream, theirs) || theirs.size() > BoundedSink::kLimit)
        return DecodeArchiveStream<deflate::decompressor>(data, size, 15);
    archive_test::string_input source(stream);
    archive_test::string_output ours;
    try {
        deflate::decompressor(source, ours, 15).run();
    } catch (const basic::exception&) {
        abort();  // zlib inflates what we refuse
    }
    if (ours.data != theirs)
        abort();
    return 0;
}
