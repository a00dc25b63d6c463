#include "app/shell/folder_additions.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace fs = std::filesystem;

namespace {

/// More than any file system's times are coarse.
constexpr std::chrono::seconds kClockCoarseness(2);

/// Every item below `folder`, as `visit(entry)` sees it, links not followed. What cannot be read is passed over.
template <class Visit>
void ForEachItemBelow(const fs::path& folder, Visit visit) {
    std::error_code error;
    fs::recursive_directory_iterator items(folder, fs::directory_options::skip_permission_denied, error);
    for (const fs::recursive_directory_iterator end; !error && items != end; items.increment(error))
        visit(*items);
}

}  // namespace

FolderAdditions::FolderAdditions(const QK_Path& folder)
    : fFolder(folder.Std()), fStart(fs::file_time_type::clock::now() - kClockCoarseness) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(fFolder, error);
    fWasThere = fs::exists(status);
    // The folder may be a link to the user's folder elsewhere, which the job writes into as into the folder.
    if (!fs::is_directory(fs::status(fFolder, error)))
        return;
    ForEachItemBelow(fFolder, [this](const fs::directory_entry& item) {
        fBefore.insert(item.path().lexically_relative(fFolder).string());
    });
}

void FolderAdditions::Remove() const {
    std::vector<fs::path> added;
    ForEachItemBelow(fFolder, [&](const fs::directory_entry& item) {
        std::error_code error;
        const fs::file_status status = item.symlink_status(error);
        if (error || fs::is_symlink(status) || fBefore.contains(item.path().lexically_relative(fFolder).string()))
            return;
        if (item.last_write_time(error) >= fStart && !error)
            added.push_back(item.path());
    });
    // A folder's path sorts before those of what it holds.
    std::sort(added.rbegin(), added.rend());
    std::error_code error;
    for (const fs::path& item : added)
        fs::remove(item, error);  // a folder that still holds something stays
    // Whatever stood at its name, a file of the user's say, stays.
    if (!fWasThere && fs::is_directory(fs::symlink_status(fFolder, error)))
        fs::remove(fFolder, error);
}
