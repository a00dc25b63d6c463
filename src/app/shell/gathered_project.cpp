#include "app/shell/gathered_project.h"

#include "app/app_info.h"
#include "app/shell/document_files.h"
#include "app/shell/folder_copy.h"
#include "base/io/file_replacement.h"
#include "base/result_codes.h"
#include "base/text/app_strings.h"
#include "engine/document/document_stream.h"
#include "engine/document/vexo_doc.h"

GatherResult SaveWithMedia(VexoDoc& doc, const QK_Path& file) {
    const std::unique_ptr<VexoDoc> copy = CopyDocument(doc);
    if (!copy)
        return GatherResult::Failed;
    const bool copiedAll = copy->GatherMediaFiles(file.Parent(), nullptr);
    copy->SetPath(file);
    if (copy->Save(SaveCaption(kApplicationName)) != kResultOk)
        return GatherResult::Failed;
    return copiedAll ? GatherResult::Complete : GatherResult::MediaLeftOut;
}

QK_Path GatheredDocumentPath(const QK_Path& folder) {
    return folder.Child(folder.Name() + kDocumentExtension);
}

GatherResult GatherProject(VexoDoc& doc, const QK_Path& folder) {
    // The document names its media by relative paths, so the folder can be renamed afterwards.
    const QK_Path target = folder.OriginalFile();
    const QK_Path fresh = FreeSiblingFolder(target, "-gathering");
    if (!fresh.CreateDir())
        return GatherResult::Failed;

    const QK_Path document = GatheredDocumentPath(folder);
    const GatherResult result = SaveWithMedia(doc, fresh.Child(document.Name()));
    const bool usable =
        result == GatherResult::Complete || (result == GatherResult::MediaLeftOut && !target.DirExists());
    // The bill of materials names the files where the project has them, and belongs to it: without it, the folder
    // that was there stays.
    if (!usable || !ReplaceFolder(target, fresh, [&] { return WriteBillOfMaterials(document); })) {
        fresh.RemoveDir(false);
        return GatherResult::Failed;
    }
    return result;
}

bool WriteBillOfMaterials(const QK_Path& documentFile) {
    const std::unique_ptr<VexoDoc> doc = OpenDocument(documentFile);
    const QK_Path file = documentFile.Parent().Child(AppString("/Application/BOM/BOMFileName=Bill of Materials.txt"));
    return doc && ReplaceFileContents(file, doc->GetBillOfMaterialsString().View());
}
