#pragma once

#include <functional>
#include <string>
#include <string_view>

/// Finds the name for a copy of a damaged file kept beside it: NAME.unreadable, or NAME.unreadable.2 and so on when
/// that is taken, so that no copy kept before is ever replaced. `place` puts the copy at the name that it is given
/// without replacing anything there, and returns 0, or the error number: EEXIST passes on to the next name, any other
/// gives up. Returns the name of the copy; empty when none was made.
std::string KeepAside(const std::string& file, const std::function<int(const std::string& aside)>& place);
/// A `place` for `KeepAside` that writes `bytes` to a new file, readable by the user alone, at `aside` when no file is
/// there, flushed to the disk; 0 or the error number. A file that could not be written whole is removed. A file that
/// holds the same bytes already is taken as the copy, so that the same damage is not kept again and again.
int CopyWhereNoFileIs(const std::string& aside, std::string_view bytes);
