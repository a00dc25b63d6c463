/*
 * Turns the text of a tool list into entries and back, and merges a newer list into an older one
 * while the entries that stay keep their order. Read cuts the file into words and builds entries
 * from them; Write puts out the same keywords, so its output can be read again. An update reads
 * the newer list into a second ToolList, drops stale tools, then adds groups, then tools, because
 * a tool is placed by its group. Entries are held by unique pointers, so a pointer to one stays
 * good while others are inserted around it.
 */
#include "app/tools/tool_list.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>
#include <string_view>

#include "app/support_folders.h"
#include "base/io/file_replacement.h"
#include "base/text/app_strings.h"

namespace {

bool IsBlank(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f' || byte == '\v';
}

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        const std::size_t start = at;
        while (at < text.size() && !IsBlank(text[at]))
            ++at;
        // Blanks at the end of the text leave an empty stretch here, which is dropped, so no word
        // in the result is empty.
        if (at > start)
            words.emplace_back(text.substr(start, at - start));
    }
    return words;
}

// Only the beginning must be a number: "12x" gives 12. For "x12", an empty word or a number too
// large for an int it returns false and leaves the value as it was.
bool ReadInteger(std::string_view word, int& value) {
    return std::from_chars(word.data(), word.data() + word.size(), value).ec == std::errc();
}

/// The number after the marker on the first line; 0 without one.
int VersionOf(std::string_view text) {
    const std::string_view line = text.substr(0, text.find('\n'));
    const std::string_view marker = ToolList::kVersionMarker;
    if (!line.starts_with(marker))
        return 0;
    const std::string_view rest = line.substr(marker.size());
    int version = 0;
    return ReadInteger(rest.substr(0, rest.find(' ')), version) ? version : 0;
}

std::string Lower(std::string word) {
    // The byte is taken as unsigned because tolower is undefined for negative values other than
    // EOF.
    std::ranges::transform(word, word.begin(), [](unsigned char byte) { return char(std::tolower(byte)); });
    return word;
}

bool IsToolOrButton(const ToolListEntry& entry) {
    return entry.fKind == ToolListEntry::kTool || entry.fKind == ToolListEntry::kButton;
}

}  // namespace

ToolList::ToolList(const char* path) : fPath(path ? path : "") {}

QK_Path ToolList::BuiltInPath() {
    return BuiltInSupportFolder(kScriptsFolder).Child("tool").Child(kFileName);
}

ToolListEntry* ToolList::EntryAtIndex(int index) const {
    return index >= 0 && index < CountEntries() ? fEntries[index].get() : nullptr;
}

int ToolList::IndexOfEntry(const ToolListEntry* entry) const {
    return entry ? FindInRange(*entry, 0, CountEntries()) : -1;
}

// The range is half open and is cut to the list, so a negative start or an end past the last entry
// does no harm. When entries repeat, the first one in the range counts.
int ToolList::FindInRange(const ToolListEntry& entry, int start, int end) const {
    for (int index = std::max(start, 0); index < std::min(end, CountEntries()); ++index) {
        if (fEntries[index]->Matches(entry))
            return index;
    }
    return -1;
}

std::unique_ptr<ToolListEntry> ToolList::RemoveEntry(int index) {
    if (!EntryAtIndex(index))
        return nullptr;
    std::unique_ptr<ToolListEntry> entry = std::move(fEntries[index]);
    fEntries.erase(fEntries.begin() + index);
    return entry;
}

// The target index counts after the removal: with A, B, C, moving 0 to 2 gives B, C, A.
void ToolList::MoveEntry(int from, int to) {
    std::unique_ptr<ToolListEntry> entry = RemoveEntry(from);
    fEntries.insert(fEntries.begin() + to, std::move(entry));
}

void ToolList::SwapEntries(int a, int b) {
    if (a != b && EntryAtIndex(a) && EntryAtIndex(b))
        std::swap(fEntries[a], fEntries[b]);
}

void ToolList::InsertEntry(std::unique_ptr<ToolListEntry> entry, int index) {
    if (index < 0 || index >= CountEntries())
        index = CountEntries();
    fEntries.insert(fEntries.begin() + index, std::move(entry));
}

bool ToolList::Read() {
    // Cleared before the file is opened, so a failed read leaves no entries and version 0.
    ClearEntries();
    fVersion = 0;
    std::string text;
    if (fPath.IsEmpty() || !ReadFileContents(fPath, &text))
        return false;
    // Taken from the raw text, since the words no longer show where the first line ends.
    // ParseWords then skips that line as a comment.
    fVersion = VersionOf(text);
    ParseWords(Words(text));
    return true;
}

// Line breaks mean nothing here; an entry is a keyword and the words that it takes. Keywords may
// be in any case, while names keep theirs, because entries are matched byte for byte.
void ToolList::ParseWords(const std::vector<std::string>& words) {
    bool inComment = false;
    for (std::size_t at = 0; at < words.size(); ++at) {
        const std::string& word = words[at];
        if (word == "/*" || word == "*/") {
            inComment = word == "/*";
            continue;
        }
        if (inComment)
            continue;
        const std::string keyword = Lower(word);
        const bool hasName = keyword == "group" || keyword == "tool" || keyword == "button";
        if (hasName) {
            // A keyword with nothing after it ends the file.
            if (++at == words.size())
                return;
            const int kind = keyword == "group"  ? ToolListEntry::kGroup
                             : keyword == "tool" ? ToolListEntry::kTool
                                                 : ToolListEntry::kButton;
            fEntries.push_back(std::make_unique<ToolListEntry>(kind, words[at].c_str()));
        } else if (keyword == "spacer") {
            fEntries.push_back(std::make_unique<ToolListEntry>(ToolListEntry::kSpacer, "spacer"));
        } else if (keyword == "color") {
            int components[4];
            for (int& component : components) {
                // A missing or unreadable component ends the parsing; the entries before this
                // colour stay, and no partial colour is added.
                if (++at == words.size() || !ReadInteger(words[at], component))
                    return;
                component = std::clamp(component, 0, 255);
            }
            // The text is rebuilt from the clamped numbers, so equal colours match however they
            // were typed: "300 007 -5 255" becomes "255 7 0 255".
            const QK_String colour =
                QK_String::StringWithFormat("%d %d %d %d", components[0], components[1], components[2], components[3]);
            fEntries.push_back(std::make_unique<ToolListEntry>(ToolListEntry::kColor, colour));
        }
        // Any other word, such as the "..." after a tool's name, is passed over.
    }
}

bool ToolList::Write(const char* path) const {
    const QK_Path target = path ? QK_Path(path) : fPath;
    if (target.IsEmpty())
        return false;
    // The marker ends in a blank and another follows the number, which is the form that VersionOf
    // reads back.
    std::string text = std::string(kVersionMarker) + std::to_string(fVersion) + " */\n";
    text += "/* keyboard shortcuts are now set in the application */\n";
    text += "/* for format compatibility placeholders are retained below */\n";
    const QK_String other = AppString(kOtherGroup);
    for (const auto& entry : fEntries) {
        const std::string name = entry->fText.Buffer();
        switch (entry->fKind) {
            case ToolListEntry::kGroup:
                if (entry->fText == other)
                    return ReplaceFileContents(target, text + "\n");
                text += "\ngroup " + name + "\n";
                break;
            case ToolListEntry::kSpacer: text += "spacer\n"; break;
            case ToolListEntry::kTool: text += "tool\t" + name + "\t...\n"; break;
            case ToolListEntry::kButton: text += "button\t" + name + "\t...\n"; break;
            case ToolListEntry::kColor: text += "color " + name + "\n"; break;
        }
    }
    return ReplaceFileContents(target, text + "\n");
}

bool ToolList::UpdateToCurrentVersion(const char* currentPath) {
    ToolList current(currentPath ? QK_Path(currentPath) : BuiltInPath());
    if (!current.Read())
        return false;
    // With an equal or older program list nothing is touched, and that counts as success.
    if (current.fVersion <= fVersion)
        return true;
    // Tools of ours that the program no longer has. The user's own tools stay.
    std::erase_if(fEntries, [&current](const std::unique_ptr<ToolListEntry>& entry) {
        // Matching includes the kind, so a tool that has become a button goes here and comes back
        // as a button in AddMissingTools.
        return IsToolOrButton(*entry) && entry->fText.BeginsWith("qk_") && current.IndexOfEntry(entry.get()) < 0;
    });
    // Groups come first, so that AddMissingTools finds the group of each tool that it places.
    AddMissingGroups(current);
    AddMissingTools(current);
    fVersion = current.fVersion;
    return true;
}

/// The index of the first group from `start` on, or the end of the list.
int ToolList::SectionEnd(int start) const {
    // To find the end of a group's section, start one past the group; its own index would be
    // returned at once.
    for (int index = std::max(start, 0); index < CountEntries(); ++index) {
        if (fEntries[index]->fKind == ToolListEntry::kGroup)
            return index;
    }
    return CountEntries();
}

// Walks the newer list with the anchor on the group last found or added here. If that list has
// groups A, B, C and this one has A, C, then B goes after A's last entry, just before C. Missing
// groups ahead of the first shared one go to the front.
void ToolList::AddMissingGroups(const ToolList& current) {
    const ToolListEntry* anchor = nullptr;
    for (const auto& group : current.fEntries) {
        if (group->fKind != ToolListEntry::kGroup)
            continue;
        if (const int index = IndexOfEntry(group.get()); index >= 0) {
            anchor = fEntries[index].get();
            continue;
        }
        const int place = anchor ? SectionEnd(IndexOfEntry(anchor) + 1) : 0;
        auto added = std::make_unique<ToolListEntry>(ToolListEntry::kGroup, group->fText);
        // Kept before the pointer is moved away; the entry itself does not move when the vector
        // grows.
        anchor = added.get();
        fEntries.insert(fEntries.begin() + place, std::move(added));
    }
}

// Places each missing tool by its neighbours in the newer list: right after the heading if it
// comes first, else after the tool before it, else before the entry after it, else at the
// section's end. With a, b, c there and a, c here, b lands after a.
void ToolList::AddMissingTools(const ToolList& current) {
    const ToolListEntry* group = nullptr;
    const ToolListEntry* previous = nullptr;
    for (int at = 0; at < current.CountEntries(); ++at) {
        const ToolListEntry& entry = *current.fEntries[at];
        if (entry.fKind == ToolListEntry::kGroup)
            group = previous = &entry;
        // Spacers and colours are not merged; the user's own stay as they are.
        if (!IsToolOrButton(entry))
            continue;
        // Looks through the whole list, so a tool that the user moved to another group stays there
        // and is not added twice.
        if (IndexOfEntry(&entry) >= 0) {
            previous = &entry;
            continue;
        }
        const int groupIndex = group ? IndexOfEntry(group) : -1;
        const int start = groupIndex + 1;
        const int end = SectionEnd(start);
        int place = -1;
        if (group && previous == group)
            place = start;
        else if (const int found = previous ? FindInRange(*previous, start, end) : -1; found >= 0)
            place = found + 1;
        else if (const int next =
                     at + 1 < current.CountEntries() ? FindInRange(*current.fEntries[at + 1], start, end) : -1;
                 next > 0)
            place = next;
        else
            place = end;
        // Tools that come before every group, and sections that would start past the end, go to the end.
        if (place <= 0 || start > CountEntries())
            place = CountEntries();
        // A copy, since the newer list goes away when the update ends.
        fEntries.insert(fEntries.begin() + place, std::make_unique<ToolListEntry>(entry.fKind, entry.fText));
        // The next missing tool then follows this one, which keeps a run of new tools in order.
        previous = &entry;
    }
}
