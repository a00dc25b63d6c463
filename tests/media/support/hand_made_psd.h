#pragma once

// Photoshop files put together byte by byte, for what no writer at hand produces.

#include <cstdint>
#include <string>
#include <vector>

#include "base/math/qk_rect.h"

std::string BigEndian(uint32_t value, int size);
/// The contents, after their length.
std::string Block(const std::string& contents);

/// A layer of a file that is put together by hand.
struct HandMadeLayer {
    std::vector<std::pair<int, std::string>> channels{};  ///< Id and data, which begins with the compression.
    QK_Rect bounds{0, 0, 2, 1};
    std::string mask{};
    std::string moreBlocks{};
    std::string name = "ab";
    bool visible = false;
    std::string blendKey = "norm";
};

/// It has no composite picture.
std::string HandMadeFile(const std::vector<HandMadeLayer>& layers, int depth = 8, int colorMode = 3,
                         QK_Point size = {2, 1});
