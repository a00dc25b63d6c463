/*
 * Keeps a tree of folders and file entries in memory in step with one message file. Each change
 * first takes in what was written from outside, copies the whole tree, edits the copy through
 * FolderIn and hands it to Commit, which writes it before it replaces the tree in memory. A failed
 * write therefore leaves the old tree in use. One file stamp tells this map's own writes from
 * outside ones, and another marks a damaged file that no write may replace.
 */
#include "library/library_map.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

#include "base/io/file_replacement.h"
#include "base/io/kept_aside.h"
#include "base/io/qk_file_stream.h"
#include "base/io/qk_secure_access.h"
#include "library/library_ids.h"

using library_ids::LeafOf;
using library_ids::ParentOf;

namespace {

/// Every folder key becomes its parent's key, "/" and its own name.
void RepairKeys(QK_Message& folder, const std::string& folderPath) {
    for (int i = 0; i < folder.CountKeys(); ++i) {
        if (!folder.ValueIsQK_Message(i))
            continue;
        std::string key = folder.GetKeyName(i);
        // Within "My Library/Props", a folder keyed "Old/Trees" becomes "My Library/Props/Trees".
        // At the top, where the path is empty, the bare name is the key.
        if (ParentOf(key) != folderPath) {
            key = folderPath.empty() ? std::string(LeafOf(key)) : folderPath + "/" + std::string(LeafOf(key));
            folder.SetKeyName(i, key.c_str());
        }
        // Going down with the repaired key matters, as the keys below are checked against it.
        RepairKeys(*folder.GetMessage(key.c_str()), key);
    }
}

/// Gives each moved sub-folder the key under its new parent.
void Rekey(QK_Message& folder, const std::string& folderPath) {
    for (int i = 0; i < folder.CountKeys(); ++i) {
        // File entries keep their keys, which are absolute paths and do not depend on the folder.
        if (!folder.ValueIsQK_Message(i))
            continue;
        const std::string key = folderPath + "/" + std::string(LeafOf(folder.GetKeyName(i)));
        folder.SetKeyName(i, key.c_str());
        Rekey(*folder.GetMessage(key.c_str()), key);
    }
}

std::string BookmarkOf(std::string_view path) {
    const QK_SecureAccess access(QK_Path(std::string(path).c_str()), nullptr, true);
    return access.SerializedSecurityInfo().Std();
}

/// Moves a damaged file to its name with ".unreadable" added, or ".unreadable.2" and so on when that is taken: no
/// copy kept earlier is ever replaced. Where the folder can neither refuse to replace in a rename nor make links, the
/// bytes are copied there instead and the damaged file removed. Gives the name it was kept as, or nothing when it could
/// not be kept.
std::string SetAside(const std::string& file) {
    // Each try gives 0 or an errno value; EEXIST means that this name is taken.
    return KeepAside(file, [&file](const std::string& aside) {
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return 0;
        // A file system that cannot refuse to replace: a link is made only where no file is.
        if (errno != EINVAL)
            return errno;
        // The link is a second name for the same file, so removing the first name completes the
        // move.
        if (::link(file.c_str(), aside.c_str()) == 0) {
            ::unlink(file.c_str());
            return 0;
        }
        if (errno == EEXIST)
            return errno;
        std::string bytes;
        if (!ReadFileContents(file.c_str(), &bytes))
            return EIO;
        // The copy holds every byte: the damaged map goes, or each start would keep and report it again.
        const int error = CopyWhereNoFileIs(aside, bytes);
        // The damaged file goes only once its copy has been written without error.
        if (error == 0)
            ::unlink(file.c_str());
        return error;
    });
}

bool IsBelowOrSame(std::string_view folder, std::string_view ancestor) {
    // The character after the ancestor must be a slash: "My Library/Props2" starts with "My
    // Library/Props" but has "2" at index 16. The index is in range, as a longer string is certain
    // here.
    return folder == ancestor || (folder.starts_with(ancestor) && folder[ancestor.size()] == '/');
}

}  // namespace

LibraryMap::LibraryMap(std::string file, std::string topLabel)
    : fFile(std::move(file)), fTopLabel(std::move(topLabel)) {}

void LibraryMap::Load() {
    fRoot.ClearKeys();
    fUnreadable = false;
    fKeptAside.clear();
    fDamaged = {};
    // The stamp is taken before reading, so a write that comes during the read differs from it and
    // is noticed later.
    fStamp = FileStamp::Of(fFile.c_str());
    if (fStamp.Size() > 0) {
        // A map that cannot be read whole is kept aside rather than overwritten by what could be read of it.
        if (fRoot.Load(fFile.c_str()) != QK_Message::FileLoad::kRead) {
            // Whatever was read before the damage showed is dropped, so the map begins empty.
            fRoot.ClearKeys();
            fKeptAside = SetAside(fFile);
            fUnreadable = true;
            // With no file on record, a whole file that appears here later counts as an outside
            // change and is read.
            fStamp = {};
            // The user is told that a file that could not be kept aside stays: no save may replace it.
            if (fKeptAside.empty())
                fDamaged = FileStamp::Of(fFile.c_str());
        }
    }
    EnsureTopFolder();
    RepairKeys(fRoot, "");
}

void LibraryMap::TakeOutsideChanges() {
    const FileStamp now = FileStamp::Of(fFile.c_str());
    // A file that has vanished does not empty the map; the next save writes it again.
    if (!now.IsFound() || now == fStamp)
        return;
    // Reading into a separate message keeps the map untouched when the file is not whole. The old
    // stamp then stays too, so the next call tries again.
    QK_Message theirs;
    if (theirs.Load(fFile.c_str()) != QK_Message::FileLoad::kRead)
        return;
    // The whole tree is replaced, so folder pointers obtained earlier must not be used after this
    // call.
    fRoot = std::move(theirs);
    fStamp = now;
    EnsureTopFolder();
    RepairKeys(fRoot, "");
}

// AddFolder needs an existing parent and so cannot make a top folder; this has to run after each
// read of the file.
void LibraryMap::EnsureTopFolder() {
    if (!fRoot.ValueIsQK_Message(fTopLabel.c_str()))
        fRoot.Set(fTopLabel.c_str(), new QK_Message);
}

bool LibraryMap::HoldsDamagedFile() const {
    // Comparing with the file as it is now lifts the refusal once that file is moved or mended,
    // without another Load.
    return fDamaged.IsFound() && FileStamp::Of(fFile.c_str()) == fDamaged;
}

// Unlike Commit, this tells of a failure by its result alone and leaves fSaveFailed as it was.
bool LibraryMap::Save() {
    TakeOutsideChanges();
    if (HoldsDamagedFile() || !fRoot.Save(fFile.c_str()))
        return false;
    // Without the new stamp, the map would take its own write for an outside change.
    fStamp = FileStamp::Of(fFile.c_str());
    return true;
}

QK_Message* LibraryMap::Folder(std::string_view id) const {
    // The pointer leads into the live tree even from a const map, and a change made through it is
    // not written until a save.
    return FolderIn(const_cast<QK_Message&>(fRoot), id);
}

QK_Message* LibraryMap::FolderIn(QK_Message& root, std::string_view id) {
    if (id.empty())
        return nullptr;
    QK_Message* folder = &root;
    std::string walked;
    size_t start = 0;
    // Keys are whole paths, so each step looks up a longer prefix. For "My Library/Props" that is
    // "My Library", then, from index 11, the full id; start becomes 17, past the length of 16, and
    // the walk ends. A missing folder ends it with null.
    while (folder && start <= id.size()) {
        const size_t slash = std::min(id.find('/', start), id.size());
        if (!walked.empty())
            walked += '/';
        walked += id.substr(start, slash - start);
        folder = folder->GetMessage(walked.c_str());
        start = slash + 1;
    }
    return folder;
}

bool LibraryMap::Commit(QK_Message changed) {
    if (HoldsDamagedFile() || !changed.Save(fFile.c_str())) {
        // Only a failed write is remembered here; a change refused for an unknown folder or name
        // never gets this far.
        fSaveFailed = true;
        return false;
    }
    fRoot = std::move(changed);
    fStamp = FileStamp::Of(fFile.c_str());
    return true;
}

bool LibraryMap::ListsFile(std::string_view path) const {
    const std::string key(path);
    bool found = false;
    // The lambda gets itself as an argument in order to recurse, and `found` stops the loops at
    // every level. Folder keys are not compared, so a folder's id is not taken for a file.
    auto walk = [&](auto&& self, const QK_Message& folder) -> void {
        for (int i = 0; i < folder.CountKeys() && !found; ++i) {
            if (folder.ValueIsQK_Message(i))
                self(self, *folder.GetMessage(folder.GetKeyName(i)));
            else
                found = key == folder.GetKeyName(i);
        }
    };
    walk(walk, fRoot);
    return found;
}

bool LibraryMap::IsFolderName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos && name.find("::") == std::string_view::npos;
}

std::string LibraryMap::AddFolder(std::string_view parent, std::string_view name) {
    TakeOutsideChanges();
    QK_Message next(fRoot);
    QK_Message* folder = FolderIn(next, parent);
    if (!folder || !IsFolderName(name))
        return {};
    const std::string key = std::string(parent) + "/" + std::string(name);
    // A taken name is refused here, whereas MoveFolder adds a number.
    if (folder->HasKey(key.c_str()))
        return {};
    folder->Set(key.c_str(), new QK_Message);
    return Commit(std::move(next)) ? key : std::string();
}

bool LibraryMap::MoveFile(std::string_view fromFolder, std::string_view path, std::string_view target) {
    TakeOutsideChanges();
    QK_Message next(fRoot);
    // Both folders are looked up in the same copy, so that removal and insertion are saved
    // together.
    QK_Message* source = FolderIn(next, fromFolder);
    QK_Message* destination = FolderIn(next, target);
    const std::string key(path);
    if (!source || !destination || source == destination || !source->HasKey(key.c_str()) ||
        source->ValueIsQK_Message(key.c_str()))
        return false;
    // The bookmark is copied out before its entry goes, and moves with the file instead of being
    // made anew.
    const std::string bookmark = source->GetString(key.c_str());
    source->Remove(key.c_str());
    destination->Set(key.c_str(), bookmark.c_str());
    return Commit(std::move(next));
}

bool LibraryMap::MoveFolder(std::string_view folder, std::string_view target) {
    TakeOutsideChanges();
    QK_Message next(fRoot);
    const std::string parentId(ParentOf(folder));
    QK_Message* source = FolderIn(next, parentId);
    QK_Message* destination = FolderIn(next, target);
    const std::string key(folder);
    // A target inside the moved folder would vanish with it on removal, before anything could be
    // put there.
    if (!source || !destination || parentId == target || IsBelowOrSame(target, folder) ||
        !source->ValueIsQK_Message(key.c_str()))
        return false;
    auto moved = std::make_unique<QK_Message>(*source->GetMessage(key.c_str()));
    const std::string base = std::string(target) + "/" + std::string(LeafOf(folder));
    std::string newKey = base;
    // When "My Library/Props" is taken, "My Library/Props 1" is tried, then "My Library/Props 2".
    for (int number = 1; destination->HasKey(newKey.c_str()); ++number)
        newKey = base + " " + std::to_string(number);
    source->Remove(key.c_str());
    // This needs the final key, number included, because the key of each folder below begins with
    // it.
    Rekey(*moved, newKey);
    destination->Set(newKey.c_str(), std::move(moved));
    return Commit(std::move(next));
}

bool LibraryMap::HoldsFile(std::string_view folder, std::string_view path) const {
    const QK_Message* source = Folder(folder);
    const std::string key(path);
    return source && source->HasKey(key.c_str()) && !source->ValueIsQK_Message(key.c_str());
}

bool LibraryMap::CanRemoveFolder(std::string_view folder) const {
    const QK_Message* parent = Folder(ParentOf(folder));
    return parent && parent->ValueIsQK_Message(std::string(folder).c_str());
}

bool LibraryMap::RemoveFile(std::string_view folder, std::string_view path) {
    TakeOutsideChanges();
    // The check comes after outside changes are taken in, and the copy is made from the same tree.
    // The folder is therefore sure to be found below, where the pointer is used unchecked.
    if (!HoldsFile(folder, path))
        return false;
    QK_Message next(fRoot);
    FolderIn(next, folder)->Remove(std::string(path).c_str());
    return Commit(std::move(next));
}

bool LibraryMap::RemoveFolder(std::string_view folder) {
    TakeOutsideChanges();
    if (!CanRemoveFolder(folder))
        return false;
    QK_Message next(fRoot);
    FolderIn(next, ParentOf(folder))->Remove(std::string(folder).c_str());
    return Commit(std::move(next));
}

bool LibraryMap::AddFile(std::string_view folder, std::string_view path, bool replace) {
    TakeOutsideChanges();
    QK_Message next(fRoot);
    QK_Message* target = FolderIn(next, folder);
    const std::string key(path);
    if (!target || key.empty())
        return false;
    // A file already listed counts as success, with nothing written and no new bookmark made.
    if (!replace && target->HasKey(key.c_str()))
        return true;
    target->Set(key.c_str(), BookmarkOf(path).c_str());
    return Commit(std::move(next));
}
