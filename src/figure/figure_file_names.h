#pragma once

/// The value of "format" in every figure file.
inline constexpr const char* kFigureFormatName = "zl3";
/// The extensions of the plain and the compressed file.
inline constexpr const char* kPlainFigureExtension = "zl3";
inline constexpr const char* kCompressedFigureExtension = "zlz";
/// In the figure folder: the file that marks it as one, and the folder where textures are looked for last.
inline constexpr const char* kFigureFolderMarker = "figures.json";
inline constexpr const char* kFigureFolderTextures = "Textures";

/// Whether the extension, lower-cased, is one of the two.
bool IsFigureExtension(const char* extension);
