#pragma once

#include <cstdint>

#include "archive/nio/transform.h"

// The old zip methods, which are read but never written: shrinking (1), reducing (2 to 5), imploding (6) and the
// imploding of the PKWARE Data Compression Library (10). Each decodes its whole source into its sink.
namespace pk {

// LZW with partial clearing. Decoding stops at the uncompressed size; the source is read at most to the
// compressed size.
class shrink_decoder : public nio::transform {
public:
    shrink_decoder(nio::input& source, nio::output& sink, uint64_t compressed_size, uint64_t uncompressed_size)
        : nio::transform(source, sink), fCompressedSize(compressed_size), fSize(uncompressed_size) {}

protected:
    void _run() override;

private:
    uint64_t fCompressedSize, fSize;
};

// Follower sets and a run-length expansion with matches; `factor` is the method minus 1.
class reduce_decoder : public nio::transform {
public:
    reduce_decoder(nio::input& source, nio::output& sink, int factor, uint64_t uncompressed_size)
        : nio::transform(source, sink), fFactor(factor), fSize(uncompressed_size) {}

protected:
    void _run() override;

private:
    int fFactor;
    uint64_t fSize;
};

// Shannon-Fano trees over an LZ window of 4 or 8 KiB (general-purpose flag bits 2 and 1).
class implode_decoder : public nio::transform {
public:
    implode_decoder(nio::input& source, nio::output& sink, uint64_t uncompressed_size, bool literal_tree,
                    bool large_dictionary)
        : nio::transform(source, sink),
          fSize(uncompressed_size),
          fLiteralTree(literal_tree),
          fLargeDictionary(large_dictionary) {}

    // Reads one compressed tree of `n` code sizes; false when it does not describe exactly n.
    template <class Bits>
    static bool read_tree(Bits& bits, uint8_t* sizes, int n);

protected:
    void _run() override;

private:
    uint64_t fSize;
    bool fLiteralTree, fLargeDictionary;
};

// The library's own imploding: fixed codes, stopped by its end code.
class dcl_decoder : public nio::transform {
public:
    dcl_decoder(nio::input& source, nio::output& sink) : nio::transform(source, sink) {}

protected:
    void _run() override;
};

}  // namespace pk
