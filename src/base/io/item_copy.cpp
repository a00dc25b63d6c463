#include "base/io/item_copy.h"

#include <sys/stat.h>
#include <algorithm>
#include <filesystem>

#include "base/io/qk_dir_lister.h"

namespace {

/// Whether `folder` is `inside` or holds it, as a link back up the tree makes it: mirrored, it would hold itself
/// again at each level until the system stops following links.
bool HoldsOrIs(const QK_Path& folder, const QK_Path& inside) {
    std::error_code error;
    const std::filesystem::path outer = std::filesystem::canonical(folder.Std(), error);
    if (error)
        return false;
    const std::filesystem::path inner = std::filesystem::canonical(inside.Std(), error);
    if (error)
        return false;
    const auto [end, unused] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return end == outer.end();
}

}  // namespace

bool IsPlainFile(const QK_Path& path) {
    struct stat status {};
    return ::stat(path.Buffer(), &status) == 0 && S_ISREG(status.st_mode);
}

bool MirrorFolders(const QK_Path& source, const QK_Path& target, std::vector<FileCopy>* files) {
    bool madeAll = target.CreateDir();
    QK_DirLister lister;
    lister.Add(source);
    while (const QK_Path* entry = lister.GetNextFilePath()) {
        const QK_Path copy = target.Child(entry->Name());
        if (entry->DirExists() && !entry->Name().BeginsWith(".") && !HoldsOrIs(*entry, source))
            madeAll &= MirrorFolders(*entry, copy, files);
        else if (files && IsPlainFile(*entry))
            files->push_back({*entry, copy});
    }
    return madeAll;
}

bool CopyItem(const QK_Path& source, const QK_Path& target) {
    if (!source.DirExists())
        return source.CopyFile(target);
    std::vector<FileCopy> files;
    return MirrorFolders(source, target, &files) &&
           std::ranges::all_of(files, [](const FileCopy& file) { return file.fSource.CopyFile(file.fTarget); });
}
