#include "engine/document/document_stream.h"

#include "base/io/qk_file_stream.h"
#include "base/io/qk_mem_stream.h"
#include "engine/document/vexo_doc.h"
#include "engine/io/file_version.h"

ScopedDocumentContext::ScopedDocumentContext(QK_IoStream& stream, VexoDoc* doc)
    : fDoc(stream, doc), fDirectory(stream, doc) {}

void OpenForCopying(QK_MemStream& stream, VexoDoc* doc) {
    stream.OpenWrite();
    stream.SetVersion(gProjFileVersion);
    stream.SetContext(doc);
    stream.SetContext<LayerDirectory>(doc);
}

std::unique_ptr<VexoDoc> CopyDocument(VexoDoc& doc) {
    QK_MemStream stream;
    stream.OpenWrite();
    doc.Save(&stream);
    stream.Rewind();

    auto copy = std::make_unique<VexoDoc>();
    copy->SetPath(doc.Path());
    copy->SetName(doc.Name());
    copy->Load(&stream);
    return copy->IsCorrupt() ? nullptr : std::move(copy);
}

std::unique_ptr<VexoDoc> OpenDocument(const char* path, QK_String* error) {
    QK_Path file = path;
    file.AbsolutePath();
    QK_FileStream stream;
    std::unique_ptr<VexoDoc> doc;
    if (stream.Open(file, true) == kResultOk) {
        doc = std::make_unique<VexoDoc>();
        doc->SetPath(file);
        doc->Load(&stream);
    }
    if (error)
        *error = stream.ErrorMessage();
    return doc && !doc->IsCorrupt() ? std::move(doc) : nullptr;
}
