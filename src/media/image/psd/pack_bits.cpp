/*
 * Codes and decodes rows as packets of a signed header byte and data: a header of 0 or more
 * precedes that many bytes plus one to copy, a negative one a single byte to repeat. Both
 * functions consume their spans from the front until the row is used up or filled.
 */
#include "media/image/psd/pack_bits.h"

#include <algorithm>

namespace {

constexpr size_t kLongestPacket = 128;
constexpr size_t kShortestRun = 3;
constexpr int kNoOperation = -128;

bool StartsWithRun(std::span<const uint8_t> bytes) {
    return bytes.size() >= kShortestRun && bytes[0] == bytes[1] && bytes[1] == bytes[2];
}

}  // namespace

void PackBits(std::span<const uint8_t> row, std::vector<uint8_t>& packed) {
    while (!row.empty()) {
        // A packet's length must fit its header, hence at most 128 bytes at a time.
        const auto window = row.first(std::min(row.size(), kLongestPacket));
        size_t length = 1;
        if (row.size() > kShortestRun && StartsWithRun(window)) {
            while (length < window.size() && window[length] == window[0])
                ++length;
            // A run of 4 gets the header 1 - 4 = -3, stored as 0xFD; the longest, 128, gets -127,
            // so -128 is never written.
            packed.push_back(static_cast<uint8_t>(1 - length));
            packed.push_back(window[0]);
        } else {
            // Copied bytes stop where a run begins: 1 2 5 5 5 5 becomes 01 01 02, then FD 05.
            while (length < window.size() && !StartsWithRun(window.subspan(length)))
                ++length;
            packed.push_back(static_cast<uint8_t>(length - 1));
            packed.insert(packed.end(), window.begin(), window.begin() + length);
        }
        row = row.subspan(length);
    }
}

bool UnpackBits(std::span<const uint8_t> packed, std::span<uint8_t> row) {
    while (!row.empty() && !packed.empty()) {
        const int header = static_cast<int8_t>(packed[0]);
        packed = packed.subspan(1);
        if (header == kNoOperation)
            continue;

        const bool isRun = header < 0;
        const size_t length = isRun ? 1 - header : 1 + header;
        const size_t stored = isRun ? 1 : length;
        // A packet must be stored whole, even if the row needs only part of it.
        if (stored > packed.size())
            return false;
        const size_t kept = std::min(length, row.size());
        if (isRun)
            std::fill_n(row.begin(), kept, packed[0]);
        else
            std::copy_n(packed.begin(), kept, row.begin());
        packed = packed.subspan(stored);
        row = row.subspan(kept);
    }
    return row.empty();
}
