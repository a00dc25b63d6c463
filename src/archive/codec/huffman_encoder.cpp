#include "archive/codec/huffman_encoder.h"

#include <algorithm>

#include "archive/basic/exception.h"

namespace huffman {

void encoder::init(int symbols, uint8_t const* extra_bits, int extra_base, int max_size) {
    fSymbols = symbols;
    fExtraBits = extra_bits;
    fExtraBase = extra_base;
    fMaxSize = max_size;
    size_t const nodes = 2 * static_cast<size_t>(symbols) + 1;
    fFrequency.assign(nodes, 0);
    fParent.assign(nodes, 0);
    fDepth.assign(nodes, 0);
    fHeap.assign(nodes, 0);
    fSize.assign(static_cast<size_t>(symbols), 0);
    fCodeword.assign(static_cast<size_t>(symbols), 0);
    fSizeCount.assign(static_cast<size_t>(max_size) + 1, 0);
}

void encoder::begin() {
    std::fill(fFrequency.begin(), fFrequency.begin() + fSymbols, 0u);
}

void encoder::_sift_down(int at) {
    // Locals, since stores into the heap could otherwise alias the members.
    int* const heap = fHeap.data();
    uint32_t const* const frequency = fFrequency.data();
    uint8_t const* const depth = fDepth.data();
    int const top = fHeapTop;
    // The lighter node goes first; of two equally heavy ones, the shallower.
    auto const key = [&](int node) { return uint64_t{frequency[node]} << 8 | depth[node]; };
    int const node = heap[at];
    uint64_t const node_key = key(node);
    for (int child = at * 2; child <= top; child = at * 2) {
        uint64_t child_key = key(heap[child]);
        if (child < top) {
            uint64_t const right_key = key(heap[child + 1]);
            if (right_key <= child_key) {
                ++child;
                child_key = right_key;
            }
        }
        if (node_key <= child_key)
            break;
        heap[at] = heap[child];
        at = child;
    }
    heap[at] = node;
}

void encoder::make_tree(uint8_t* sizes) {
    int const n = fSymbols;
    fHeapTop = 0;
    fSortedFrom = 2 * n + 1;
    int max_code = -1;
    for (int s = 0; s < n; ++s) {
        fSize[static_cast<size_t>(s)] = 0;
        if (fFrequency[static_cast<size_t>(s)] != 0) {
            fHeap[static_cast<size_t>(++fHeapTop)] = s;
            fDepth[static_cast<size_t>(s)] = 0;
            max_code = s;
        }
    }
    // Every code gets at least two codewords; the symbols added for that cost nothing.
    int added[2] = {-1, -1};
    int added_count = 0;
    if (max_code < 0)
        max_code = 0;
    while (fHeapTop < 2) {
        int const s = max_code < 2 ? ++max_code : 0;
        fHeap[static_cast<size_t>(++fHeapTop)] = s;
        fFrequency[static_cast<size_t>(s)] = 1;
        fDepth[static_cast<size_t>(s)] = 0;
        added[added_count++] = s;
    }
    for (int i = fHeapTop / 2; i >= 1; --i)
        _sift_down(i);

    int next = n;  // internal nodes follow the symbols
    while (fHeapTop >= 2) {
        int const first = fHeap[1];
        fHeap[1] = fHeap[static_cast<size_t>(fHeapTop--)];
        _sift_down(1);
        int const second = fHeap[1];
        fHeap[static_cast<size_t>(--fSortedFrom)] = first;
        fHeap[static_cast<size_t>(--fSortedFrom)] = second;
        auto const parent = static_cast<size_t>(next);
        fFrequency[parent] = fFrequency[static_cast<size_t>(first)] + fFrequency[static_cast<size_t>(second)];
        fDepth[parent] =
            static_cast<uint8_t>(std::max(fDepth[static_cast<size_t>(first)], fDepth[static_cast<size_t>(second)]) + 1);
        fParent[static_cast<size_t>(first)] = fParent[static_cast<size_t>(second)] = static_cast<uint32_t>(parent);
        fHeap[1] = next++;
        _sift_down(1);
    }
    fHeap[static_cast<size_t>(--fSortedFrom)] = fHeap[1];

    for (int k = 0; k < added_count; ++k)
        fFrequency[static_cast<size_t>(added[k])] = 0;
    _generate_codeword_sizes(max_code);
    _generate_codewords(max_code);
    for (int s = 0; s < n; ++s)
        sizes[s] = fSize[static_cast<size_t>(s)];
}

void encoder::_generate_codeword_sizes(int max_code) {
    std::fill(fSizeCount.begin(), fSizeCount.end(), 0);
    fCost = 0;
    int const n = fSymbols;
    int const end = 2 * n + 1;
    std::vector<uint8_t>& node_size = fDepth;  // the depths are spent; reuse the array for node sizes
    int overflow = 0;
    node_size[static_cast<size_t>(fHeap[static_cast<size_t>(fSortedFrom)])] = 0;
    for (int h = fSortedFrom + 1; h < end; ++h) {
        int const node = fHeap[static_cast<size_t>(h)];
        int size = node_size[fParent[static_cast<size_t>(node)]] + 1;
        if (size > fMaxSize) {
            size = fMaxSize;
            ++overflow;
        }
        node_size[static_cast<size_t>(node)] = static_cast<uint8_t>(size);
        if (node > max_code)
            continue;
        ++fSizeCount[static_cast<size_t>(size)];
        fSize[static_cast<size_t>(node)] = static_cast<uint8_t>(size);
        int const extra = node >= fExtraBase && fExtraBits ? fExtraBits[node - fExtraBase] : 0;
        fCost += uint64_t{fFrequency[static_cast<size_t>(node)]} * static_cast<uint64_t>(size + extra);
    }
    if (overflow == 0)
        return;
    do {
        int size = fMaxSize - 1;
        while (fSizeCount[static_cast<size_t>(size)] == 0)
            --size;
        --fSizeCount[static_cast<size_t>(size)];
        fSizeCount[static_cast<size_t>(size) + 1] += 2;
        --fSizeCount[static_cast<size_t>(fMaxSize)];
        overflow -= 2;
    } while (overflow > 0);
    // Hand the sizes out again, the longest to the rarest symbols.
    int h = end;
    for (int size = fMaxSize; size >= 1; --size) {
        for (int count = fSizeCount[static_cast<size_t>(size)]; count != 0;) {
            int const node = fHeap[static_cast<size_t>(--h)];
            if (node > max_code)
                continue;
            int const old = fSize[static_cast<size_t>(node)];
            if (old != size) {
                fCost += static_cast<uint64_t>(static_cast<int64_t>(size - old) *
                                               static_cast<int64_t>(fFrequency[static_cast<size_t>(node)]));
                fSize[static_cast<size_t>(node)] = static_cast<uint8_t>(size);
            }
            --count;
        }
    }
}

void encoder::_generate_codewords(int max_code) {
    uint32_t next[32] = {};
    uint32_t code = 0;
    for (int size = 1; size <= fMaxSize; ++size) {
        code = (code + static_cast<uint32_t>(fSizeCount[static_cast<size_t>(size) - 1])) << 1;
        next[size] = code;
    }
    if (next[fMaxSize] + static_cast<uint32_t>(fSizeCount[static_cast<size_t>(fMaxSize)]) != (1u << fMaxSize))
        throw basic::algorithm_exception("invalid Huffman codeword size set");
    for (int s = 0; s <= max_code; ++s) {
        int const size = fSize[static_cast<size_t>(s)];
        if (size == 0)
            continue;
        uint32_t value = next[size]++;
        if (fReverse) {
            uint32_t reversed = 0;
            for (int bit = 0; bit < size; ++bit, value >>= 1)
                reversed = (reversed << 1) | (value & 1);
            value = reversed;
        }
        fCodeword[static_cast<size_t>(s)] = value;
    }
    for (int s = max_code + 1; s < fSymbols; ++s)
        fCodeword[static_cast<size_t>(s)] = 0;
}

}  // namespace huffman
