/*
 * Writes the document as text, to its own path or to a given stream. The path version opens a
 * replacement file, hands it to the stream version and counts the save as done only once Commit
 * succeeds. Writing changes the document for a while: its frame, style names, thumbnail, first
 * layer's markers and, for an older version, its values. These are put back afterwards, so the
 * steps before and after WriteText belong in pairs.
 */
#include <optional>

#include "base/io/qk_file_stream.h"
#include "base/text/local_time.h"
#include "base/util/scope_guard.h"
#include "engine/document/document_snapshot.h"
#include "engine/document/document_stream.h"
#include "engine/document/marker_carrier.h"
#include "engine/document/vexo_doc.h"
#include "engine/io/file_version.h"
#include "engine/io/keyword_table.h"
#include "engine/layer/base/vexo_layer.h"

namespace {

void WriteHeading(QK_IoStream* stream, const char* caption) {
    stream->WriteLine(kDocumentMimeType);
    stream->WriteIndentedLine("version", stream->Version());
    if (caption) {
        QK_String line = caption;
        // A line break in the caption would end the ### line, and the rest would be read back as
        // keywords.
        line.ReplaceChar('\n', ' ');
        line.ReplaceChar('\r', ' ');
        stream->WriteLine("### " + line);
        stream->WriteLine("### Created: " + LocalTimeText("%a %b %e %H:%M:%S %Y"));
    }
    stream->WriteLine("#escaped_quotes");
    // Tells the reader to expect the end mark, so that a file cut short is refused instead of
    // opening as a smaller document.
    stream->WriteLine(kEndMarkPromise);
}

}  // namespace

int VexoDoc::Save(const char* caption, bool thumbnail, QK_BaseImage* image, int version, int* errorNumber) {
    QK_FileStream stream;
    stream.SetReportsWriteErrors(false);
    const auto failed = [&stream, errorNumber] {
        if (errorNumber)
            *errorNumber = stream.WriteErrorNumber();
        return kResultWriteFailed;
    };
    if (!HasPath() || stream.OpenReplacement(QK_Path(fPath).AbsolutePath()) != kResultOk)
        return failed();
    // The result is not checked because the stream version returns kResultOk in any case; write
    // errors come to light at Commit.
    Save(&stream, caption, thumbnail, image, version);
    if (!stream.Commit())
        return failed();
    fVersion = gProjFileVersion;
    SetClean();
    return kResultOk;
}

int VexoDoc::Save(QK_IoStream* stream, const char* caption, bool thumbnail, QK_BaseImage* image, int version) {
    // Writers may convert values in place for an older version.
    const bool older = version >= 1 && version < gProjFileVersion;
    VexoLayer* const everything = nullptr;
    // Taken before anything is altered. The single null layer in the list stands for the whole
    // document.
    const DocumentSnapshot before = older ? TakeSnapshot({&everything, 1}, false) : DocumentSnapshot();
    stream->SetVersion(older ? version : gProjFileVersion);

    fMetadata.Remove(kDocumentThumbnailKey);
    if (thumbnail && image && image->IsValid() && CountLayers() > 0 && stream->IsDiskFile())
        fMetadata.Set(kDocumentThumbnailKey, EncodedThumbnail(image).Buffer());

    const int shownFrame = fCurFrame;
    SetCurFrame(0, false);
    // The old names come back in style order and are restored by index, so no style may be added,
    // removed or moved while writing.
    const std::vector<QK_String> styleNames = NameStylesApart();
    WriteText(stream, caption);
    RestoreStyleNames(styleNames);
    SetCurFrame(shownFrame, false);

    fMetadata.Remove(kDocumentThumbnailKey);
    if (older)
        RestoreSnapshot(before, false);
    return kResultOk;
}

void VexoDoc::WriteText(QK_IoStream* stream, const char* caption) {
    const ScopedDocumentContext context(*stream, this);
    // Declared outside the block so that it lasts until the function returns: the first layer gets
    // its own markers back only after its lines are written.
    std::optional<ScopedValue<AnimString>> ownMarkers;
    if (stream->IsDiskFile() && CountLayers() > 0) {
        AnimString& carrier = Layer(0)->fTimelineMarkers;
        ownMarkers.emplace(carrier);
        StowMarkers(fTimelineMarkers, carrier);
    }
    WriteHeading(stream, caption);
    Keywords().WriteLines(stream);
    stream->WriteLine(kEndMark);
}
