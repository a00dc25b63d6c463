#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace huffman {

// Builds a length-limited Huffman code from symbol frequencies; reused for every block of a codec.
class encoder {
public:
    // Reversed codewords suit streams that send the least significant bit first.
    explicit encoder(bool reverse = true) : fReverse(reverse) {}

    // Extra bits apply from symbol `extra_base` on, as `extra_bits[symbol - extra_base]`.
    void init(int symbols, uint8_t const* extra_bits, int extra_base, int max_size);
    // Zeroes every frequency.
    void begin();
    void add(int symbol, uint32_t count = 1) { fFrequency[static_cast<size_t>(symbol)] += count; }
    uint32_t* frequencies() { return fFrequency.data(); }

    // Builds the code and writes each symbol's codeword size into `sizes` (one byte per symbol).
    void make_tree(uint8_t* sizes);

    uint32_t codeword(int symbol) const { return fCodeword[static_cast<size_t>(symbol)]; }
    int size(int symbol) const { return fSize[static_cast<size_t>(symbol)]; }
    // The sum over symbols of frequency x (codeword size + extra bits), in bits.
    uint64_t cost() const { return fCost; }
    int symbols() const { return fSymbols; }

private:
    void _generate_codeword_sizes(int max_code);
    void _generate_codewords(int max_code);

    bool fReverse;
    int fSymbols = 0;
    int fMaxSize = 15;
    uint8_t const* fExtraBits = nullptr;
    int fExtraBase = 0;

    std::vector<uint32_t> fFrequency;  // 2n + 1 nodes
    std::vector<uint32_t> fParent;
    std::vector<uint8_t> fDepth;
    std::vector<uint64_t> fEntries;  // the heap of nodes still to join, at 1..top
    std::vector<int> fSorted;        // the nodes in the order they left the heap, filled from the back
    int fSortedFrom = 0;
    std::vector<uint8_t> fSize;
    std::vector<uint32_t> fCodeword;
    std::vector<int> fSizeCount;
    uint64_t fCost = 0;
};

}  // namespace huffman
