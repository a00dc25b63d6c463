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

    // The inner loop's look-up tables: the first kFastLiteralBits (kFastDistanceBits) bits of the stream give a
    // literal, the end of the block, or a length (a distance) with its base and extra bits, so that a symbol and
    // its extra bits are taken in one step. An entry of 0 sends a longer codeword to the decoder's own search.
    static constexpr int kFastLiteralBits = 11;
    static constexpr int kFastDistanceBits = 9;
    struct fast_tables;

    bool _begin_block();
    void _read_dynamic_tables();
    void _build_fast_tables(uint8_t const* literal_sizes, uint8_t const* distance_sizes);
    void _inflate_stored();
    void _inflate_data();
    bool _inflate_fast(uint8_t*& out, uint8_t* limit);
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
    std::unique_ptr<fast_tables> fFast;
    int fBlockType = 0;
};

}  // namespace deflate
