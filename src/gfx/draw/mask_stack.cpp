#include "gfx/draw/mask_stack.h"

#include <algorithm>
#include <bit>

void MaskStack::Resize(int width, int height) {
    fWidth = static_cast<size_t>(width);
    fHeight = static_cast<size_t>(height);
    fBytes = std::vector<uint8_t>();
}

void MaskStack::LimitLevels(int levels) {
    fMaxDepth = std::clamp(levels, 0, kMaxDepth);
}

bool MaskStack::Push() {
    if (fRefused > 0 || fDepth >= fMaxDepth) {
        ++fRefused;
        SelectLevel();
        return false;
    }
    ++fDepth;
    fDetachedBits &= static_cast<uint8_t>((1 << (fDepth - 1)) - 1);
    SelectLevel();
    return true;
}

bool MaskStack::Pop() {
    if (fRefused > 0) {
        --fRefused;
        SelectLevel();
        return false;
    }
    if (fDepth == 0)
        return false;
    --fDepth;
    SelectLevel();
    return true;
}

void MaskStack::PopAll() {
    fDepth = 0;
    fRefused = 0;
    SelectLevel();
}

void MaskStack::FillLevel(bool set) {
    if (fDepth == 0 || fRefused > 0)
        return;
    Allocate();
    if (fDepth == 1) {
        std::fill(fBytes.begin(), fBytes.end(), set ? 0xFF : 0);
        return;
    }
    const uint8_t otherLevels = static_cast<uint8_t>(~fLevelBit);
    const uint8_t level = set ? fLevelBit : 0;
    for (uint8_t& byte : fBytes)
        byte = (byte & otherLevels) | level;
}

void MaskStack::Detach() {
    if (fDepth == 0 || fRefused > 0)
        return;
    fDetachedBits |= fLevelBit;
    SelectLevel();
}

uint8_t* MaskStack::Row(int y) {
    Allocate();
    return fBytes.data() + static_cast<size_t>(y) * fWidth;
}

void MaskStack::SelectLevel() {
    fLevelBit = fDepth > 0 ? static_cast<uint8_t>(1 << (fDepth - 1)) : 0;
    const auto open = static_cast<uint8_t>((1 << fDepth) - 1);
    const auto lowest = std::bit_floor(static_cast<uint8_t>(fDetachedBits & open));
    fActiveBits = lowest == 0 ? open : static_cast<uint8_t>(open & ~(lowest - 1));
}

void MaskStack::Allocate() {
    fBytes.resize(fWidth * fHeight);
}
