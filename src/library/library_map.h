#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "base/io/file_stamp.h"
#include "base/message/qk_message.h"

/// The user's library folders and the files they refer to, kept in a message file. Each folder is a sub-message
/// stored in its parent under the folder's whole path ("My Library/Props/Trees" lies in "My Library/Props"); each
/// file is an entry of its folder, keyed by the file's absolute path, whose value is its access bookmark. Every change
/// is saved at once, and a change that cannot be saved is not made. What another program (another copy of this one)
/// saved in the file meanwhile is taken in before each change and each save, so that neither loses the other's
/// work. Not thread-safe: its owner locks.
class LibraryMap {
public:
    /// `topLabel` names the top folder, which is made whenever it is missing.
    LibraryMap(std::string file, std::string topLabel);

    /// A missing file gives an empty top folder. A damaged one is moved aside, with ".unreadable" added to its name,
    /// or ".unreadable.2" and so on when that name is taken, so that no copy kept aside is ever overwritten; it is
    /// copied there where it cannot be moved. One that could be kept nowhere is never replaced by a save: every change
    /// is refused until it is moved, removed or mended. Folder keys are repaired to their parent's key, "/" and their
    /// name.
    void Load();
    /// By temporary file and rename, after taking in what another program saved. False when it could not be written,
    /// or would replace a damaged file that could not be kept aside.
    bool Save();
    /// Reads the file again when another program has replaced or changed it since this map last read or wrote it,
    /// and it reads whole; else the map stays as it is.
    void TakeOutsideChanges();
    /// Whether a change was refused since the last call because the map could not be saved; clears it.
    bool TakeSaveFailure() { return std::exchange(fSaveFailed, false); }
    /// Whether the last `Load` found the file damaged and began empty; clears it. `keptAs` gets the name the damaged
    /// file was moved to, empty when it could not be moved.
    bool TakeUnreadable(std::string& keptAs) {
        keptAs = std::exchange(fKeptAside, {});
        return std::exchange(fUnreadable, false);
    }

    const QK_Message& Root() const { return fRoot; }
    const std::string& TopLabel() const { return fTopLabel; }
    /// Null for an empty id or a folder that does not exist.
    QK_Message* Folder(std::string_view id) const;
    bool FolderExists(std::string_view id) const { return Folder(id) != nullptr; }
    /// True when the id names a file entry of some folder.
    bool ListsFile(std::string_view path) const;

    /// Whether a folder may have that name: it is not empty, and holds neither "/" nor "::", which would break the ids.
    static bool IsFolderName(std::string_view name);
    /// The new folder's key, or empty when the parent is missing, the name is no folder's name, or the folder exists.
    std::string AddFolder(std::string_view parent, std::string_view name);
    /// Moves a file entry or a folder into `target`. False when nothing moved: an unknown source or target, the same
    /// folder, a folder moved into itself or a descendant, or a map that cannot be saved.
    bool MoveFile(std::string_view fromFolder, std::string_view path, std::string_view target);
    bool MoveFolder(std::string_view folder, std::string_view target);
    /// Whether `RemoveFile` and `RemoveFolder` would find something to remove. A top folder has no parent to be
    /// removed from.
    bool HoldsFile(std::string_view folder, std::string_view path) const;
    bool CanRemoveFolder(std::string_view folder) const;
    /// False when nothing was removed.
    bool RemoveFile(std::string_view folder, std::string_view path);
    bool RemoveFolder(std::string_view folder);
    /// With `replace` false, a file the folder holds keeps its bookmark. False when the folder is missing.
    bool AddFile(std::string_view folder, std::string_view path, bool replace);

private:
    static QK_Message* FolderIn(QK_Message& root, std::string_view id);
    /// Saves the changed copy of the map and makes it the map; false, keeping the map, when it cannot be saved.
    bool Commit(QK_Message changed);
    void EnsureTopFolder();
    /// Whether the file is still the damaged one that the last load could not keep aside.
    bool HoldsDamagedFile() const;

    std::string fFile;
    std::string fTopLabel;
    QK_Message fRoot;
    FileStamp fStamp;  ///< The file as this map last read or wrote it; of no file when it was missing.
    bool fSaveFailed = false;
    bool fUnreadable = false;
    std::string fKeptAside;  ///< Where the damaged file went at the last load.
    FileStamp fDamaged;      ///< The damaged file that the last load could keep nowhere; of no file when none.
};
