#include "app/shell/folder_copy.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/io/qk_dir_lister.h"

namespace {

constexpr size_t kMaxNameBytes = 255;
/// What a number for a conflict adds: its separator and up to seven digits.
constexpr size_t kConflictNumberBytes = 8;

/// Whether the byte continues a character of UTF-8 rather than starting one.
bool ContinuesCharacter(char byte) {
    constexpr unsigned kContinuationMask = 0xC0;
    constexpr unsigned kContinuation = 0x80;
    return (static_cast<unsigned char>(byte) & kContinuationMask) == kContinuation;
}

}  // namespace

QK_Path FreeSiblingFolder(const QK_Path& target, const char* suffix) {
    std::string name = target.Name().Std();
    const size_t room = kMaxNameBytes - std::min(std::strlen(suffix) + kConflictNumberBytes, kMaxNameBytes);
    if (name.size() > room) {
        size_t end = room;
        while (end > 0 && ContinuesCharacter(name[end]))
            --end;
        name.resize(end);
    }
    return target.Parent().Child((name + suffix).c_str()).RenameOnConflict("-");
}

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

bool ReplaceFolder(const QK_Path& target, QK_Path fresh, const std::function<bool()>& finish) {
    const QK_String freshName = fresh.Name();
    const auto finished = [&] {
        if (!finish || finish())
            return true;
        fresh.RenameFile(freshName);
        return false;
    };
    if (!target.DirExists())
        return fresh.RenameFile(target.Name()) && finished();

    QK_Path old = target;
    if (!old.RenameFile(FreeSiblingFolder(target, "-replaced").Name()))
        return false;
    if (!fresh.RenameFile(target.Name()) || !finished()) {
        old.RenameFile(target.Name());
        return false;
    }
    old.RemoveDir(false);
    return true;
}
