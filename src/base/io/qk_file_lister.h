#pragma once

#include <vector>

#include "base/io/qk_path.h"

/// The names in one folder, files and folders alike, as they were when the lister was made, in byte order. A folder
/// that cannot be read has none.
class QK_FileLister {
public:
    /// Hidden names are those that begin with a point. "." and ".." are never listed.
    explicit QK_FileLister(const char* folder, bool showHidden = false);

    const char* GetNextFile();  ///< Null at the end.

    const QK_Path& Folder() const { return fFolder; }
    const std::vector<QK_String>& Names() const { return fEntries; }

private:
    QK_Path fFolder;
    std::vector<QK_String> fEntries;
    size_t fPosition = 0;
};
