#pragma once

#include <memory>
#include <vector>

#include "app/tools/tool_list_entry.h"
#include "base/io/qk_path.h"

/// The order of the tool palette, as "_tool_list.txt" keeps it: groups, tools, buttons, spacers and colours. The
/// program has its own list, and a user may keep another, which is brought up to the program's version.
class ToolList {
public:
    /// The file's name, in the "tool" folder of a scripts folder.
    static constexpr const char* kFileName = "_tool_list.txt";
    /// The first line of a file with a version begins with this.
    static constexpr const char* kVersionMarker = "/* zephra_version ";
    /// The group of the tools that no list names. The program makes it, so no list file holds it.
    static constexpr const char* kOtherGroup = "/Tools/Group/Other=Other";

    /// Empty, with version 0; nothing is read yet. A null path is none.
    explicit ToolList(const char* path);

    /// The program's own list.
    static QK_Path BuiltInPath();

    void ClearEntries() { fEntries.clear(); }
    int CountEntries() const { return int(fEntries.size()); }
    ToolListEntry* EntryAtIndex(int index) const;
    /// Of the first entry that matches `entry`; -1 for none or null.
    int IndexOfEntry(const ToolListEntry* entry) const;
    /// Gives the entry to the caller; null when the index is out of range.
    std::unique_ptr<ToolListEntry> RemoveEntry(int index);
    /// Both indices must be valid.
    void MoveEntry(int from, int to);
    void SwapEntries(int a, int b);
    /// Before `index`, or at the end when it is out of range.
    void InsertEntry(std::unique_ptr<ToolListEntry> entry, int index);

    /// Replaces the entries and the version with those of the file. False when it is missing or does not open; then the
    /// list is empty. A damaged file gives the entries before the damage.
    bool Read();
    /// To `path`, or with null to the list's own file, by way of a temporary file. False when nothing was written.
    /// The "Other" group and all after it are left out: the program makes that group itself.
    bool Write(const char* path = nullptr) const;
    /// Merges the program's list (or that at `currentPath`) into this one when that is newer. False when it cannot be
    /// read.
    bool UpdateToCurrentVersion(const char* currentPath = nullptr);

    const QK_Path& Path() const { return fPath; }

    int fVersion = 0;

private:
    void ParseWords(const std::vector<std::string>& words);
    int SectionEnd(int start) const;
    int FindInRange(const ToolListEntry& entry, int start, int end) const;
    void AddMissingGroups(const ToolList& current);
    void AddMissingTools(const ToolList& current);

    QK_Path fPath;
    std::vector<std::unique_ptr<ToolListEntry>> fEntries;
};
