#include "archive/codec/huffman_encoder.h"

#include <algorithm>
#include <array>

#include "archive/basic/exception.h"

namespace huffman {

void encoder::init(int symbols, uint8_t const* extra_bits, int extra_base, int max_size) {
    // A code needs two codewords, and the symbols added to make them up must be symbols of the alphabet.
    if (symbols < 2)
        throw basic::algorithm_exception("a Huffman code needs at least two symbols");
    fSymbols = symbols;
    fExtraBits = extra_bits;
    fExtraBase = extra_base;
    fMaxSize = max_size;
    size_t const nodes = 2 * static_cast<size_t>(symbols) + 1;
    fFrequency.assign(nodes, 0);
    fParent.assign(nodes, 0);
    fDepth.assign(nodes, 0);
    fSorted.assign(nodes, 0);
    fEntries.assign(nodes, 0);
    fSize.assign(static_cast<size_t>(symbols), 0);
    fCodeword.assign(static_cast<size_t>(symbols), 0);
    fSizeCount.assign(static_cast<size_t>(max_size) + 1, 0);
}

void encoder::begin() {
    std::fill(fFrequency.begin(), fFrequency.begin() + fSymbols, 0u);
}

namespace {

// A heap entry: the node's weight and depth, which order the heap, above the node's number in the low 16 bits.
constexpr int kNodeBits = 16;

int node_of(uint64_t entry) {
    return static_cast<int>(entry & ((uint64_t{1} << kNodeBits) - 1));
}

// The lighter node goes first; of two equally heavy ones, the shallower; two alike count as in order.
bool goes_first(uint64_t a, uint64_t b) {
    return a >> kNodeBits <= b >> kNodeBits;
}

// The low `size` bits of `value` in reverse order.
uint32_t reversed(uint32_t value, int size) {
    static constexpr auto kReversedBytes = [] {
        std::array<uint8_t, 256> table{};
        for (unsigned b = 0; b < 256; ++b)
            for (unsigned bit = 0; bit < 8; ++bit)
                table[b] |= static_cast<uint8_t>(((b >> bit) & 1) << (7 - bit));
        return table;
    }();
    uint32_t const all = uint32_t{kReversedBytes[value & 0xFF]} << 24 |
                         uint32_t{kReversedBytes[(value >> 8) & 0xFF]} << 16 |
                         uint32_t{kReversedBytes[(value >> 16) & 0xFF]} << 8 | kReversedBytes[value >> 24];
    return all >> (32 - size);
}

// The heap's array has room past `top`, so that the second child may be read before it is known to be there: the
// lighter of the two is then chosen without a branch, whose guess the weights would often make wrong.
void sift_down(uint64_t* heap, int top, int at) {
    uint64_t const entry = heap[at];
    for (int child = at * 2; child <= top; child = at * 2) {
        child += static_cast<int>(child < top) & static_cast<int>(goes_first(heap[child + 1], heap[child]));
        if (goes_first(entry, heap[child]))
            break;
        heap[at] = heap[child];
        at = child;
    }
    heap[at] = entry;
}

}  // namespace

void encoder::make_tree(uint8_t* sizes) {
    int const n = fSymbols;
    uint64_t* const heap = fEntries.data();  // at 1..top
    int top = 0;
    auto const entry = [this](int node) {
        auto const at = static_cast<size_t>(node);
        return (uint64_t{fFrequency[at]} << 8 | fDepth[at]) << kNodeBits | static_cast<uint64_t>(node);
    };
    fSortedFrom = 2 * n + 1;
    int max_code = -1;
    for (int s = 0; s < n; ++s) {
        fSize[static_cast<size_t>(s)] = 0;
        if (fFrequency[static_cast<size_t>(s)] != 0) {
            fDepth[static_cast<size_t>(s)] = 0;
            heap[++top] = entry(s);
            max_code = s;
        }
    }
    // Every code gets at least two codewords; the symbols added for that cost nothing.
    int added[2] = {-1, -1};
    int added_count = 0;
    if (max_code < 0)
        max_code = 0;
    while (top < 2) {
        int const s = max_code < 2 && max_code + 1 < n ? ++max_code : 0;
        fFrequency[static_cast<size_t>(s)] = 1;
        fDepth[static_cast<size_t>(s)] = 0;
        heap[++top] = entry(s);
        added[added_count++] = s;
    }
    for (int i = top / 2; i >= 1; --i)
        sift_down(heap, top, i);

    int next = n;  // internal nodes follow the symbols
    while (top >= 2) {
        int const first = node_of(heap[1]);
        heap[1] = heap[top--];
        sift_down(heap, top, 1);
        int const second = node_of(heap[1]);
        fSorted[static_cast<size_t>(--fSortedFrom)] = first;
        fSorted[static_cast<size_t>(--fSortedFrom)] = second;
        auto const parent = static_cast<size_t>(next);
        fFrequency[parent] = fFrequency[static_cast<size_t>(first)] + fFrequency[static_cast<size_t>(second)];
        fDepth[parent] =
            static_cast<uint8_t>(std::max(fDepth[static_cast<size_t>(first)], fDepth[static_cast<size_t>(second)]) + 1);
        fParent[static_cast<size_t>(first)] = fParent[static_cast<size_t>(second)] = static_cast<uint32_t>(parent);
        heap[1] = entry(next++);
        sift_down(heap, top, 1);
    }
    fSorted[static_cast<size_t>(--fSortedFrom)] = node_of(heap[1]);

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
    node_size[static_cast<size_t>(fSorted[static_cast<size_t>(fSortedFrom)])] = 0;
    for (int h = fSortedFrom + 1; h < end; ++h) {
        int const node = fSorted[static_cast<size_t>(h)];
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
            int const node = fSorted[static_cast<size_t>(--h)];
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
        uint32_t const value = next[size]++;
        fCodeword[static_cast<size_t>(s)] = fReverse ? reversed(value, size) : value;
    }
    for (int s = max_code + 1; s < fSymbols; ++s)
        fCodeword[static_cast<size_t>(s)] = 0;
}

}  // namespace huffman
