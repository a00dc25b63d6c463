/*
 * Keeps the background sound as the document's second top-level layer, which is looked up afresh
 * on each call, created when a path is first set and removed when the path is null or empty.
 */
#include "engine/document/vexo_doc.h"
#include "engine/layer/audio/audio_layer.h"
#include "engine/story/plix_utils.h"

namespace {

AudioLayer* BackgroundSound(const VexoDoc* doc) {
    // The cast is unchecked: it rests on layer 1 of such a document being the sound.
    return PlixUtils::IsPlixDocument(doc) && doc->CountLayers() > 1 ? static_cast<AudioLayer*>(doc->Layer(1)) : nullptr;
}

}  // namespace

const char* PlixUtils::BackgroundAudio(const VexoDoc* doc) {
    const AudioLayer* sound = BackgroundSound(doc);
    return sound ? sound->AudioFile() : "";
}

void PlixUtils::SetBackgroundAudio(VexoDoc* doc, const char* path) {
    if (!IsPlixDocument(doc))
        return;
    AudioLayer* sound = BackgroundSound(doc);
    if (!path || !*path) {
        // The selection moves to the current page, or else to layer 0, before the selected sound
        // is removed.
        if (sound && doc->SelLayer() == sound)
            doc->SetSelLayer(CurrentPage(doc) ? CurrentPage(doc) : doc->Layer(0));
        doc->RemoveLayer(sound);
        return;
    }
    if (!sound)
        sound = static_cast<AudioLayer*>(doc->AddLayer(std::make_unique<AudioLayer>()));
    sound->SetAudioFile(path);
    sound->SetAudioLooping(true);
}

void PlixUtils::LoopBackgroundAudio(VexoDoc* doc) {
    // Any other document's sound keeps its restart keys.
    AudioLayer* sound = BackgroundSound(doc);
    if (sound && !sound->AudioLooping())
        sound->SetAudioLooping(true);
}
