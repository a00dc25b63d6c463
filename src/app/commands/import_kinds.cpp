/*
 * Sorts files by kind and tells which message should import them or make snapshots of them. One
 * table drives the choice, and the pattern strings for file dialogs are joined from the same
 * families of files. It also unpacks the paths that a message carries and holds the choice for
 * layered pictures, which importers share until ForgetLayeredImageChoice resets it.
 */
#include "app/commands/import_kinds.h"

#include "app/messages.h"
#include "base/io/qk_path.h"
#include "base/message/qk_message.h"
#include "engine/story/plix_utils.h"
#include "media/image/qk_image_io.h"

namespace {

constexpr const char* kArtPatterns = "*.ai;*.eps;*.svg";

struct FileKind {
    // Names the property of the path to compare, so that one table can match by supertype, by full
    // type or by extension.
    QK_String (QK_Path::*fProperty)() const;
    const char* fValue;
    int fImportCode;
    int fSnapshotCode;
};

/// Sounds have no snapshots, and 3D scenes come in only as snapshots.
constexpr FileKind kFileKinds[] = {
    {&QK_Path::Supertype, "image", Msg::ImportImage, Msg::SnapshotImage},
    {&QK_Path::Supertype, "video", Msg::ImportMovie, Msg::SnapshotMovie},
    {&QK_Path::Supertype, "audio", Msg::ImportSound, Msg::ImportSound},
    {&QK_Path::Type, kDocumentMimeType, Msg::ImportDocument, Msg::SnapshotDocument},
    {&QK_Path::Extension, "obj", Msg::SnapshotOBJ, Msg::SnapshotOBJ},
    {&QK_Path::Extension, "zl3", Msg::SnapshotOBJ, Msg::SnapshotOBJ},
    {&QK_Path::Extension, "zlz", Msg::SnapshotOBJ, Msg::SnapshotOBJ},
    {&QK_Path::Extension, "ai", Msg::ImportIllustrator, Msg::SnapshotIllustrator},
    {&QK_Path::Extension, "eps", Msg::ImportIllustrator, Msg::SnapshotIllustrator},
    {&QK_Path::Extension, "svg", Msg::ImportSVG, Msg::SnapshotSVG},
};

}  // namespace

PSDImportMethod gLayeredImageChoice = kPSDAsk;

void ForgetLayeredImageChoice() {
    gLayeredImageChoice = kPSDAsk;
}

QK_String ImportableFilePatterns() {
    return QK_String::Join(
        {QK_ImageIo::ReadFormatList, kMoviePatterns, kSoundPatterns, "*.zphr", kFigurePatterns, kArtPatterns}, ";");
}

// Sounds are left out here, since no snapshots are made of them.
QK_String SnapshotableFilePatterns() {
    return QK_String::Join({QK_ImageIo::ReadFormatList, "*.zphr", kFigurePatterns, kArtPatterns, kMoviePatterns}, ";");
}

int ImportCodeFor(const QK_Path& file, bool snapshot) {
    // The first matching row wins, so a file whose supertype is "image" is settled before its
    // extension is looked at. An "obj" file gets SnapshotOBJ whether or not snapshots were asked
    // for.
    for (const FileKind& kind : kFileKinds) {
        if ((file.*kind.fProperty)() == kind.fValue)
            return snapshot ? kind.fSnapshotCode : kind.fImportCode;
    }
    return 0;
}

QK_StringList PathsIn(const QK_Message& message) {
    QK_StringList paths;
    // Several files come as a nested message whose key names are the paths, while a single one is
    // a plain string. Without "path" the list stays empty.
    if (const QK_Message* several = message.GetMessage("path")) {
        for (int index = 0; index < several->CountKeys(); ++index)
            paths.Add(several->GetKeyName(index));
    } else if (message.HasKey("path")) {
        paths.Add(message.GetString("path"));
    }
    return paths;
}
