#pragma once

#include <string>

namespace nio {

// Path texts whose components are parted by `sep` (the toolkit always passes '/').

/// The text before the last separator; empty when there is none.
std::string stem(const std::string& path, char sep);
/// The text after the last separator; the whole path when there is none.
std::string leaf(const std::string& path, char sep);
/// The leaf up to its last '.', or the whole leaf.
std::string leaf_name(const std::string& path, char sep);
/// The leaf's extension from its last '.' on, or empty.
std::string leaf_ext(const std::string& path, char sep);
/// Adds `part` after one separator; nothing for an empty part.
void append(std::string& path, const std::string& part, char sep);
/// Adds `part` as one component: its own separators become `other`.
void append_leaf(std::string& path, const std::string& part, char sep, char other);
std::string concatenate(const std::string& path, const std::string& part, char sep);
std::string concatenate_leaf(const std::string& path, const std::string& part, char sep, char other);
/// Replaces everything after the last separator (the whole path when there is none) by `part`.
void replace_leaf(std::string& path, const std::string& part, char sep);
/// Makes every `from` a `to`; a `to` already in the text first becomes '_', so that no two names merge.
void translate(std::string& text, char from, char to);
std::string translate(const std::string& text, char from, char to);
/// Removes every trailing `c`.
void trim(std::string& text, char c);

}  // namespace nio
