#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "base/io/qk_path.h"

/// What a folder held before a job that writes many files into it, so that after a failure the job can take away
/// what it added and leave the folder as it was: the files and folders below it that were not there, and that were made
/// since. What was there stays, even where the job replaced it, and so does a link, which the job does not make.
class FolderAdditions {
public:
    explicit FolderAdditions(const QK_Path& folder);

    /// Removes what was added, the deepest first. A folder that was added goes only when it is then empty; the folder
    /// itself too, when it was not there before.
    void Remove() const;

private:
    std::filesystem::path fFolder;
    bool fWasThere = false;         ///< Anything at the folder's path.
    std::set<std::string> fBefore;  ///< By their paths from the folder.
    /// A little before the start, as file systems keep times more coarsely than the clock.
    std::filesystem::file_time_type fStart;
};
