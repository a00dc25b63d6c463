#pragma once

#include "base/io/qk_path.h"

/// Removes from an export folder what the exports into it before left there and the page no longer needs: their
/// scripts, and the pictures and sounds that those name and the script of `project` does not. The folder may hold the
/// user's work too, so a file goes only when an earlier export's script names it, and has not been changed since that
/// script was written; a script goes only when it begins as an export's does. A script that another page of the
/// folder than `page` links to stays, with all that it names.
void RemoveEarlierExports(const QK_Path& folder, const QK_Path& page, const QK_String& project);
