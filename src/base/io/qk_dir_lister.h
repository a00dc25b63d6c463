#pragma once

#include <optional>
#include <vector>

#include "base/io/qk_file_lister.h"

/// The full paths of everything in several folders, one folder after the other, hidden entries included.
class QK_DirLister {
public:
    void Add(const char* folder);
    void Add(QK_Path* folder);  ///< Takes the path over.

    /// Valid until the next call; null at the end.
    const QK_Path* GetNextFilePath();

private:
    std::vector<QK_Path> fFolders;
    size_t fCurrent = 0;
    std::optional<QK_FileLister> fLister;
    QK_Path fPath;
};
