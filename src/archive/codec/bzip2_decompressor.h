#pragma once

#include <memory>
#include <vector>

#include "archive/codec/bit_input.h"
#include "archive/codec/huffman_decoder.h"
#include "archive/crc/digest.h"
#include "archive/nio/transform.h"

namespace bzip2 {

// Decodes bzip2 streams, one after the other while they follow each other. An input of no bytes decodes to nothing;
// a non-empty input that does not begin with a bzip2 stream is refused; bytes after the last stream are left unread.
class decompressor : public nio::transform {
public:
    decompressor(nio::input& source, nio::output& sink);
    ~decompressor() override;

protected:
    void _run() override;

private:
    using bits_type = nio::bit_input<false, false, true>;
    using table_decoder = huffman::decoder<258, 20, 10, false>;

    bool _stream_follows(bool first);
    void _decode_stream();
    bool _decode_block();
    void _read_tables();
    void _read_symbols();
    void _decode_rle();
    uint32_t _bits(int n);
    void _write(uint8_t byte);
    void _flush();

    std::unique_ptr<bits_type> fBits;
    uint32_t fBlockSize = 0;
    // The block's work array, taken at the first stream and kept for the streams that follow. It is not cleared: a
    // block reads only the entries that it has written.
    std::unique_ptr<uint32_t[]> fTT;
    uint32_t fTTSize = 0;

    // One block.
    uint32_t fStoredBlockCrc = 0;
    uint32_t fCombinedCrc = 0;
    bool fRandomised = false;
    uint32_t fOrigPtr = 0;
    uint8_t fSeqToUnseq[256] = {};
    int fInUse = 0;
    int fAlphaSize = 0;
    int fGroups = 0;
    int fSelectorCount = 0;
    std::vector<uint8_t> fSelectors;
    std::unique_ptr<table_decoder[]> fTables;
    uint32_t fByteCount[256] = {};
    uint32_t fBlockLength = 0;

    crc::crc32_bzip2 fBlockCrc;
    std::unique_ptr<char[]> fOut;
    size_t fOutUsed = 0;
};

}  // namespace bzip2
