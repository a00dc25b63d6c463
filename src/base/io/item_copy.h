#pragma once

#include <vector>

#include "base/io/qk_path.h"

/// A file to copy, and where to.
struct FileCopy {
    QK_Path fSource;
    QK_Path fTarget;
};

/// What a copy could not write: the file or folder, and the system's error number for it (0 when it gave none).
struct CopyFailure {
    QK_Path fPath;
    int fError = 0;
};

/// Makes the folder `path`, as QK_Path::CreateDir does; 0, or the system's error number for why it could not be.
int MakeFolder(const QK_Path& path);
/// Whether `path`, its links followed, is a plain file: what a copy can be made of, unlike a pipe, a socket or a
/// device, which a copy would wait on or read without end.
bool IsPlainFile(const QK_Path& path);
/// Makes `target` and, inside it, every visible folder that `source` has. The files that belong in them are added to
/// `files`, if that is given, and not copied; what is no plain file is passed over. A folder that a link makes one of
/// those being mirrored, or one that holds them, is left out. When a folder cannot be made, the first such is told in
/// `failure`, if that is given.
bool MirrorFolders(const QK_Path& source, const QK_Path& target, std::vector<FileCopy>* files = nullptr,
                   CopyFailure* failure = nullptr);
/// Copies a file, or a folder with its contents. When it fails, `failure`, if given, names the first file or folder
/// that could not be written, and why; the copy stops there.
bool CopyItem(const QK_Path& source, const QK_Path& target, CopyFailure* failure = nullptr);
