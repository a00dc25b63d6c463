#include "app/shell/recent_files.h"

#include <algorithm>

#include "base/message/qk_message.h"

namespace {

QK_String KeyAt(int index) {
    return QK_String::StringWithFormat("RecentFile%d", index + 1);
}

/// The files of the list in `prefs` that still exist.
std::vector<QK_Path> ListIn(const QK_Message& prefs) {
    std::vector<QK_Path> files;
    for (int index = 0; index < RecentFiles::kMaxFiles; ++index) {
        const QK_Path file = prefs.GetString(KeyAt(index));
        if (std::ranges::count(files, file) == 0 && file.FileExists())
            files.push_back(file);
    }
    return files;
}

}  // namespace

// The preferences keep the list as it was read: a file dropped here is no change of this copy's, and writing it would
// make this copy's list win over one that another copy saved meanwhile.
RecentFiles::RecentFiles(QK_Message& prefs) : fPrefs(prefs), fFiles(ListIn(prefs)) {}

QK_Path RecentFiles::At(int index) const {
    return index >= 0 && index < std::ssize(fFiles) ? fFiles[index] : QK_Path();
}

void RecentFiles::Add(const char* path, const QK_Message* onDisk) {
    const QK_Path file = path;
    if (!file.FileExists())
        return;
    if (onDisk)
        fFiles = ListIn(*onDisk);
    std::erase(fFiles, file);
    fFiles.insert(fFiles.begin(), file);
    if (fFiles.size() > kMaxFiles)
        fFiles.pop_back();
    Store();
}

void RecentFiles::Clear() {
    fFiles.clear();
    Store();
}

void RecentFiles::Store() {
    std::erase_if(fFiles, [](const QK_Path& file) { return !file.FileExists(); });
    for (int index = 0; index < kMaxFiles; ++index) {
        if (index < std::ssize(fFiles)) {
            fPrefs.SetSecurePath(KeyAt(index), fFiles[index]);
        } else {
            fPrefs.Remove(KeyAt(index));
            fPrefs.Remove(KeyAt(index) + "_sec");
        }
    }
}
