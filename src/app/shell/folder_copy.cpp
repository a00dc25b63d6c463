#include "app/shell/folder_copy.h"

#include <algorithm>

#include "base/io/qk_dir_lister.h"

bool MirrorFolders(const QK_Path& source, const QK_Path& target, std::vector<FileCopy>* files) {
    bool madeAll = target.CreateDir();
    QK_DirLister lister;
    lister.Add(source);
    while (const QK_Path* entry = lister.GetNextFilePath()) {
        const QK_Path copy = target.Child(entry->Name());
        if (entry->DirExists() && !entry->Name().BeginsWith("."))
            madeAll &= MirrorFolders(*entry, copy, files);
        else if (files && entry->FileExists())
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

bool ReplaceFolder(const QK_Path& target, QK_Path fresh) {
    if (!target.DirExists())
        return fresh.RenameFile(target.Name());

    QK_Path old = target;
    if (!old.RenameFile(QK_Path(target + "-replaced").RenameOnConflict("-").Name()))
        return false;
    if (!fresh.RenameFile(target.Name())) {
        old.RenameFile(target.Name());
        return false;
    }
    old.RemoveDir(false);
    return true;
}
