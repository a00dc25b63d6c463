#include "app/shell/document_files.h"

#include <functional>
#include <map>
#include <set>
#include <string>

#include "app/app_info.h"
#include "app/shell/alerts.h"
#include "base/util/scope_guard.h"
#include "engine/document/document_stream.h"
#include "engine/document/layer_walk.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/audio/audio_layer.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/text/text_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "media/movie/qk_movie_reader.h"

namespace {

std::unique_ptr<VexoDoc> DocumentWithDefaultLook() {
    using G = VexoGlobals;
    auto doc = std::make_unique<VexoDoc>();
    doc->SetBackCol(G::ProjBackCol);
    doc->SetDepthOfField(G::ProjDofEnabled, G::ProjDofDistance, G::ProjDofRange, G::ProjDofBlur);
    doc->SetAllow3D(G::ProjEnable3D);
    doc->SetDepthSorted(G::ProjDepthSort);
    doc->SetDistanceSorted(G::ProjDistanceSort);
    doc->SetNoiseGrain(G::ProjNoise);
    return doc;
}

void AddAndSelect(VexoDoc& doc, std::unique_ptr<VexoLayer> layer, const char* name) {
    layer->SetName(name);
    layer->SetScaleCompensation(VexoGlobals::ScaleCompensation);
    doc.SetSelLayer(doc.AddLayer(std::move(layer)));
}

std::unique_ptr<VexoLayer> MovieLayer(const QK_Path& file) {
    auto layer = std::make_unique<ImageLayer>();
    layer->SetSourceImage(file);
    layer->fShadowOffset.SetValue(0, 1.0f / 30);
    layer->fShadowBlur.SetValue(0, 1.0f / 60);
    layer->fShadingOffset.SetValue(0, 1.0f / 30);
    layer->fShadingBlur.SetValue(0, 1.0f / 15);
    return layer;
}

/// How much of a layer's sound is heard.
enum class Heard { kNothing, kPart, kWhole };

Heard HeardOf(const AudioLayer& sound) {
    if (!sound.AudioData())
        return Heard::kNothing;
    return PlixUtils::CutSoundReason(sound).IsEmpty() ? Heard::kWhole : Heard::kPart;
}

/// Tells of each sound, among those that `asked` picks, that is there but cannot be heard, or is heard only in part.
/// Each is told once, by its file's name.
void WarnOfUnheardSounds(VexoDoc& doc, const std::function<bool(const AudioLayer&)>& asked) {
    std::set<std::string> told;  // a sound used in many panels is one fault, not one alert for each of its layers
    ForEachLayer(doc.Layers(), [&](VexoLayer& layer) {
        // A movie's sound comes with its picture, whose failure the picture shows; but one heard only in part is not
        // told of by the picture.
        const auto* movie = dynamic_cast<const ImageLayer*>(&layer);
        if (layer.LayerType() != LT_AUDIO && !(movie && movie->IsMovieLayer()))
            return;
        const auto& sound = static_cast<const AudioLayer&>(layer);
        const QK_Path file(sound.AudioFile());
        if (file.IsEmpty() || !file.FileExists() || !asked(sound))
            return;
        const Heard heard = HeardOf(sound);
        if (heard == Heard::kWhole || (movie && heard == Heard::kNothing) || !told.insert(file.Std()).second)
            return;
        if (heard == Heard::kPart)
            Warn(PlixUtils::IsSoundCutShort(sound) ? AppString("/Windows/Main/SoundCutShort=A sound is cut short.")
                                                   : AppString("/Windows/Main/SoundCut=A sound is too long."),
                 (file.Name() + ": " + PlixUtils::CutSoundReason(sound)).Buffer());
        else
            Warn(AppString("/Windows/Main/UnreadableSound=Could not read a sound."),
                 (file.Name() + ": " + PlixUtils::UnreadableSoundReason(file)).Buffer());
    });
}

/// Such a text shows a line that says so, and is kept whole; one alert tells of the first.
void WarnOfTooLongTexts(VexoDoc& doc) {
    const std::vector<TooLongText> texts = FindTooLongTexts(doc.Layers());
    if (!texts.empty())
        Warn(AppString("/Windows/Main/TextTooLong=A text is too long to draw."), texts.front().counts,
             (QK_String("\"") + texts.front().opening + "\"").Buffer());
}

}  // namespace

void WarnOfUnreadableModelMedia(VexoLayer& layer, bool missingToo, std::set<std::string>* told) {
    // A picture that many materials use is one fault, not one alert for each of them.
    std::set<std::string> toldHere;
    std::set<std::string>& toldOf = told ? *told : toldHere;
    for (const auto& [file, reason] : PlixUtils::UnreadableModelMedia(&layer, missingToo)) {
        if (!toldOf.insert(file.Std()).second)
            continue;
        QK_String title =
            *layer.Name() ? AppString(
                                "/Windows/Main/UnreadableModelPictureOf=Could not read a picture of the 3D model "
                                "\"%s\".")
                          : AppString("/Windows/Main/UnreadableModelPicture=Could not read a picture of a 3D model.");
        title.ReplaceString("%s", layer.Name());
        Warn(title, (QK_Path(file).Name() + ": " + reason).Buffer());
    }
}

void ReloadChangedMediaOrWarn(VexoDoc& doc) {
    // Only those that will be read again are asked about, since asking decodes a sound that is not yet.
    std::map<const VexoLayer*, Heard> before;
    ForEachLayer(doc.Layers(), [&before](VexoLayer& layer) {
        const auto* sound = layer.LayerType() == LT_AUDIO ? static_cast<const AudioLayer*>(&layer) : nullptr;
        if (sound && sound->AudioFileChanged())
            before[&layer] = HeardOf(*sound);
    });
    doc.UpdateExternalDependencies(false);
    // A sound that could not be heard before, and still cannot, was told of already.
    WarnOfUnheardSounds(doc, [&before](const AudioLayer& sound) {
        const auto at = before.find(&sound);
        return at != before.end() && at->second != HeardOf(sound);
    });
}

void AddPageSwitch(VexoDoc& doc) {
    AddAndSelect(doc, VexoLayer::CreateLayer(LT_SWITCH), AppString("/Windows/Main/PageSwitch=Page Switch"));
}

std::unique_ptr<VexoDoc> NewStoryDocument() {
    std::unique_ptr<VexoDoc> doc = DocumentWithDefaultLook();
    doc->SetShape(VexoGlobals::ProjWidth, VexoGlobals::ProjHeight);
    doc->SetFps(VexoGlobals::ProjFPS);
    doc->SetStartFrame(VexoGlobals::ProjStart);
    doc->SetEndFrame(VexoGlobals::ProjEnd);
    VexoRenderStyle& style = *doc->GlobalRenderStyle();
    style.fFillStyle = static_cast<VexoFillRenderStyle>(VexoGlobals::ProjRenderStyleFill);
    style.fLineStyle = static_cast<VexoLineRenderStyle>(VexoGlobals::ProjRenderStyleLine);
    style.fLayerStyle = static_cast<VexoLayerRenderStyle>(VexoGlobals::ProjRenderStyleLayer);
    AddPageSwitch(*doc);
    PlixUtils::AddPage(doc.get());
    doc->SetClean();
    return doc;
}

std::unique_ptr<VexoDoc> ReadDocumentOrWarn(const QK_Path& file) {
    if (!file.IsReadableFilePath()) {
        Warn(AppString("/Windows/Main/LockedFile1=Could not open file."),
             AppString("/Windows/Main/LockedFile2=Does another application have it locked?"));
        return nullptr;
    }
    const ScopedValue alerts(VexoGlobals::AllowMissingMediaAlerts, true);
    const ScopedValue searchPath(VexoGlobals::DocumentSearchPath, file.Parent());
    const ScopedValue foundFolders(VexoGlobals::AdditionalSearchPaths, 0);
    QK_String error;
    std::unique_ptr<VexoDoc> doc = OpenDocument(file, &error);
    if (!doc) {
        Warn(AppString("/Windows/Main/CantOpenFile1=Could not open file."),
             AppString("/Windows/Main/CantOpenFile2=Error details:"), file.Name() + ": " + error);
        return doc;
    }
    // One that is missing was asked about as the document was read; one that is there but cannot be heard would
    // otherwise go unnoticed until the story plays in silence.
    WarnOfUnheardSounds(*doc, [](const AudioLayer&) { return true; });
    WarnOfTooLongTexts(*doc);
    // One that is missing was asked about as the document was read.
    std::set<std::string> told;
    ForEachLayer(doc->Layers(), [&told](VexoLayer& layer) { WarnOfUnreadableModelMedia(layer, false, &told); });
    return doc;
}

std::unique_ptr<VexoDoc> DocumentAroundMovieOrWarn(const QK_Path& file) {
    QK_MovieReader movie;
    movie.fHardwareAcceleration = VexoGlobals::MediaHardwareAccelerationEnabled;
    // A movie that has only sound opens, but has no size.
    if (!movie.Open(file) || movie.GetWidth() <= 0 || movie.GetFps() <= 0) {
        Warn(AppString("/Windows/Main/UnreadableMovie1=Could not open file."),
             AppString("/Windows/Main/UnreadableMovie2=This movie file couldn't be opened."));
        return nullptr;
    }
    std::unique_ptr<VexoDoc> doc = DocumentWithDefaultLook();
    doc->SetShape(movie.GetWidth(), movie.GetHeight());
    PlixUtils::TimeAsMovie(*doc, movie);
    doc->SetName(file.BaseName() + kDocumentExtension);
    AddAndSelect(*doc, MovieLayer(file), file.Name());
    // Its start is heard all the same.
    const auto& layer = static_cast<const ImageLayer&>(*doc->SelLayer());
    if (const QK_String cut = PlixUtils::CutSoundReason(layer); !cut.IsEmpty())
        Warn(PlixUtils::IsSoundCutShort(layer) ? AppString("/Windows/Main/SoundCutShort=A sound is cut short.")
                                               : AppString("/Windows/Main/SoundCut=A sound is too long."),
             (file.Name() + ": " + cut).Buffer());
    return doc;
}

void MakeUntitled(VexoDoc& doc, const char* name) {
    doc.SetPath("");
    doc.SetName(name);
}

QK_String SaveCaption(const char* programName) {
    return QK_String::StringWithFormat("Created in %s version %s, %s", programName, kApplicationVersion,
                                       kDocumentNotice);
}
