#include "engine/document/document_stream.h"

#include <fstream>

#include "base/io/chunked_text.h"
#include "base/io/file_replacement.h"
#include "base/io/qk_file_stream.h"
#include "base/io/qk_mem_stream.h"
#include "base/text/app_strings.h"
#include "engine/document/vexo_doc.h"
#include "engine/io/file_version.h"
#include "engine/layer/base/vexo_layer.h"

/// A pipe or a device is never opened: that could wait for ever.
const char* UnopenedFileReason(const QK_Path& file) {
    if (!file.ItemExists())
        return AppString("/Vexo/Document/Missing=The file is missing.");
    if (!IsRegularFile(file))
        return AppString("/Vexo/Document/NotAFile=It is a folder, a pipe, a socket or a device, not a file.");
    return AppString("/Vexo/Document/Unreadable=It could not be read: its permissions may not let it be read.");
}

const char* ClosedFileReason(const QK_Path& file) {
    if (IsRegularFile(file) && std::ifstream(file.Buffer()).is_open())
        return nullptr;
    return UnopenedFileReason(file);
}

ScopedDocumentContext::ScopedDocumentContext(QK_IoStream& stream, VexoDoc* doc)
    : fDoc(stream, doc), fDirectory(stream, doc) {}

void OpenForCopying(QK_MemStream& stream, VexoDoc* doc) {
    stream.OpenWrite();
    stream.SetVersion(gProjFileVersion);
    // A copy is the thing itself: six decimals would move points and keys a little at every undo, paste or duplicate.
    stream.SetExactFloats(true);
    stream.SetContext(doc);
    stream.SetContext<LayerDirectory>(doc);
}

std::unique_ptr<VexoDoc> CopyDocument(VexoDoc& doc) {
    return DocumentCopier(doc).Copy();
}

DocumentCopier::DocumentCopier(VexoDoc& doc) : DocumentCopier(doc, WriteLater()) {
    Write();
}

DocumentCopier::DocumentCopier(VexoDoc& doc, WriteLater)
    : fDoc(doc),
      fText(std::make_unique<ChunkedText>()),
      fPath(doc.Path()),
      fName(doc.Name()),
      fFirstLayerVisible(doc.CountLayers() > 0 && doc.Layer(0)->IsVisible()) {}

DocumentCopier::~DocumentCopier() = default;

void DocumentCopier::Write() {
    ChunkedText::Writer stream(*fText);
    // Art made as the document was read or edited holds values that six decimals would round, and a worker that
    // draws from such a copy would draw differently from one lent the original.
    stream.SetExactFloats(true);
    fDoc.Save(&stream);
}

std::unique_ptr<VexoDoc> DocumentCopier::Copy() const {
    ChunkedText::Reader stream(*fText);
    auto copy = std::make_unique<VexoDoc>();
    copy->SetPath(fPath);
    copy->SetName(fName);
    copy->Load(&stream);
    if (copy->IsCorrupt())
        return nullptr;
    // Reading shows the bottom layer when all are hidden, but a copy must look like its original.
    if (copy->CountLayers() > 0)
        copy->Layer(0)->SetVisible(fFirstLayerVisible);
    return copy;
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
        *error = doc ? QK_String(stream.ErrorMessage()) : QK_String(UnopenedFileReason(file));
    return doc && !doc->IsCorrupt() ? std::move(doc) : nullptr;
}
