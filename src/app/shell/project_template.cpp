/*
 * Reads project templates from their folders and writes new ones. A template is a folder whose
 * small JSON file names the document, the texts to display and, if there is one, a separate
 * preview. Listing passes each visible folder to ReadTemplateInfo and keeps those that it accepts.
 * Saving writes the same format, with the JSON file as its last step.
 */
#include "app/shell/project_template.h"

#include <algorithm>

#include "app/app_info.h"
#include "app/shell/folder_copy.h"
#include "app/shell/gathered_project.h"
#include "app/support_folders.h"
#include "base/io/file_replacement.h"
#include "base/io/qk_dir_lister.h"
#include "base/message/qk_message.h"
#include "base/text/app_strings.h"
#include "base/text/qk_string_list.h"
#include "portable/nano/json_parser.h"

namespace {

constexpr const char* kInfoFile = "template.json";
constexpr const char* kDocumentKey = "TemplateFileName";
constexpr const char* kNameKey = "Display_Name";
constexpr const char* kDescriptionKey = "Display_Description";
constexpr const char* kPreviewKey = "Display_File";

/// Collects the members of a JSON object as texts.
class TemplateInfoParser : public nano::json_parser {
public:
    TemplateInfoParser() { init(); }

    void start_handler(const char* element) override {
        fKey = element;
        fValue = "";
    }
    // Appends, because the parser may deliver one value in several pieces.
    void data_handler(std::size_t length, const char* text) override { fValue.Append(text, length); }
    void end_handler(const char*) override {
        if (!fKey.IsEmpty())
            fMembers.Set(fKey, fValue.Buffer());
    }

    QK_Message fMembers;

private:
    QK_String fKey;
    QK_String fValue;
};

// A text with this prefix is a key into the program's strings. Any other text, such as a name that
// the user typed, is shown as it is.
QK_String Localized(const QK_String& text) {
    return text.BeginsWith("/ProjectTemplates/") ? QK_String(AppString(text)) : text;
}

// Blanks are trimmed before the test for a point, so that " .notes" cannot slip through as
// ".notes"; it becomes "_notes".
QK_String FileNameFor(QK_String name) {
    name.SanitizeFileName(false);
    name.TrimLeft();
    // With a point in front the folder would be hidden, or even be the one above.
    if (name.BeginsWith("."))
        name.SetAt(0, '_');
    // The folder takes a number when the name is taken, and the document inside it the extension.
    name = NameWithRoomFor(name, kDocumentExtension);
    // Tested last, since the steps above can use up the whole name.
    return name.IsEmpty() ? QK_String(AppString("/Dialogs/SaveTemplateDlog/MyTemplate=My Template")) : name;
}

// Uses the keys that ReadTemplateInfo looks up. No preview is named, so a saved template is
// previewed by its own document.
QK_String InfoText(const QK_String& documentName, const QK_String& name, const QK_String& description) {
    const auto member = [](const char* key, const QK_String& value) {
        // Without the escaping, a quotation mark in a description would end the JSON string early.
        // The escaped temporary lives until the call is over, so its buffer can be passed.
        return QK_String::StringWithFormat("\t\"%s\" : \"%s\"", key, value.EscapeJSON().Buffer());
    };
    const QK_StringList members{member("Version", "1"), member(kDocumentKey, documentName), member(kNameKey, name),
                                member(kDescriptionKey, description)};
    return "{\n" + QK_String::Join(members, ",\n") + "\n}";
}

}  // namespace

std::optional<ProjectTemplateInfo> ReadTemplateInfo(const QK_Path& folder) {
    std::string text;
    TemplateInfoParser parser;
    if (!ReadFileContents(folder.Child(kInfoFile), &text) || text.empty() || !parser.parse(text.data(), text.size()))
        return std::nullopt;

    const QK_Message& members = parser.fMembers;
    const QK_String preview = members.GetString(kPreviewKey);
    const ProjectTemplateInfo info{
        folder.Child(members.GetString(kDocumentKey)), preview.IsEmpty() ? QK_Path() : folder.Child(preview),
        Localized(members.GetString(kNameKey)), Localized(members.GetString(kDescriptionKey))};
    // A preview is optional, but one that is named and not there rejects the whole template.
    const bool hasFiles = info.fDocument.FileExists() && (preview.IsEmpty() || info.fPreviewFile.FileExists());
    // The texts are tested after the lookup, so it is the displayed name and description that must
    // not be empty.
    if (!hasFiles || info.fName.IsEmpty() || info.fDescription.IsEmpty())
        return std::nullopt;
    return info;
}

std::vector<ProjectTemplateInfo> ReadTemplateInfos() {
    QK_DirLister lister;
    lister.Add(BuiltInSupportFolder(kTemplatesFolder));
    if (!UserSupportFolder().IsEmpty())
        lister.Add(UserSupportFolder(kTemplatesFolder));

    std::vector<ProjectTemplateInfo> infos;
    while (const QK_Path* folder = lister.GetNextFilePath()) {
        if (const auto info = folder->Name().BeginsWith(".") ? std::nullopt : ReadTemplateInfo(*folder))
            infos.push_back(*info);
    }
    // Stable, so templates of the same name stay in the order in which the lister found them.
    std::ranges::stable_sort(infos, {}, [](const ProjectTemplateInfo& info) { return info.fName.View(); });
    return infos;
}

bool SaveTemplate(VexoDoc& doc, const QK_String& name, const QK_String& description) {
    const QK_Path templates = UserSupportFolder(kTemplatesFolder);
    if (templates.IsEmpty() || !templates.CreateDir())
        return false;
    const QK_String fileName = FileNameFor(name);
    // Only the folder gives way to an existing one. The document inside keeps the plain name, and
    // the displayed name stays as typed.
    const QK_Path folder = templates.Child(fileName).RenameOnConflict("_");
    if (!folder.CreateDir())
        return false;

    const QK_Path document = folder.Child(fileName + kDocumentExtension);
    // The steps stop at the first failure. Until the JSON file is written, ReadTemplateInfo does
    // not take the folder for a template.
    const bool saved =
        SaveWithMedia(doc, document) == GatherResult::Complete && WriteBillOfMaterials(document) &&
        ReplaceFileContents(folder.Child(kInfoFile), InfoText(document.Name(), name, description).View());
    // The folder was made by this call under a name without conflict, so no earlier template is
    // removed.
    if (!saved)
        folder.RemoveDir(false);
    return saved;
}
