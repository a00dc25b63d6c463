/*
 * Turns an exported folder into a widget in two steps: it fills in a property list template with
 * the widget's names, then copies the pictures and player files from the program's resources. Each
 * step hands back a text, and the first one that is not empty stops the work and becomes the
 * caller's problem text. The property list is also the mark by which a folder is later recognized
 * as a widget.
 */
#include "app/shell/ibooks_widget.h"

#include <cstdio>

#include "app/shell/folder_copy.h"
#include "base/io/file_replacement.h"
#include "base/text/xml_text.h"
#include "engine/render/render_job.h"
#include "gui/window/qk_app.h"

namespace {

constexpr const char* kPropertyList = kWidgetOwnFiles[0];
constexpr const char* kPropertyTemplate = "ibookstemplateinfo.plist";

// The sources are relative to the resource folder and the targets to the widget's. The indices
// rely on the order of kWidgetOwnFiles, so a change there must be matched here.
constexpr struct {
    const char* fResource;
    const char* fInBundle;
} kCopiedItems[] = {
    {"iBooksWidgetDefault.png", kWidgetOwnFiles[1]},
    {"iBooksWidgetDefault@2x.png", kWidgetOwnFiles[2]},
    // The web player's own files, which the HTML5 export copies too.
    {"pvplayer/img", "pvplayer/img"},
    {"pvplayer/panelvia.css", "pvplayer/panelvia.css"},
    {"pvplayer/panelvia.js", "pvplayer/panelvia.js"},
};

/// Sets a text in the top dictionary of an XML property list. False when there is no such dictionary.
bool SetProperty(std::string& list, const std::string& key, const QK_String& value) {
    const std::string keyElement = "<key>" + key + "</key>";
    const std::string entry =
        keyElement + "\n\t<string>" + QK_String(XmlSafeText(value.Std())).EscapeXML().Std() + "</string>";
    constexpr std::string_view kValueEnd = "</string>";
    const size_t start = list.find(keyElement);
    // When the key is missing, start is npos and a search from there finds nothing, so the entry
    // is inserted instead of replaced.
    const size_t valueEnd = list.find(kValueEnd, start);
    const size_t dictionaryEnd = list.rfind("</dict>");
    // The key's present value must be a string, as the replaced range runs to the next closing
    // string tag. With the key at 100 and that tag at 150, it covers 150 + 9 - 100 = 59
    // characters. A new entry goes before the last closing dict tag, which ends the top
    // dictionary.
    if (valueEnd != list.npos)
        list.replace(start, valueEnd + kValueEnd.size() - start, entry);
    else if (dictionaryEnd != list.npos)
        list.insert(dictionaryEnd, "\t" + entry + "\n");
    return dictionaryEnd != list.npos;
}

QK_String MissingResource(const char* name) {
    return QK_String("MainBundle does not contain ") + name;
}

// Each step gives the empty text, or else what went wrong.

QK_String WriteProperties(const QK_Path& folder, const QK_String& name) {
    std::string list;
    if (!ReadFileContents(QK_App::ResourceDir().Child(kPropertyTemplate), &list))
        return MissingResource(kPropertyTemplate);
    // The name goes in as plain text, since SetProperty does the escaping; escaping it here too
    // would show the escapes to the reader.
    if (!SetProperty(list, "CFBundleDisplayName", name) || !SetProperty(list, "CFBundleName", name) ||
        !SetProperty(list, "CFBundleIdentifier", "com.norvale.widget." + name))
        return "ibooksinfo.plist cannot be converted to a dictionary";
    int why = 0;
    const QK_Path file = folder.Child(kPropertyList);
    return ReplaceFileContents(file, list, &why) ? "" : FileFailureText(file, why);
}

QK_String CopyResources(const QK_Path& folder) {
    for (const auto& [resource, inBundle] : kCopiedItems) {
        const QK_Path source = QK_App::ResourceDir().Child(resource);
        const QK_Path target = folder.Child(inBundle);
        if (!source.ItemExists())
            return MissingResource(resource);
        // The parent comes first because targets such as pvplayer/img lie in a subfolder. If it
        // cannot be made, CopyItem does not run and failure names no path, so the text names the
        // parent.
        if (CopyFailure failure; !target.Parent().CreateDirs() || !CopyItem(source, target, &failure))
            return FileFailureText(failure.fPath.IsEmpty() ? target.Parent() : failure.fPath, failure.fError);
    }
    return {};
}

}  // namespace

// Only the last extension is dropped, so "My.Story.wdgt" gives "My.Story". After a failure, the
// files already written stay in the folder for the caller to deal with.
bool MakeIBooksWidget(const QK_Path& folder, const char* name, QK_String* problem) {
    *problem = WriteProperties(folder, QK_String(name).LeftToLast('.'));
    if (problem->IsEmpty())
        *problem = CopyResources(folder);
    if (!problem->IsEmpty())
        std::fprintf(stderr, "iBooksWidgetMaker - %s\n", problem->Buffer());
    return problem->IsEmpty();
}

// Looks only for the property list, so a folder whose resources failed to copy after the list was
// written still counts as a widget.
bool IsIBooksWidget(const QK_Path& folder) {
    return folder.Child(kPropertyList).FileExists();
}
