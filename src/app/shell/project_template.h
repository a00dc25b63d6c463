#pragma once

#include <optional>
#include <vector>

#include "base/io/qk_path.h"

class VexoDoc;

/// Stands for the empty project where the path of a template's document is expected.
inline constexpr const char* kProjectWizardEmptyProject = "*EMPTY*";

/// A template, as its "template.json" describes it.
struct ProjectTemplateInfo {
    QK_Path fDocument;
    QK_Path fPreviewFile;  ///< A document to show in its place; empty for none.
    QK_String fName;
    QK_String fDescription;
};

/// Nothing unless the folder describes a template completely, and the files that it names are there.
std::optional<ProjectTemplateInfo> ReadTemplateInfo(const QK_Path& folder);
/// The program's templates and the user's, in the byte order of their names.
std::vector<ProjectTemplateInfo> ReadTemplateInfos();
/// Adds a copy of the document, with its media, to the user's templates. A failure leaves nothing behind.
bool SaveTemplate(VexoDoc& doc, const QK_String& name, const QK_String& description);
