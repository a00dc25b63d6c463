#pragma once

#include <string>
#include <string_view>

/// Whether the bytes begin as a gzip stream does.
bool LooksGzipped(std::string_view bytes);
/// Unpacks a whole gzip stream. False when it is damaged, truncated or would grow beyond `mostBytes`.
bool Gunzip(std::string_view packed, size_t mostBytes, std::string* text);
/// Packs the bytes as one gzip stream.
bool Gzip(std::string_view text, std::string* packed);
