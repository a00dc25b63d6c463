#pragma once

#include <string>

// Whole-path operations of the file-system layer. Paths are UTF-8 with '/' between folders.
namespace fs {

/// The sidecar that carries a file's resource fork and Finder information: a/b.txt gives a/._b.txt.
std::string ufs_name(const std::string& path);
/// The folder part of a path (empty when it has no '/').
std::string folder_part(const std::string& path);
/// The last name of a path.
std::string last_name(const std::string& path);

bool exists(const std::string& path);
/// Whether the file's sidecar exists (its resource fork and Finder information live there).
bool exists_ufs(const std::string& path);
inline bool exists_rsrc(const std::string& path) {
    return exists_ufs(path);
}
/// The names of the streams another file system keeps beside a file; no operation here makes them.
inline std::string ntfs_rsrc_name(const std::string& path) {
    return path + ":AFP_Resource";
}
inline std::string ntfs_info_name(const std::string& path) {
    return path + ":AFP_AfpInfo";
}
bool is_ntfs_rsrc_name(const std::string& path);
bool is_ntfs_info_name(const std::string& path);
inline bool is_ntfs(const std::string&) {
    return false;
}
inline bool exists_ntfs(const std::string&) {
    return false;
}
/// Whether the path is a symbolic link itself (what aliases are here).
bool is_link(const std::string& path);
/// The path as given: links are followed by the system where they are used.
inline std::string resolve_link(const std::string& path) {
    return path;
}
inline std::string make_absolute(const std::string& path) {
    return path;
}
inline std::string real_name(const std::string& path) {
    return path;
}
inline std::string real_path(const std::string& path) {
    return path;
}
inline std::string adjust(const std::string& path) {
    return path;
}
bool is_directory(const std::string& path);
/// A name the system accepts: trailing blanks removed, NUL bytes written as hexadecimal digits in brackets.
std::string normalize(const std::string& path);
/// `path` when free, else folder/name_i.ext for the first free i; throws "cannot resolve a name conflict" after
/// `tries`.
std::string make_unique(const std::string& path, unsigned long tries);
/// Creates the folders leading to `path`.
void create_parents(const std::string& path);
std::string temp_directory();

/// Deletes a file (with its sidecar) or an empty folder.
void unlink(const std::string& path, bool raise);
/// Deletes a file, or a folder with everything in it. A link is deleted itself, never what it points to.
void unlink_with_children(const std::string& path, bool raise);
/// Moves a file or a folder tree, its sidecars with it; returns the destination used.
std::string move(const std::string& from, const std::string& to, bool replace, bool rename_on_failure, bool raise);
/// Copies a file or a folder tree, its sidecars with it; returns the destination used.
std::string copy(const std::string& from, const std::string& to, bool replace, bool rename_on_failure, bool raise);

}  // namespace fs
