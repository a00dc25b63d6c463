#pragma once

#include <vector>

#include "base/io/qk_path.h"

class QK_Message;

/// The documents that were last opened or saved, the newest first, as they are kept in the preferences.
///
/// Other copies of the program running beside this one keep theirs in the same settings file, and each writes it at
/// once: a change starts from the list in the file, not from the one read at start, so that no copy wipes what
/// another added meanwhile.
class RecentFiles {
public:
    static constexpr int kMaxFiles = 10;

    /// Files that no longer exist are left out of the list shown, and stay in `prefs` until the list is next changed.
    explicit RecentFiles(QK_Message& prefs);

    /// Empty when out of range.
    QK_Path At(int index) const;
    /// `onDisk`, the settings file as it is now, holds the list that another copy may have changed since this one read
    /// or wrote it, and the change starts from that; null when the file could not be read.
    void Add(const char* path, const QK_Message* onDisk);
    void Clear();

private:
    void Store();

    QK_Message& fPrefs;
    std::vector<QK_Path> fFiles;
};
