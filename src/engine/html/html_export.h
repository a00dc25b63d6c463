#pragma once

#include "base/io/qk_path.h"
#include "base/text/qk_string_list.h"
#include "engine/html/earlier_exports.h"

class QK_IoStream;
class QK_Message;
class VexoDoc;

/// Writes a document as a small web site: a page with one canvas, its style sheets, and a script that holds the story.
///
/// The page links the player on the host that the option "playerServer" names. Without one, and for a widget, it links
/// "pvplayer/", which the caller provides.
class HTMLExport {
public:
    /// Owns none of the three. Puts a new "projName" into the options.
    HTMLExport(QK_IoStream* page, VexoDoc* doc, QK_Message* options);

    /// False when the script file or a picture could not be written.
    bool ExportHTML();
    bool LinksLocalPlayer() const;
    /// After an export that failed, the file beside the page that could not be written, and the system's reason
    /// when it gave one; empty when the page itself was at fault.
    const QK_Path& FailedFile() const { return fFailedFile; }
    int FailedFileError() const { return fFailedFileError; }
    /// After an export that failed, why a picture or sound of it could not be written, naming the file; empty when
    /// that was not the reason.
    const QK_String& FailureText() const { return fFailureText; }
    /// Once the page is in place: takes away the scripts of the exports into the folder before, and their pictures and
    /// sounds that this one does not use. Each export writes them anew under names of its own. So too the style sheets
    /// of the page that this one replaced, which its style no longer has.
    void RemoveEarlierExports() const;
    /// After the export, the names of the vector layers whose point or bone animation the player does not show, as
    /// it shows each as one picture.
    const QK_StringList& StillLayers() const { return fStillLayers; }
    /// After the export, the names of the layers that it left out, as the player cannot show them: 3D models and
    /// figures, particles and movies.
    const QK_StringList& LeftOutLayers() const { return fLeftOutLayers; }
    /// After the export, the names of the layers some of whose effects the player does not draw: any layer's
    /// perspective shadow and motion blur, which follow its placement in each frame, and a group's effects but its
    /// blur and opacity, as the player draws the group's layers one by one.
    const QK_StringList& LayersWithoutSomeEffects() const { return fLayersWithoutSomeEffects; }
    /// After the export, the sound files that it could not make beside the WAVs, each with why when that is known:
    /// some browsers play the page's sound only from its Ogg Vorbis or its MP4.
    const QK_StringList& SoundFilesLeftOut() const { return fSoundFilesLeftOut; }

private:
    bool WriteHead();
    bool WriteStyleSheets();
    bool WriteScript();

    QK_IoStream* fPage;
    VexoDoc* fDoc;
    QK_Message* fOptions;
    QK_String fProjectName;
    QK_Path fFolder;
    QK_Path fPagePath;
    QK_Path fFailedFile;
    int fFailedFileError = 0;  ///< An errno value, or 0.
    QK_String fFailureText;
    EarlierStyleSheets fEarlierSheets;
    std::set<std::string> fLinkedSheets;
    QK_StringList fStillLayers;
    QK_StringList fLeftOutLayers;
    QK_StringList fLayersWithoutSomeEffects;
    QK_StringList fSoundFilesLeftOut;
};
