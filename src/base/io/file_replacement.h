#pragma once

#include <cstdio>
#include <string>
#include <string_view>

/// The one safe way to write a file: into a temporary sibling, which `Commit` flushes to the disk, checks and renames
/// over the target. Until then, and after any failure, the old file is whole. A symbolic link is followed, the old
/// file's permissions are kept, and a write-protected file is refused. A target that is no regular file (a device, a
/// pipe) is written directly.
///
///     FileReplacement replacement(path);
///     return replacement.IsOpen() && Encode(replacement.File()) && replacement.Commit();
class FileReplacement {
public:
    explicit FileReplacement(const char* targetPath);
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();  ///< Discards what was not committed.

    bool IsOpen() const { return fFile != nullptr; }

    /// The temporary file, open for writing, seeking and reading. Do not close it. `Commit` notices failed writes.
    FILE* File() const { return fFile; }
    /// Its path, for a library that opens the file itself and has closed it before `Commit`. The extension is the
    /// target's.
    const char* TempPath() const { return fTempPath.c_str(); }

    [[nodiscard]] bool Commit();

    /// The errno of the step that failed; 0 when none has.
    int ErrorNumber() const { return fErrorNumber; }

private:
    bool Open();
    bool CreateSibling(unsigned permissions);
    bool Finish();
    void Discard();

    std::string fTargetPath;
    std::string fTempPath;
    FILE* fFile = nullptr;
    bool fHasSibling = false;
    int fErrorNumber = 0;
};

/// Makes `contents` the whole of a file, by way of a `FileReplacement`.
[[nodiscard]] bool ReplaceFileContents(const char* path, std::string_view contents);

/// Reads the whole of a regular file. On failure `contents` is left alone.
[[nodiscard]] bool ReadFileContents(const char* path, std::string* contents);
