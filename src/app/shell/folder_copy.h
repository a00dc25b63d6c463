#pragma once

#include <functional>
#include <vector>

#include "base/io/qk_path.h"

struct FileCopy {
    QK_Path fSource;
    QK_Path fTarget;
};

/// Makes `target` and, inside it, every visible folder that `source` has. The files that belong in them are added to
/// `files`, if that is given, and not copied.
bool MirrorFolders(const QK_Path& source, const QK_Path& target, std::vector<FileCopy>* files = nullptr);
/// Copies a file, or a folder with its contents.
bool CopyItem(const QK_Path& source, const QK_Path& target);
/// A sibling of `target` that nothing holds yet, named after it with `suffix` (and a number when that is taken). A
/// long name is cut to whole characters first, so that a folder's name of any length has one.
QK_Path FreeSiblingFolder(const QK_Path& target, const char* suffix);
/// Gives `fresh` the name of `target`, its sibling. A folder of that name goes, but only once the new one is in place
/// and `finish`, when given, has said true there; when it says false, both folders have their names back.
bool ReplaceFolder(const QK_Path& target, QK_Path fresh, const std::function<bool()>& finish = {});
