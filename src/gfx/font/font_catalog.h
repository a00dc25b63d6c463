#pragma once

#include <optional>
#include <string>
#include <vector>

// What fontconfig knows about the installed fonts.

/// One face of a font file.
struct FontLocation {
    std::string path;
    int faceIndex = 0;
    bool needsBold = false;  ///< The family lacks the style that was asked for: it has to be imitated.
    bool needsSlant = false;
};

/// The full path of every installed font file, sorted.
std::vector<std::string> InstalledFontFiles();

/// The family that the desktop uses for its interface.
std::string InterfaceFontFamily();

/// The face of a family, or with a full name, in a QK_Font::Style; nothing when no installed font has that name.
std::optional<FontLocation> FindFont(const std::string& name, int style);

/// The face most like the named one that has a glyph for `character`.
std::optional<FontLocation> FindFallbackFont(const std::string& name, int style, char32_t character);
