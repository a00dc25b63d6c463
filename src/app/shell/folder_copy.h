#pragma once

#include <functional>

#include "base/io/item_copy.h"
#include "base/io/qk_path.h"

/// `name` cut to whole characters, where it must be, so that `more` bytes and a number for a conflict still make a file
/// name of it.
QK_String NameWithRoomFor(const QK_String& name, const char* more);
/// A sibling of `target` that nothing holds yet, named after it with `suffix` (and a number when that is taken). A
/// long name is cut to whole characters first, so that a folder's name of any length has one.
QK_Path FreeSiblingFolder(const QK_Path& target, const char* suffix);
/// Gives `fresh` the name of `target`, its sibling. A folder of that name goes, but only once the new one is in place
/// and `finish`, when given, has said true there; when it says false, both folders have their names back.
bool ReplaceFolder(const QK_Path& target, QK_Path fresh, const std::function<bool()>& finish = {});
