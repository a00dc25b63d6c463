#pragma once

#include <string>
#include <string_view>

// The ids that the library page sends back for items. A project item is "::", its folder id, "::" and the file's
// path; a library item is its folder id in double quotes, "::" and the file's path. The split is at the first "::"
// after the prefix, so a path that holds "::" stays whole.
namespace library_ids {

inline bool IsProjectItem(std::string_view id) {
    return id.starts_with("::");
}
inline bool IsLibraryItem(std::string_view id) {
    return id.starts_with('"');
}

std::string ProjectItem(std::string_view file, std::string_view folder);
std::string LibraryItem(std::string_view file, std::string_view folder);

/// The file of an item id; the id itself for other ids.
std::string FileOf(std::string_view id);
/// The folder of an item id; the id itself for other ids.
std::string FolderOf(std::string_view id);

/// The text before the last '/', empty without one.
std::string_view ParentOf(std::string_view path);
/// The text after the last '/', all of it without one.
std::string_view LeafOf(std::string_view path);

/// A file's path as the path of an address: percent-encoded but for '/' and the characters that need no encoding, so
/// that spaces, '#', '?' and '%' in names survive.
std::string UrlPath(std::string_view path);

}  // namespace library_ids
