#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

/// Flushes an open file to the disk, as a replacement is flushed; a file system without such a flush counts as success.
bool FlushFileToDisk(int descriptor);
/// Flushes the folder that holds `path` to the disk, so that the names it holds last a crash; the same otherwise.
bool FlushFolderOfFile(const std::string& path);

/// Where a chain of symbolic links at `path` ends, even when nothing is there yet; `path` itself when it is no link.
/// Only the last name is followed, so that the folders keep the names the path reaches them by.
std::string WhereLinksLead(const std::string& path);

/// `path` without its steps back, "folder/.." and ".", as the system takes them: one after a folder that is a link
/// goes back from where the link leads.
std::string WithoutStepsBack(const std::string& path);

/// The one safe way to write a file: into a temporary sibling, which `Commit` flushes to the disk, checks and renames
/// over the target. Until then, and after any failure, the old file is whole. A symbolic link is followed, the old
/// file's permissions are kept, and a write-protected file is refused. A target that is no regular file (a device, a
/// pipe) is written directly; a named pipe that nobody reads is refused.
///
/// Where the file system allows it, the sibling has no name until `Commit` links it in just before the rename, so
/// that a writer killed on the way leaves nothing behind. A named sibling (".NAME.ID.EXT") is locked while its writer
/// lives; the next save of the same file removes those that a killed writer left.
///
///     FileReplacement replacement(path);
///     return replacement.IsOpen() && Encode(replacement.File()) && replacement.Commit();
class FileReplacement {
public:
    explicit FileReplacement(const char* targetPath);
    /// For a file of `wholeSize` bytes, written from its start: in a scope that writes replaced files again it may be
    /// written over the bytes of an old file, which `Commit` cuts to that size.
    FileReplacement(const char* targetPath, size_t wholeSize);
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();  ///< Discards what was not committed.

    bool IsOpen() const { return fFile != nullptr; }

    /// The temporary file, open for writing, seeking and reading. Do not close it. `Commit` notices failed writes.
    FILE* File() const { return fFile; }
    /// Its path, for a library that opens the file itself and has closed it before `Commit`. The extension is the
    /// target's. Asking for it gives the sibling a name.
    const char* TempPath();
    /// A path by which a library can open the temporary file itself, and write it, while this object lives. While the
    /// file has no name this is its descriptor's entry under /proc, so that a writer killed on the way still leaves
    /// nothing behind; otherwise it is the sibling's path. The target's name tells a library the file's type.
    std::string OpenablePath();

    [[nodiscard]] bool Commit();

    /// The errno of the step that failed; 0 when none has.
    int ErrorNumber() const { return fErrorNumber; }

    /// How often this process has asked for a file or folder to be flushed to the disk: each costs a wait for it.
    static int64_t DiskFlushes();

private:
    bool Open();
    /// For a target that is no regular file.
    bool OpenDirectly();
    bool CreateTemporary(unsigned permissions);
    bool CreateSibling(unsigned permissions);
    bool NameUnnamedSibling();
    /// Writes into a file of the folder that a replacement before put aside, instead of making one.
    bool ReuseSpare();
    bool Finish();
    bool PutInPlace();
    void Discard();
    void NameSibling(const std::string& name);
    std::string TargetName() const;

    std::string fTargetPath;
    std::string fTempPath;  ///< Empty while the sibling has no name.
    std::string fTempName;  ///< Its name in the target's folder.
    /// The target's folder, through which its files are reached by name, since a sibling's path may be longer than a
    /// path may be where the target's is not. -1 for a target that is written directly.
    int fFolder = -1;
    FILE* fFile = nullptr;
    bool fHasSibling = false;  ///< A named one, ours to remove.
    bool fUnnamed = false;
    bool fReused = false;  ///< The sibling is a replaced file written again.
    /// Of a file written whole, which may go over an old one's bytes; -1 for any other.
    int64_t fWholeSize = -1;
    int fErrorNumber = 0;
};

/// While one lives, what this thread writes through `FileReplacement` is checked and renamed into place but not forced
/// to the disk: for a folder of temporary files that are read once and then removed, where waiting for the disk buys
/// nothing. Scopes nest; other threads keep flushing.
class ScopedUnflushedWrites {
public:
    ScopedUnflushedWrites();
    ~ScopedUnflushedWrites();
    ScopedUnflushedWrites(const ScopedUnflushedWrites&) = delete;
    ScopedUnflushedWrites& operator=(const ScopedUnflushedWrites&) = delete;

    /// Whether this thread is inside one.
    static bool Active();

private:
    bool fWasActive;
};

/// While one lives, each file that this thread puts in place through `FileReplacement` is flushed to the disk before
/// it takes its name, as always, but the folders that name them are flushed once each, when the outermost scope ends:
/// for an export of many files into a few folders. Until then a crash may lose a new name, never a whole file. Each
/// folder is also cleared once, at its first file, of the temporary siblings that killed writers left beside any of
/// its files, instead of at each file for its own; those too young then are cleared by the file they belong to.
///
/// In a scope that writes replaced files again, a file that replaces another exchanges names with it, and the old
/// file, when nothing but that name held it, is written again as the next replaced file of its folder: a sequence
/// written over the files of one before makes and frees one file instead of one a frame (a file system without a
/// journal looks past every file freed in the last half minute for each new one). Until the outermost scope ends and
/// removes it, the old file lies in the folder under a hidden sibling's name: only for writers that do not read the
/// folder they write.
class ScopedFolderFlushesAtEnd {
public:
    enum ReplacedFiles { kReplacedFilesRemoved, kReplacedFilesWrittenAgain };

    /// With `shared`, a scope of another thread that outlives this one, what this thread writes joins it.
    explicit ScopedFolderFlushesAtEnd(ScopedFolderFlushesAtEnd* shared = nullptr);
    explicit ScopedFolderFlushesAtEnd(ReplacedFiles replaced);
    ~ScopedFolderFlushesAtEnd();
    ScopedFolderFlushesAtEnd(const ScopedFolderFlushesAtEnd&) = delete;
    ScopedFolderFlushesAtEnd& operator=(const ScopedFolderFlushesAtEnd&) = delete;

    /// The outermost scope of this thread; null for none.
    static ScopedFolderFlushesAtEnd* Current();
    /// Remembers the folder for the end of the outermost scope; false when this thread is in none.
    static bool Defer(const std::string& folder);
    /// True the first time that this thread's scope is asked about `folder`; false after, and outside any scope.
    static bool FirstSweepOf(const std::string& folder);
    /// Keeps a sibling that was too young to clear at its folder's sweep for the file that it belongs to.
    static void PutOff(std::string sibling);
    /// The siblings put off for the file at `target`, which this thread's scope then forgets.
    static std::vector<std::string> TakePutOffSiblingsOf(const std::string& target);
    /// A replaced file of `folder` kept by `KeepSpare`, open and locked, its name there in `name`; -1 for none.
    static int TakeSpare(const std::string& folder, std::string* name);
    /// Whether this thread's scope writes replaced files again.
    static bool WritesReplacedFilesAgain();
    /// Keeps the regular file `name` of `folder` (open as `folderDescriptor`), just put aside by a replacement, for the
    /// next replacement in the folder: only while no other name, descriptor or mapping holds it, and it carries no
    /// extended attributes. False when it is not kept; it is then the caller's to remove.
    static bool KeepSpare(int folderDescriptor, const std::string& folder, const std::string& name);

private:
    /// A file put aside by a replacement, to be written again.
    struct Spare {
        std::string folder;
        std::string name;
        int descriptor = -1;
        /// Its folder, through which it is removed at the end: its path may be longer than a path may be.
        int folderDescriptor = -1;
    };
    ScopedFolderFlushesAtEnd* fPrevious;
    ScopedFolderFlushesAtEnd* fTarget;  ///< This, unless it joins another.
    std::mutex fLock;                   ///< Guards the folders, which the threads that join add to.
    std::vector<std::string> fFolders;  ///< In the order they were first named.
    std::vector<std::string> fSwept;    ///< Cleared of stale siblings.
    std::vector<std::string> fPutOff;   ///< Paths of siblings too young at their folder's sweep.
    std::vector<Spare> fSpares;
    bool fWritesReplacedAgain = false;
};

/// Removes the temporary siblings of the file at `targetPath` that killed writers left, as its next replacement would:
/// for a file that is read at the start of a run and written only at its end.
void RemoveLeftTemporariesOf(const char* targetPath);

/// Makes `contents` the whole of a file, by way of a `FileReplacement`. On failure `errorNumber`, when given, is set to
/// the errno of the step that failed.
[[nodiscard]] bool ReplaceFileContents(const char* path, std::string_view contents, int* errorNumber = nullptr);

/// Reads the whole of a regular file. On failure `contents` is left alone.
[[nodiscard]] bool ReadFileContents(const char* path, std::string* contents);

/// A file, not a folder, nor a pipe or device, whose opening could wait for ever. An alias counts as its target.
bool IsRegularFile(const char* path);
