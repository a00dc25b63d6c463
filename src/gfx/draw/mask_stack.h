#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// Up to eight nested one-bit masks over a target: one byte a pixel, in which level k owns bit k.
///
/// A push beyond the last level is refused but counted, and so is the pop that closes it: until then the current level
/// is one without a bit, which nothing can write, and which allows everything that the level under it allows; once the
/// first refused level is freed from that one, only what the levels masking that one allow.
class MaskStack {
public:
    static constexpr int kMaxDepth = 8;

    /// Drops the buffer; one of the new size is made when it is next needed.
    void Resize(int width, int height);
    /// Keeps the stack to fewer levels, where the target has fewer bits a pixel than kMaxDepth.
    void LimitLevels(int levels);

    /// Opens a level and leaves its bits as they are. False when the stack is full, and the level is refused.
    bool Push();
    /// Closes a level. False when there is none, or when it closes a refused one.
    bool Pop();
    /// Closes every level; the buffer keeps its contents.
    void PopAll();
    /// Sets or clears the current level everywhere. A refused level has nothing to set.
    void FillLevel(bool set);
    /// Frees the current level, until it closes, from the mask of the level under it. Freeing the first refused level
    /// frees it, and every refused level over it, from the deepest level that has a bit.
    void Detach();
    /// Makes what is shown on the current level, until it closes, also set the level under it, or with `clear` clear
    /// it; with `hidden`, nothing drawn on it shows, and it only writes that level. The first level, and a refused
    /// one, have none under them to write: false.
    bool PassThrough(bool clear, bool hidden);

    /// The levels that have a bit.
    int Depth() const { return fDepth; }
    /// The levels refused over them, and not yet closed.
    int Refused() const { return fRefused; }
    /// Whether no level is open, refused or not.
    bool IsEmpty() const { return fDepth == 0 && fRefused == 0; }
    /// The bit of the current level; 0 on a refused level.
    uint8_t LevelBit() const { return fRefused > 0 ? 0 : fLevelBit; }
    /// The bits of every active level: the current one, and each under it that the level above it has not been
    /// freed from.
    uint8_t ActiveBits() const { return fActiveBits; }
    /// Whether a pixel with this mask byte passes every active level.
    bool Allows(uint8_t maskByte) const { return (maskByte & fActiveBits) == fActiveBits; }
    /// The bits of the active levels under the current one: those of the groups around the current group's.
    uint8_t OuterBits() const { return static_cast<uint8_t>(fActiveBits & ~LevelBit()); }
    /// Whether a pixel with this mask byte passes every level under the current one; always so at depth 1.
    bool AllowsOuter(uint8_t maskByte) const { return (maskByte & OuterBits()) == OuterBits(); }

    /// Whether what is drawn now shows: not inside a level that only writes the level under it.
    bool Shows() const { return fShows; }
    /// Whether a pixel that is shown also writes levels under the current one.
    bool WritesShown() const { return (fShownSets | fShownClears) != 0; }
    /// The levels that a shown pixel sets, and those that it clears.
    uint8_t ShownSets() const { return fShownSets; }
    uint8_t ShownClears() const { return fShownClears; }
    /// Marks a pixel as shown: it is in the picture of every group around the current one, up to one that shows
    /// nothing, and so writes the levels that those groups add to or subtract from.
    void WriteShown(uint8_t& maskByte) const {
        maskByte = static_cast<uint8_t>((maskByte & ~fShownClears) | fShownSets);
    }

    /// The bytes of a row of the target.
    uint8_t* Row(int y);

private:
    void SelectLevel();
    void Allocate();

    std::vector<uint8_t> fBytes;
    size_t fWidth = 0;
    size_t fHeight = 0;
    int fMaxDepth = kMaxDepth;
    int fDepth = 0;
    int fRefused = 0;
    uint8_t fLevelBit = 0;
    uint8_t fActiveBits = 0;
    uint8_t fDetachedBits = 0;      ///< the levels that the level under each does not mask
    bool fRefusedDetached = false;  ///< that the deepest level with a bit does not mask the refused ones
    uint8_t fThroughBits = 0;       ///< the levels whose shown pixels write the level under each
    uint8_t fClearingBits = 0;      ///< those of them that clear it
    uint8_t fHiddenBits = 0;        ///< those of them that show nothing
    uint8_t fShownSets = 0;
    uint8_t fShownClears = 0;
    bool fShows = true;
};
