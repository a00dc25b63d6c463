/*
 * Lists balloon documents with the names to show for them. ListBalloonStyles first gathers the
 * name pairs of all folders through ParseBalloonStyleNames, then walks the folders and matches
 * documents against that one shared list, using up a pair with each match.
 */
#include "app/dialogs/balloon_styles.h"

#include <algorithm>
#include <string>

#include "base/io/file_replacement.h"
#include "base/io/qk_file_lister.h"
#include "engine/document/document_codes.h"

namespace {

constexpr const char* kStyleNamesFile = "Styles.txt";

}  // namespace

std::vector<std::pair<QK_String, QK_String>> ParseBalloonStyleNames(std::string_view text) {
    std::vector<std::pair<QK_String, QK_String>> pairs;
    while (!text.empty()) {
        const size_t end = std::min(text.find_first_of("\r\n"), text.size());
        const std::string_view line = text.substr(0, end);
        // Removes the line and one end character. For "\r\n" the "\n" left over yields an empty
        // line, which is skipped; the inner limit covers a last line without an end.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty() || line.front() == '#')
            continue;
        // Splits at the first "=", so "a=b=c" gives the key "a" and the name "b=c". Spaces are
        // kept.
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0 || equals + 1 == line.size())
            continue;
        pairs.emplace_back(QK_String(line.substr(0, equals)), QK_String(line.substr(equals + 1)));
    }
    return pairs;
}

std::vector<BalloonStyleEntry> ListBalloonStyles(const std::vector<QK_Path>& folders) {
    std::vector<std::pair<QK_String, QK_String>> names;
    for (const QK_Path& folder : folders) {
        // A file that cannot be read whole names nothing.
        if (std::string text; !folder.IsEmpty() && ReadFileContents(folder.Child(kStyleNamesFile), &text))
            std::ranges::move(ParseBalloonStyleNames(text), std::back_inserter(names));
    }
    std::vector<BalloonStyleEntry> entries;
    for (const QK_Path& folder : folders) {
        if (folder.IsEmpty())
            continue;
        const QK_FileLister lister(folder);
        for (const QK_String& name : lister.Names()) {
            const QK_Path path = folder.Child(name);
            // Goes by the file's type, which also leaves out "Styles.txt" itself.
            if (path.Type() != kDocumentMimeType)
                continue;
            const QK_String baseName = path.BaseName();
            const auto named = std::ranges::find(names, baseName, &std::pair<QK_String, QK_String>::first);
            if (named == names.end()) {
                entries.push_back({path, baseName});
            } else {
                entries.push_back({path, named->second});
                // A used pair is removed, so a second document with the same base name takes the
                // next pair with that key, or else its own base name. The entry above must be
                // stored first, since erasing invalidates the iterator.
                names.erase(named);
            }
        }
    }
    return entries;
}
