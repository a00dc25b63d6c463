#include "app/shell/recent_files.h"

#include <algorithm>

#include "base/message/qk_message.h"

namespace {

QK_String KeyAt(int index) {
    return QK_String::StringWithFormat("RecentFile%d", index + 1);
}

}  // namespace

RecentFiles::RecentFiles(QK_Message& prefs) : fPrefs(prefs) {
    for (int index = 0; index < kMaxFiles; ++index) {
        const QK_Path file = prefs.GetString(KeyAt(index));
        if (std::ranges::count(fFiles, file) == 0)
            fFiles.push_back(file);
    }
    Store();
}

QK_Path RecentFiles::At(int index) const {
    return index >= 0 && index < std::ssize(fFiles) ? fFiles[index] : QK_Path();
}

void RecentFiles::Add(const char* path) {
    const QK_Path file = path;
    if (!file.FileExists())
        return;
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
