/*
 * Builds item ids from a folder and a file, and takes them apart again through one shared split,
 * which FileOf and FolderOf call once the prefix is cut off. The path helpers work on plain text
 * and keep no state.
 */
#include "library/library_ids.h"

#include <cctype>
#include <cstring>

#include "base/text/percent_encode.h"

namespace library_ids {

namespace {

/// The text after the prefix, split at the first "::"; `after` is the whole text when there is none.
void Split(std::string_view rest, std::string_view& before, std::string_view& after) {
    const size_t mark = rest.find("::");
    // Without a mark both parts are the whole rest, so FileOf and FolderOf then agree.
    before = mark == std::string_view::npos ? rest : rest.substr(0, mark);
    after = mark == std::string_view::npos ? rest : rest.substr(mark + 2);
}

}  // namespace

std::string ProjectItem(std::string_view file, std::string_view folder) {
    // The folder must not hold "::", or the split would fall inside it.
    return "::" + std::string(folder) + "::" + std::string(file);
}

std::string LibraryItem(std::string_view file, std::string_view folder) {
    return '"' + std::string(folder) + "\"::" + std::string(file);
}

std::string FileOf(std::string_view id) {
    std::string_view before, after;
    if (IsProjectItem(id))
        Split(id.substr(2), before, after);
    else if (IsLibraryItem(id))
        Split(id.substr(1), before, after);
    else
        return std::string(id);
    return std::string(after);
}

std::string FolderOf(std::string_view id) {
    std::string_view before, after;
    if (IsProjectItem(id)) {
        Split(id.substr(2), before, after);
        return std::string(before);
    }
    if (IsLibraryItem(id)) {
        Split(id.substr(1), before, after);
        // For "ab"::c the part before is ab" and loses its quote. A part as long as the whole rest
        // means no mark was found, so nothing is cut; an empty one has nothing to remove.
        if (before.size() != id.size() - 1 && !before.empty())
            before.remove_suffix(1);  // the closing quote
        return std::string(before);
    }
    return std::string(id);
}

std::string_view ParentOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    // The view points into the caller's text; "/a" and "a" both give an empty parent.
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

std::string_view LeafOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string UrlPath(std::string_view path) {
    return PercentEncode(path, "/");
}

}  // namespace library_ids
