#pragma once

#include <memory>

#include "base/io/qk_path.h"
#include "base/io/stream_guards.h"

class LayerDirectory;
class ChunkedText;
class QK_MemStream;
class VexoDoc;

/// Lets a document travel with a stream for a scope, so that links between its layers can be written and read.
class [[nodiscard]] ScopedDocumentContext {
public:
    ScopedDocumentContext(QK_IoStream& stream, VexoDoc* doc);

private:
    ScopedStreamContext<VexoDoc> fDoc;
    ScopedStreamContext<LayerDirectory> fDirectory;
};

/// Opens a stream to take a copy of something in `doc` (may be null), at the current version of the format.
void OpenForCopying(QK_MemStream& stream, VexoDoc* doc);

/// A copy with the same path and name, at frame 0 and with no undo history. Null when it cannot be made.
std::unique_ptr<VexoDoc> CopyDocument(VexoDoc& doc);

/// `CopyDocument` in two halves: the document is written once, and read back as often as copies are wanted, on any
/// thread and on several at once. Copies may be begun before the document is written, on other threads, and then read
/// its text as it is written.
class DocumentCopier {
public:
    /// Writes the document.
    explicit DocumentCopier(VexoDoc& doc);
    /// Notes the document, which `Write` writes later.
    struct WriteLater {};
    DocumentCopier(VexoDoc& doc, WriteLater);
    ~DocumentCopier();

    /// Once, after the second constructor, on the thread that may touch the document: a copy begun before waits for
    /// the text that it needs.
    void Write();
    std::unique_ptr<VexoDoc> Copy() const;

private:
    VexoDoc& fDoc;
    /// The text, in the chunks in which it was written: a copy of it would cost as much again.
    std::unique_ptr<ChunkedText> fText;
    QK_Path fPath;
    QK_String fName;
    bool fFirstLayerVisible = false;
};

/// Reads the file, and gives the document its path. On failure the result is null, and `error` (may be null) says why;
/// it is empty for a file that does not open.
std::unique_ptr<VexoDoc> OpenDocument(const char* path, QK_String* error = nullptr);

/// Why a file that is to be read, a document's, a drawing's or a picture's, movie's or sound's, did not open, for
/// the user.
const char* UnopenedFileReason(const QK_Path& file);
/// The same for a file that is there but that its reader gave up on, when it does not open; null when it does, and
/// what the reader found in it is to blame.
const char* ClosedFileReason(const QK_Path& file);
