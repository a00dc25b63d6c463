/*
 * Builds the tool palette from a text list and the script files in the tool folders. It first
 * decides between the built-in and the user's list, then walks the chosen one, gathering tools
 * into groups with a label, key and colour. The groups are then written one after another into the
 * manager's tool list. File names loaded this way are remembered, so that the last pass adds only
 * scripts not yet loaded.
 */
#include <algorithm>

#include "app/shell/plix.h"
#include "app/support_folders.h"
#include "app/tools/script_manager.h"
#include "app/tools/tool_list.h"
#include "app/tools/tool_script.h"
#include "base/io/qk_dir_lister.h"
#include "base/text/app_strings.h"
#include "engine/vexo_globals.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"
#include "gui/window/qk_cursor.h"
#include "media/image/qk_image_io.h"

namespace {

constexpr const char* kReferenceListName = "_reference_tool_list.txt";
/// A cursor needs this many pixels a side; smaller images give none.
constexpr int kSmallestCursor = 16;

/// The group that tools are added to while the list is walked.
struct GroupStyle {
    QK_String label;
    QK_String key;
    rgb_color color = QK_ColorOps::WidgetFill;
};

using ToolGroup = std::vector<std::unique_ptr<ToolScript>>;

/// A name in two double quotes is a key of the string table with its default text.
GroupStyle StyleOfGroup(const QK_String& text, rgb_color color) {
    const std::string_view view = text.View();
    // Without exactly two quotes the text serves as both label and key.
    if (std::ranges::count(view, '"') != 2)
        return {text, text, color};
    // Only what stands between the quotes is taken. For "ab=c" the quotes are at 0 and 5, so four
    // characters from position 1 are the key, ab=c.
    const std::size_t first = view.find('"');
    const QK_String key(std::string(view.substr(first + 1, view.rfind('"') - first - 1)).c_str());
    return {AppString(key), key, color};
}

/// The last group whose first tool has the label; a group without tools is never found again.
ToolGroup* FindGroup(std::vector<ToolGroup>& groups, const QK_String& label) {
    // The search runs from the newest group back. Emptiness is tested before front() is used; a
    // leading spacer serves as well as a tool, since it is given the group's label too.
    for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
        if (!group->empty() && group->front()->fGroupLabel == label)
            return &*group;
    }
    return nullptr;
}

void LoadToolImages(ToolScript& tool, const QK_Path& file) {
    // For draw.lua the images are draw.png, draw_cursor.png and draw_large.png. Each may be
    // missing without making the tool fail.
    const QK_String base = file.LeftToLast('.');
    QK_ImageIo::LoadImage(base + ".png", &tool.fIcon, 0, false);
    if (QK_ImageIo::LoadImage(base + "_cursor.png", &tool.fCursorImage, 0, false) == 0 &&
        tool.fCursorImage.Width() >= kSmallestCursor && tool.fCursorImage.Height() >= kSmallestCursor)
        tool.fCursor = std::make_unique<QK_Cursor>(tool.fCursorImage.Image(), 1, 1);
    if (QK_ImageIo::LoadImage(base + "_large.png", &tool.fLargeIcon, 0, false) == 0 || !tool.fIcon.IsValid())
        return;
    // Without a large image of its own, the tool gets its icon stretched to twice the size, so 24
    // by 24 becomes 48 by 48.
    const int width = tool.fIcon.Width() * 2;
    const int height = tool.fIcon.Height() * 2;
    if (tool.fLargeIcon.Initialize(width, height, 32) == 0)
        QK_ImageOps::StretchBlit(tool.fIcon.Image(), tool.fLargeIcon.Image(), 0, 0, width, height, true);
}

}  // namespace

std::unique_ptr<ToolScript> ScriptManager::LoadToolScript(const QK_Path& file) {
    const QK_String tableName = RunScriptFile(file);
    if (tableName.IsEmpty())
        return nullptr;
    auto tool = std::make_unique<ToolScript>(this);
    tool->fPath = file;
    tool->Load(tableName);
    LoadToolImages(*tool, file);
    return tool;
}

const ToolList& ScriptManager::ChosenToolList(ToolList& builtIn, ToolList& user) {
    // An unreadable built-in list counts as version 0. The result refers to one of the two
    // arguments, so the caller must keep both alive while using it.
    const int builtInVersion = builtIn.Read() ? builtIn.fVersion : 0;
    if (UserFolder().IsEmpty() || !user.Read())
        return builtIn;
    // With a built-in version of 12, a user's list of version 12 or more is taken as it is, and
    // one of version 10 goes through the steps below.
    if (user.fVersion >= builtInVersion)
        return user;

    // The program's list has changed: the user may compare with a copy of it.
    const QK_Path reference = UserFolder().Child("tool").Child(kReferenceListName);
    ToolList referenceList(reference);
    // The copy is renewed only when it cannot be read or is older than the program's list.
    if (!referenceList.Read() || referenceList.fVersion < builtInVersion) {
        reference.DeleteFile();
        QK_Path(builtIn.Path()).CopyFile(reference);
    }
    // An older user list is used only if updating is switched on and succeeds; otherwise the
    // built-in list rules and the user's file is not written.
    if (!VexoGlobals::AutoUpdateToolList || !user.UpdateToCurrentVersion(builtIn.Path()))
        return builtIn;
    user.Write();
    return user;
}

void ScriptManager::ReloadToolScripts() {
    if (!fModulePathsAdded)
        AddModulePaths();
    ToolList builtIn(BuiltInFolder().Child("tool").Child(ToolList::kFileName));
    ToolList user(UserFolder().IsEmpty() ? QK_Path() : UserFolder().Child("tool").Child(ToolList::kFileName));
    // Filled while the list is loaded and read by LoadUnlistedTools, so the two calls must keep
    // this order. Both append to fToolScripts, which ReleaseScripts has to empty before a reload.
    std::vector<QK_String> loaded;
    LoadToolsOfList(ChosenToolList(builtIn, user), loaded);
    Plix::AddUserToolGroupLocalizedNames();
    LoadUnlistedTools(loaded);
}

std::unique_ptr<ToolScript> ScriptManager::LoadToolNamed(const QK_String& fileName) {
    if (!UserFolder().IsEmpty()) {
        const QK_Path file = UserFolder().Child("tool").Child(fileName);
        if (file.FileExists()) {
            // A user's file that gives no tool does not end the search: the program's file of the
            // same name is tried next.
            if (std::unique_ptr<ToolScript> tool = LoadToolScript(file))
                return tool;
        }
    }
    return LoadToolScript(BuiltInFolder().Child("tool").Child(fileName));
}

void ScriptManager::LoadToolsOfList(const ToolList& list, std::vector<QK_String>& loaded) {
    std::vector<ToolGroup> groups;
    // Points into the vector above, whose elements may move when it grows. Each emplace_back
    // therefore assigns this pointer anew, and any new code that adds a group must do the same.
    ToolGroup* group = nullptr;
    GroupStyle style;
    const auto join = [&](std::unique_ptr<ToolScript> tool) {
        tool->fGroupLabel = style.label;
        tool->fGroupKey = style.key;
        tool->fColor = style.color;
        // Tools before the first group make a group of their own.
        if (!group)
            group = &groups.emplace_back();
        group->push_back(std::move(tool));
    };
    for (int index = 0; index < list.CountEntries(); ++index) {
        ToolListEntry& entry = *list.EntryAtIndex(index);
        switch (entry.fKind) {
            case ToolListEntry::kGroup:
                // The colour in force carries over into the new group and lasts until the next
                // colour entry.
                style = StyleOfGroup(entry.fText, style.color);
                // A label that comes up again continues the earlier group. For Draw with a, Bone
                // with b, then Draw with c, the palette order is a, c, b.
                group = FindGroup(groups, style.label);
                if (!group)
                    group = &groups.emplace_back();
                break;
            case ToolListEntry::kSpacer: {
                auto spacer = std::make_unique<ToolScript>(this);
                spacer->fIsSpacer = true;
                join(std::move(spacer));
                break;
            }
            case ToolListEntry::kTool:
            case ToolListEntry::kButton: {
                const QK_String fileName = entry.fText + ".lua";
                if (std::unique_ptr<ToolScript> tool = LoadToolNamed(fileName)) {
                    join(std::move(tool));
                    loaded.push_back(fileName);
                }
                break;
            }
            case ToolListEntry::kColor:
                if (const rgb_color* color = entry.Color())
                    style.color = *color;
                break;
        }
    }
    // Groups follow in the order in which they were first made, and a group without members adds
    // nothing.
    for (ToolGroup& members : groups) {
        for (auto& tool : members)
            fToolScripts.push_back(std::move(tool));
    }
}

/// Tool files that the list does not name come last, in the group "Other".
void ScriptManager::LoadUnlistedTools(std::vector<QK_String>& loaded) {
    const QK_Path builtIn = BuiltInFolder().Child("tool");
    const QK_Path user = UserFolder().IsEmpty() ? QK_Path() : UserFolder().Child("tool");
    QK_DirLister lister;
    lister.Add(builtIn);
    if (!user.IsEmpty())
        lister.Add(user);
    while (const QK_Path* path = lister.GetNextFilePath()) {
        const QK_String name = path->Name();
        if (!IsScript(*path) || std::ranges::find(loaded, name) != loaded.end())
            continue;
        // Tried once only, so that a failing file does not report twice.
        loaded.push_back(name);
        QK_Path file = *path;
        // When the lister gives a built-in file that the user has replaced, the user's file is
        // loaded in its place. Its name is already in the loaded list, so the user's copy is
        // passed over when the lister reaches it.
        if (!user.IsEmpty() && path->Parent() == builtIn && user.Child(name).FileExists())
            file = user.Child(name);
        if (std::unique_ptr<ToolScript> tool = LoadToolScript(file)) {
            tool->fGroupLabel = AppString(ToolList::kOtherGroup);
            tool->fColor = QK_ColorOps::WidgetFill;
            tool->fGroupKey = "";
            fToolScripts.push_back(std::move(tool));
        }
    }
}
