#pragma once

#include <string>

struct QK_image;

/// The desktop's clipboard. Texts are UTF-8.
class Clipboard {
public:
    static void SetText(const std::string& text);
    /// Empty when the clipboard holds no text.
    static std::string Text();
    /// Copies a 32-bit image with straight alpha.
    static void SetImage(const QK_image& image, bool useAlpha);
};
