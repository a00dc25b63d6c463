#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// Up to eight nested one-bit masks over a target: one byte a pixel, in which level k owns bit k.
class MaskStack {
public:
    static constexpr int kMaxDepth = 8;

    /// Drops the buffer; one of the new size is made when it is next needed.
    void Resize(int width, int height);

    /// Opens a level and leaves its bits as they are. False when the stack is full.
    bool Push();
    /// Closes a level. False when there is none.
    bool Pop();
    /// Closes every level; the buffer keeps its contents.
    void PopAll() { fDepth = 0; }
    /// Sets or clears the current level everywhere.
    void FillLevel(bool set);

    int Depth() const { return fDepth; }
    /// The bit of the current level.
    uint8_t LevelBit() const { return fLevelBit; }
    /// Whether a pixel with this mask byte passes every active level.
    bool Allows(uint8_t maskByte) const { return (maskByte & fActiveBits) == fActiveBits; }

    /// The bytes of a row of the target.
    uint8_t* Row(int y);

private:
    void SelectLevel();
    void Allocate();

    std::vector<uint8_t> fBytes;
    size_t fWidth = 0;
    size_t fHeight = 0;
    int fDepth = 0;
    uint8_t fLevelBit = 0;
    uint8_t fActiveBits = 0;
};
