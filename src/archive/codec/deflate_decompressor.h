#pragma once

#include <memory>

#include "archive/codec/bit_input.h"
#include "archive/codec/huffman_decoder.h"
#include "archive/codec/lz_output_window.h"
#include "archive/nio/transform.h"

namespace deflate {

// Expands a deflate stream (extent 15), a Deflate64 stream (extent 16) or the toolkit's own extended stream,
// which carries its extent in its first byte (extent 0 given). After the stream the source continues with the
// first byte the final block did not use.
class decompressor : public nio::transform {
public:
    decompressor(nio::input& source, nio::output& sink, int extent);
    ~decompressor() override;

protected:
    void _run() override;

private:
    using bits_type = nio::bit_input<true, true, false>;
    using literal_decoder = huffman::decoder<288, 15, 10>;
    using distance_decoder = huffman::decoder<50, 15, 8>;
    using secondary_decoder = huffman::decoder<19, 7, 7>;

    bool _begin_block();
    void _read_dynamic_tables();
    void _inflate_stored();
    void _inflate_data();
    void _check_padding() const;

    int fExtent;
    bool fDeflate64;
    bool fZip;
    uint64_t fMaxMatch;
    bits_type fBits;
    std::unique_ptr<literal_decoder> fLiterals;
    std::unique_ptr<distance_decoder> fDistances;
    std::unique_ptr<secondary_decoder> fSecondary;
    std::unique_ptr<lz::output_window> fWindow;
    int fBlockType = 0;
};

}  // namespace deflate
