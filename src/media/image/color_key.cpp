/*
 * Works on greys and colours by value alone, without regard to where a pixel lies. The levels that
 * `findTopColors` picks come out sorted, as `flattenToTopColors` needs them.
 */
#include "media/image/color_key.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr uint8_t kBlack = 0;
constexpr uint8_t kNearWhite = 253;
constexpr uint8_t kWhite = 255;

}  // namespace

void findTopColors(std::span<const uint8_t> bitmap, std::span<uint8_t> levels) {
    std::array<size_t, kWhite + 1> counts{};
    for (const uint8_t grey : bitmap)
        ++counts[grey];
    // Holds greys 0 to 252 only, so near-white is never picked. The stable sort puts the darker of
    // two equally common greys first. Unused greys fill spare levels: 10, 10, 200 with three
    // levels gives 0, 10, 200.
    std::array<uint8_t, kNearWhite> byFrequency;
    std::iota(byFrequency.begin(), byFrequency.end(), kBlack);
    std::ranges::stable_sort(byFrequency, [&](uint8_t a, uint8_t b) { return counts[a] > counts[b]; });

    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = byFrequency[i % byFrequency.size()];
    std::ranges::sort(levels);
}

void flattenToTopColors(std::span<uint8_t> bitmap, std::span<const uint8_t> levels) {
    for (uint8_t& grey : bitmap) {
        if (grey >= kNearWhite) {
            grey = kWhite;
        } else if (!levels.empty()) {
            size_t level = 0;
            // Compares with the midpoint in doubled form, as ints: between levels 0 and 100, 49
            // stays at 0 and 50 goes to 100.
            while (level + 1 < levels.size() && 2 * grey >= levels[level] + levels[level + 1])
                ++level;
            grey = levels[level];
        }
    }
}

int findMatchingIndex(const RgbTriple& color, std::span<const RgbTriple> table) {
    const auto found = std::ranges::find(table, color);
    return found == table.end() ? -1 : static_cast<int>(found - table.begin());
}

std::vector<uint8_t> makeBWKey(std::span<const RgbTriple> bitmap, const RgbTriple& background,
                               std::span<const RgbTriple> table) {
    std::vector<uint8_t> key;
    key.reserve(bitmap.size());
    // The background stays white even when the table lists it.
    for (const RgbTriple& color : bitmap)
        key.push_back(color != background && findMatchingIndex(color, table) >= 0 ? kBlack : kWhite);
    return key;
}
