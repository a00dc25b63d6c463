#include "gfx/draw/mask_stack.h"

#include <algorithm>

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
        if (++fRefused == 1)
            fRefusedDetached = false;
        SelectLevel();
        return false;
    }
    ++fDepth;
    const auto below = static_cast<uint8_t>((1 << (fDepth - 1)) - 1);
    fDetachedBits &= below;
    fThroughBits &= below;
    fClearingBits &= below;
    fHiddenBits &= below;
    SelectLevel();
    return true;
}

bool MaskStack::Pop() {
    if (fRefused > 0) {
        if (--fRefused == 0)
            fRefusedDetached = false;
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
    fRefusedDetached = false;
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
    if (fDepth == 0 || fRefused > 1)
        return;
    // The first refused level is freed from the deepest level that has a bit; a deeper one only from a refused level,
    // which masks nothing of its own.
    if (fRefused == 1)
        fRefusedDetached = true;
    else
        fDetachedBits |= fLevelBit;
    SelectLevel();
}

bool MaskStack::PassThrough(bool clear, bool hidden) {
    if (fDepth < 2 || fRefused > 0)
        return false;
    fThroughBits |= fLevelBit;
    if (clear)
        fClearingBits |= fLevelBit;
    if (hidden)
        fHiddenBits |= fLevelBit;
    SelectLevel();
    return true;
}

uint8_t* MaskStack::Row(int y) {
    Allocate();
    return fBytes.data() + static_cast<size_t>(y) * fWidth;
}

void MaskStack::SelectLevel() {
    fLevelBit = fDepth > 0 ? static_cast<uint8_t>(1 << (fDepth - 1)) : 0;
    // What a level shows is masked by the level under it unless it is freed from it; what that level shows, the
    // current one's included, is masked by the next one down on the same terms. The refused levels are masked by the
    // deepest level that has a bit, unless the first of them is freed from it.
    fActiveBits = fRefused > 0 && fRefusedDetached ? 0 : fLevelBit;
    for (int level = fDepth - 1; level > 0; --level) {
        const auto bit = static_cast<uint8_t>(1 << level);
        if (!(fDetachedBits & bit))
            fActiveBits |= static_cast<uint8_t>(bit >> 1);
    }
    // A shown pixel is in the picture of its group and of each group around it, up to one that shows nothing.
    fShownSets = 0;
    fShownClears = 0;
    fShows = true;
    for (int level = fDepth - 1; level > 0 && fShows; --level) {
        const auto bit = static_cast<uint8_t>(1 << level);
        if (fThroughBits & bit)
            (fClearingBits & bit ? fShownClears : fShownSets) |= static_cast<uint8_t>(bit >> 1);
        fShows = !(fHiddenBits & bit);
    }
}

void MaskStack::Allocate() {
    fBytes.resize(fWidth * fHeight);
}
