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

    /// Files that no longer exist are dropped.
    explicit RecentFiles(QK_Message& prefs);

    /// Empty when out of range.
    QK_Path At(int index) const;
    void Add(const char* path);
    void Clear();

    /// Puts the list of the settings file into `prefs`, as it is before they are written over it at the end of a run.
    /// A file that cannot be read whole leaves `prefs` as they are.
    static void TakeFromSettingsFile(QK_Message& prefs);

private:
    void ReadSettingsFile();
    void Store();

    QK_Message& fPrefs;
    std::vector<QK_Path> fFiles;
};
