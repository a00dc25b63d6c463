#include "tests/media/support/damaged_files.h"

#include <algorithm>
#include <cstdlib>
#include <random>

namespace {

constexpr size_t kHeaderLength = 200;

size_t PickOffset(std::mt19937& random, size_t size) {
    const size_t nearEdge = random() % std::min(size, kHeaderLength);
    switch (random() % 4) {
        case 0: return random() % size;
        case 1: return size - 1 - nearEdge;
        default: return nearEdge;
    }
}

}  // namespace

std::vector<std::string> DamagedCopies(const std::string& contents, int count) {
    if (const char* factor = std::getenv("PANELVIA_DAMAGE_FACTOR"))
        count *= std::atoi(factor);

    std::mt19937 random(count);
    std::vector<std::string> copies;
    for (int i = 0; i < count && !contents.empty(); ++i) {
        std::string& copy = copies.emplace_back(contents);
        const int flips = i % 4;
        if (flips == 0)
            copy.resize(PickOffset(random, copy.size()));
        for (int flip = 0; flip < flips; ++flip) {
            const size_t offset = PickOffset(random, copy.size());
            copy[offset] = static_cast<char>(copy[offset] ^ 1 << random() % 8);
        }
    }
    return copies;
}
