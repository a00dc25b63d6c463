/*
 * Plays the click sound, lists folders, and loads, imports, opens and saves documents for scripts.
 * A listing lives in the object from BeginFileListing until GetNextFile reaches its end.
 * LoadDocument gives its caller a separate document, to be handed back to DestroyDocument, while
 * FileNew and FileOpen act through the main window and then refresh this object's context.
 */
#include <chrono>
#include <memory>
#include <thread>

#include "app/app_host.h"
#include "app/messages.h"
#include "app/support_folders.h"
#include "app/tools/script_interface.h"
#include "base/io/qk_file_lister.h"
#include "base/io/qk_file_stream.h"
#include "engine/document/vexo_doc.h"
#include "engine/vexo_globals.h"
#include "gui/window/qk_app.h"
#include "media/audio/qk_audio_extractor.h"
#include "media/audio/qk_audio_mixer.h"

namespace {

constexpr const char* kEngineDocumentType = "application/x-vnd.qk_vexodoc";
constexpr const char* kClickSound = "click.wav";

/// The import command for a file, by its type and then its extension; 0 imports nothing.
int ImportCode(const QK_Path& path) {
    if (path.Type() == kEngineDocumentType)
        return Msg::ImportDocument;
    const QK_String supertype = path.Supertype();
    if (supertype == "image")
        return Msg::ImportImage;
    if (supertype == "video")
        return Msg::ImportMovie;
    if (supertype == "audio")
        return Msg::ImportSound;
    // Reached only when the type has not settled the matter: a file typed as image, video or audio
    // has already returned, whatever its extension.
    const QK_String extension = path.Extension();
    if (extension == "ai" || extension == "eps")
        return Msg::ImportIllustrator;
    if (extension == "svg" || extension == "xml")
        return Msg::ImportSVG;
    if (extension == "obj")
        return Msg::ImportOBJ;
    if (extension == "zl3" || extension == "zlz")
        return Msg::ImportFigure;
    return 0;
}

/// Loaded on first use, and kept for the rest of the run.
const QK_AudioExtractor& ClickSound() {
    // The object is never deleted, so no destructor runs at exit and the address that Click gives
    // the mixer stays valid.
    static const auto* const sound = new QK_AudioExtractor(QK_App::ResourceDir().Child(kClickSound), false);
    return *sound;
}

}  // namespace

void ScriptInterface::Click() {
    if (VexoGlobals::DisableAudioFeedback)
        return;
    const QK_AudioExtractor& sound = ClickSound();
    QK_AudioMixer* mixer = AppHost::Current().SoundMixer();
    if (!sound.IsValid() || !mixer)
        return;
    // Ends whatever the mixer was playing and empties it, so that the click is its only track.
    mixer->Stop(false);
    mixer->RemoveAllTracks();
    mixer->AddTrack(&sound, 0, nullptr);
    mixer->PlaySegment(0, sound.Duration(), 1.0f);
    // The duration is in seconds, so a sound of 0.25 holds the calling thread for 250 ms. Without
    // the wait, the next line would remove the track before it was heard.
    std::this_thread::sleep_for(std::chrono::duration<float>(sound.Duration()));
    mixer->RemoveAllTracks();
}

const char* ScriptInterface::AppDir() {
    // Kept in a member because a pointer into a local string would dangle on return. GetNextFile
    // writes to the same member, so a call to either ends the life of the text that the other
    // gave.
    fReturnedText = BuiltInSupportFolder();
    return fReturnedText;
}

void ScriptInterface::BeginFileListing(const char* folder, bool includeHidden) {
    fFileLister = std::make_unique<QK_FileLister>(folder, includeHidden);
}

const char* ScriptInterface::GetNextFile() {
    const char* name = fFileLister ? fFileLister->GetNextFile() : nullptr;
    // At the end the lister is dropped, and further calls give null until a new listing begins.
    if (!name) {
        fFileLister.reset();
        return nullptr;
    }
    fReturnedText = name;
    return fReturnedText;
}

// The unique_ptr destroys a document that turns out corrupt; release() passes a good one to the
// caller. This object's fDoc is not touched.
VexoDoc* ScriptInterface::LoadDocument(const char* path) {
    QK_FileStream stream;
    if (stream.Open(path, true) != 0)
        return nullptr;
    auto doc = std::make_unique<VexoDoc>(&stream);
    if (doc->IsCorrupt())
        return nullptr;
    doc->SetPath(path);
    doc->SetName(QK_Path(path).BaseName());
    return doc.release();
}

// Null, which LoadDocument gives on failure, does nothing here.
void ScriptInterface::DestroyDocument(VexoDoc* doc) {
    delete doc;
}

void ScriptInterface::ImportEPS(const char* path) {
    if (!fDoc)
        return;
    fDoc->ImportIllustrator(path, true, nullptr, false, VexoGlobals::AutoScaleVectorImport, nullptr, false);
    fLayer = fDoc->SelLayer();
}

void ScriptInterface::FileNew() {
    AppHost::Current().Send(Msg::NewEmptyDocument);
    fAskedForAnotherDocument = true;
    RefreshFromHost();
}

void ScriptInterface::FileOpen(const char* path) {
    if (QK_Path(path).Type() != kEngineDocumentType)
        return;
    AppHost::Current().Send(Msg::Open, path);
    // Records the request and not its outcome. The refresh must follow the message, since the
    // document held until now may be gone. A file of another type returns above and leaves the
    // flag alone.
    fAskedForAnotherDocument = true;
    RefreshFromHost();
}

void ScriptInterface::FileSave() {
    AppHost::Current().Send(Msg::Save);
}

void ScriptInterface::FileSaveAs(const char* path) {
    AppHost::Current().Send(Msg::SaveAs, path);
}

void ScriptInterface::FileImport(const char* path) {
    AppHost::Current().Send(ImportCode(path), path);
}
