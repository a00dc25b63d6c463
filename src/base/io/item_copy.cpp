#include "base/io/item_copy.h"

#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "base/io/creation_record.h"
#include "base/io/qk_dir_lister.h"

namespace {

namespace fs = std::filesystem;

/// The folder's own path, links resolved; empty when it cannot be found.
fs::path Resolved(const QK_Path& folder) {
    std::error_code error;
    fs::path resolved = fs::canonical(folder.Std(), error);
    return error ? fs::path() : resolved;
}

/// Whether `outer` is `inner` or holds it.
bool HoldsOrIs(const fs::path& outer, const fs::path& inner) {
    const auto [end, unused] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return end == outer.end();
}

/// `copying` holds the folders being mirrored, outermost first, links resolved. A folder that is one of them or holds
/// one, as a link back up the tree or two folders that link to each other make it, is not mirrored again: it would
/// hold itself again at each level until the system stops following links.
bool Mirror(const QK_Path& source, const QK_Path& target, std::vector<FileCopy>* files, std::vector<fs::path>& copying,
            CopyFailure* failure) {
    const int error = MakeFolder(target);
    bool madeAll = error == 0;
    if (!madeAll && failure && failure->fPath.IsEmpty())
        *failure = {target, error};
    QK_DirLister lister;
    lister.Add(source);
    while (const QK_Path* entry = lister.GetNextFilePath()) {
        const QK_Path copy = target.Child(entry->Name());
        if (entry->DirExists() && !entry->Name().BeginsWith(".")) {
            fs::path folder = Resolved(*entry);
            if (folder.empty()) {
                madeAll &= Mirror(*entry, copy, files, copying, failure);
                continue;
            }
            if (std::ranges::any_of(copying, [&](const fs::path& outer) { return HoldsOrIs(folder, outer); }))
                continue;
            copying.push_back(std::move(folder));
            madeAll &= Mirror(*entry, copy, files, copying, failure);
            copying.pop_back();
        } else if (files && IsPlainFile(*entry)) {
            files->push_back({*entry, copy});
        }
    }
    return madeAll;
}

}  // namespace

int MakeFolder(const QK_Path& path) {
    if (path.CreateDir())
        return 0;
    // The look that follows making a folder leaves errno saying it is missing, whatever stopped it: asking again tells.
    if (::mkdir(path.Buffer(), 0777) != 0)
        return errno;
    ScopedCreationRecord::Note(path.Std());
    return 0;
}

bool IsPlainFile(const QK_Path& path) {
    struct stat status {};
    return ::stat(path.Buffer(), &status) == 0 && S_ISREG(status.st_mode);
}

bool MirrorFolders(const QK_Path& source, const QK_Path& target, std::vector<FileCopy>* files, CopyFailure* failure) {
    std::vector<fs::path> copying;
    if (fs::path resolved = Resolved(source); !resolved.empty())
        copying.push_back(std::move(resolved));
    return Mirror(source, target, files, copying, failure);
}

bool CopyItem(const QK_Path& source, const QK_Path& target, CopyFailure* failure) {
    std::vector<FileCopy> files;
    if (!source.DirExists())
        files.push_back({source, target});
    else if (!MirrorFolders(source, target, &files, failure))
        return false;
    for (const FileCopy& file : files) {
        errno = 0;
        if (!file.fSource.CopyFile(file.fTarget)) {
            if (failure)
                *failure = {file.fTarget, errno};
            return false;
        }
    }
    return true;
}
