/*
 * Reads and sorts a folder's names on construction, then hands them out once, front to back.
 */
#include "base/io/qk_file_lister.h"

#include <dirent.h>

#include <algorithm>

QK_FileLister::QK_FileLister(const char* folder, bool showHidden) : fFolder(folder) {
    DIR* listing = opendir(fFolder);
    if (!listing)
        return;
    while (const dirent* entry = readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != ".." && (showHidden || !name.starts_with('.')))
            fEntries.emplace_back(name);
    }
    closedir(listing);
    // readdir promises no order, so sorting is what makes the listing repeatable.
    std::sort(fEntries.begin(), fEntries.end());
}

const char* QK_FileLister::GetNextFile() {
    return fPosition < fEntries.size() ? fEntries[fPosition++].Buffer() : nullptr;
}
