/*
 * Builds the JSON text of shortcut files from the inside out: actions are leaves, groups wrap
 * finished children, and a file is a root group with a version. Nothing is escaped, so names and
 * keys must already be valid inside JSON quotes.
 */
#pragma once

#include <string>
#include <vector>

// The texts of files of shortcuts.

/// `more` is further members, each with its comma.
inline std::string ActionJson(const std::string& name, const std::string& key, const std::string& modifiers = "",
                              const std::string& more = "") {
    // `more` follows the empty platform and product, so it can repeat them with other values.
    // nodeTypeBranch comes last and needs no comma.
    return R"({"modifiers": ")" + modifiers + R"(", "actionDescriptionKey": ")" + name + R"(", "boundKey": ")" + key +
           R"(", "platform": "", "product": "", )" + more + R"("nodeTypeBranch": false})";
}

inline std::string GroupJson(const std::string& name, const std::vector<std::string>& children) {
    std::string text = R"({"group_platform": "All", "group_product": "", "nodeTypeBranch": true, "groupNameKey": ")" +
                       name + R"(", "Bindings": [)";
    // The first child is known by its address and gets no comma before it.
    for (const std::string& child : children)
        text += (&child == children.data() ? "" : ", ") + child;
    return text + "]}";
}

inline std::string FileJson(int version, const std::vector<std::string>& groups) {
    // Dropping the group's opening brace puts Version into the same object: {"Version": "3",
    // "group_platform": ...
    return R"({"Version": ")" + std::to_string(version) + "\", " + GroupJson("Root", groups).substr(1);
}

/// Ctrl+O and Ctrl+S in a menu; Z, no key and F6 in a window; B for a tool.
inline std::string SampleBindings(int version = 3, const std::string& moreForZoom = "") {
    return FileJson(version, {GroupJson("/Menus/File", {ActionJson("/Menus/File/Open", "O", "cmd-ctrl"),
                                                        ActionJson("/Menus/File/Save", "s", "cmd-ctrl")}),
                              GroupJson("/Windows/Main", {ActionJson("/Windows/Main/Zoom", "z", "", moreForZoom),
                                                          ActionJson("/Windows/Main/Pan", ""),
                                                          ActionJson("/Windows/Main/Play", "QK_KEY_F6")}),
                              GroupJson("[TOOLGROUP]Draw=Drawing", {ActionJson("[TOOL]brush", "b")})});
}
