#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "base/io/qk_path.h"

/// Removes from an export folder what the exports into it before left there and the page no longer needs: their
/// scripts, and the pictures and sounds that those name and the script of `project` does not. The folder may hold the
/// user's work too, so a file goes only when an earlier export's script names it, and has not been changed since that
/// script was written; a script goes only when it begins as an export's does. A script that another page of the
/// folder than `page` links to stays, with all that it names.
void RemoveEarlierExports(const QK_Path& folder, const QK_Path& page, const QK_String& project);

/// The style sheets that the export before into a folder copied into its "css" folder for `page`, as it left them:
/// those that it linked the page to, and that have not been changed since the page was written. Found before an export
/// replaces `page`.
struct EarlierStyleSheets {
    /// By name, the time each was last written.
    std::map<std::string, std::filesystem::file_time_type> fOfPage;
};
EarlierStyleSheets FindEarlierStyleSheets(const QK_Path& folder, const QK_Path& page);
/// How the script of an export's `project` begins: it names itself, and begins to hand the story to the player, as no
/// script of the user's would.
std::string ExportScriptOpening(std::string_view project);
/// The line by which an export's page links to a style sheet at `address`; the export's own follow its title.
QK_String StyleSheetLink(const QK_String& address);
/// Removes the sheets that the export replaced at `page` linked to, and the page that replaced it does not: `linked`.
/// A sheet that another page of the folder links to stays, as does one that was changed meanwhile.
void RemoveEarlierStyleSheets(const QK_Path& folder, const QK_Path& page, const EarlierStyleSheets& earlier,
                              const std::set<std::string>& linked);
