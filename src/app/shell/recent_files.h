#pragma once

#include <vector>

#include "base/io/qk_path.h"

class QK_Message;

/// The documents that were last opened or saved, the newest first, as they are kept in the preferences.
class RecentFiles {
public:
    static constexpr int kMaxFiles = 10;

    /// Files that no longer exist are dropped.
    explicit RecentFiles(QK_Message& prefs);

    /// Empty when out of range.
    QK_Path At(int index) const;
    void Add(const char* path);
    void Clear();

private:
    void Store();

    QK_Message& fPrefs;
    std::vector<QK_Path> fFiles;
};
