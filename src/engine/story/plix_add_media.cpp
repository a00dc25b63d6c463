/*
 * Turns a media file into layers at a target in the document, or tells the user why it cannot.
 * AddMedia finds the target and sends a Photoshop file that may be taken apart to the layer
 * reader, and everything else to the path that makes a single layer. The layer reader falls back
 * to that path when a file has too few layers or cannot be split. The reason functions look at a
 * file again after a failure to word the warning, and they change nothing in the document.
 */
#include <cstdlib>
#include <string>

#include "base/io/file_replacement.h"
#include "base/result_codes.h"
#include "base/text/app_strings.h"
#include "engine/document/document_stream.h"
#include "engine/document/vexo_doc.h"
#include "engine/engine_host.h"
#include "engine/layer/audio/audio_layer.h"
#include "engine/layer/base/mesh_file_source.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/image/psd_reference.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "engine/mesh3d/m_material3d.h"
#include "engine/story/plix_utils.h"
#include "engine/story/psd_import.h"
#include "engine/vexo_globals.h"
#include "figure/figure_file_names.h"
#include "media/audio/qk_audio_extractor.h"
#include "media/audio/sound_file.h"
#include "media/image/library/tiff_extent.h"
#include "media/image/psd/qk_psd_reader.h"
#include "media/movie/qk_movie_reader.h"

namespace {

/// Of a file's name in a question's title.
constexpr int kLongestName = 40;
constexpr char kPhotoshopType[] = "image/x-photoshop";

QK_String TextAbout(const char* keyAndDefault, const char* name) {
    QK_String text = AppString(keyAndDefault);
    text.ReplaceString("%s", name);
    return text;
}

/// "4 minutes and 36 seconds", of a length in whole seconds: never more than is heard.
QK_String HeardLengthText(int64_t seconds) {
    // The singular text is for exactly 1, so a count of 0 takes the plural, as 2 does.
    const auto Count = [](int64_t count, const char* one, const char* many) {
        QK_String text = AppString(count == 1 ? one : many);
        text.ReplaceString("%d", std::to_string(count).c_str());
        return text;
    };
    const QK_String minutes = Count(seconds / 60, "/PlixUtils/OneMinute=1 minute", "/PlixUtils/Minutes=%d minutes");
    const QK_String rest = Count(seconds % 60, "/PlixUtils/OneSecond=1 second", "/PlixUtils/Seconds=%d seconds");
    // Whole minutes are tested first: 120 reads "2 minutes" and 0 reads "0 minutes", while 45
    // falls through to the seconds alone.
    if (seconds % 60 == 0)
        return minutes;
    if (seconds < 60)
        return rest;
    QK_String text = AppString("/PlixUtils/MinutesAndSeconds=%1 and %2");
    text.ReplaceString("%1", minutes.Buffer());
    text.ReplaceString("%2", rest.Buffer());
    return text;
}

/// Nothing when the user cancels.
std::optional<PSDImportMethod> AskHowToImport(const QK_Path& path, PSDImportMethod* remembered) {
    QK_String name = path.BaseName();
    // The limit is in visible characters and leaves out the dots: a name of 45 is cut to 40 and
    // then gets three dots.
    if (name.VisibleCharLength() > kLongestName) {
        name.TruncateVisibleChars(kLongestName, false, false);
        name += "...";
    }
    const QK_String title = TextAbout("/PlixUtils/ImportFrom=Import from file: %s", name);
    // The order of the buttons matters, since the answer comes back as an index into them: 0 for
    // layers, 1 for a composite. The checkbox is offered when the caller gives a place to remember
    // the choice.
    EngineAlert question = {EngineAlert::Kind::Question,
                            {title, AppString("/PlixUtils/ImportLayersIndividually=Import layers individually?"),
                             AppString("/PlixUtils/OrAsAComposite=Or as a composite?")},
                            {AppString("/PlixUtils/Individually=Individually"),
                             AppString("/PlixUtils/Composite=Composite"), AppString("/Strings/Cancel=Cancel")},
                            remembered ? AppString("/PlixUtils/ApplyToAll=Apply to all") : nullptr};
    const int button = EngineHost::Current().Alert(question);
    if (button != 0 && button != 1)
        return std::nullopt;
    const PSDImportMethod method = button == 0 ? kPSDIndividualLayers : kPSDComposite;
    // Without the tick, `remembered` keeps kPSDAsk and the next file asks again. With it, a caller
    // that passes the same variable for the next file gets this method without a question.
    if (remembered && question.fChecked)
        *remembered = method;
    return method;
}

bool AgreesToComposite(const QK_Path& path) {
    const QK_String title = TextAbout(
        "/PlixUtils/CannotImportIndividualLayers=The Photoshop document \"%s\" contains layer information this "
        "application cannot import individually.",
        path.Name());
    EngineAlert question = {
        EngineAlert::Kind::Question,
        {title, AppString("/PlixUtils/ImportAsComposite=Do you want to import the layers as a composite?")},
        {AppString("/Strings/Yes=Yes"), AppString("/Strings/No=No")}};
    // Yes is button 0. Any other answer counts as a refusal, and the caller then adds nothing.
    return EngineHost::Current().Alert(question) == 0;
}

bool IsMovie(const QK_Path& path) {
    return path.Supertype() == "video";
}

void WarnUnreadableImage(const QK_Path& path, int result) {
    const QK_String title =
        IsMovie(path) ? TextAbout("/PlixUtils/UnreadableMovie=The movie \"%s\" could not be read.", path.Name())
                      : TextAbout("/PlixUtils/UnreadableImage=The picture \"%s\" could not be read.", path.Name());
    const QK_String reason = PlixUtils::UnreadableSourceReason(path, result);
    EngineAlert alert = {EngineAlert::Kind::Warning, {title, reason}, {AppString("/Strings/OK=OK")}};
    EngineHost::Current().Alert(alert);
}

/// Warns of a sound of which only the start is heard. The layer is still made: that start is heard.
void WarnIfSoundIsCut(const AudioLayer& layer, const QK_Path& path) {
    if (const QK_String reason = PlixUtils::CutSoundReason(layer); !reason.IsEmpty()) {
        const QK_String title = PlixUtils::IsSoundCutShort(layer)
                                    ? TextAbout("/PlixUtils/SoundCutShort=The sound \"%s\" is cut short.", path.Name())
                                    : TextAbout("/PlixUtils/SoundCut=The sound \"%s\" is too long.", path.Name());
        EngineAlert alert = {EngineAlert::Kind::Warning, {title, reason}, {AppString("/Strings/OK=OK")}};
        EngineHost::Current().Alert(alert);
    }
}

/// Null, after a warning, for a picture or movie that cannot be read: the layer would show only a placeholder.
std::unique_ptr<VexoLayer> NewImageLayer(VexoDoc& doc, const QK_Path& path) {
    auto layer = std::make_unique<ImageLayer>();
    layer->SetDoc(&doc);
    if (const int result = layer->ReplaceSourceImage(path); result != kResultOk) {
        WarnUnreadableImage(path, result);
        return nullptr;
    }
    if (layer->IsMovieLayer()) {
        layer->SetPersistentMovieFrames(true, true);
        // An ImageLayer is an AudioLayer too, so the sound track of a movie gets the same check as
        // a sound file.
        WarnIfSoundIsCut(*layer, path);
    }
    return layer;
}

std::unique_ptr<VexoLayer> NewSoundLayer(VexoDoc& doc, const QK_Path& path, bool unopenable) {
    auto layer = std::make_unique<AudioLayer>();
    layer->SetDoc(&doc);
    // `unopenable` is tested first so that SetAudioFile is not called on a pipe or a device; such
    // a path goes straight to the warning.
    if (!unopenable && layer->SetAudioFile(path) == kResultOk) {
        WarnIfSoundIsCut(*layer, path);
        return layer;
    }
    const QK_String title = TextAbout("/PlixUtils/UnreadableSound=The sound \"%s\" could not be read.", path.Name());
    EngineAlert alert = {
        EngineAlert::Kind::Warning, {title, PlixUtils::UnreadableSoundReason(path)}, {AppString("/Strings/OK=OK")}};
    EngineHost::Current().Alert(alert);
    return nullptr;
}

std::unique_ptr<VexoLayer> NewModelLayer(VexoDoc& doc, const QK_Path& path) {
    std::unique_ptr<VexoLayer> layer = VexoLayer::CreateLayer(LT_3D);
    // The layer is created by its type number, so whether it can take a mesh file has to be asked
    // at run time.
    auto* model = dynamic_cast<MeshFileSource*>(layer.get());
    if (!model)
        return nullptr;
    layer->SetDoc(&doc);
    model->SetSourceMesh(path, false);
    return layer;
}

std::unique_ptr<VexoLayer> NewLayerFor(VexoDoc& doc, const QK_Path& path) {
    const QK_String kind = path.Supertype();
    // A pipe, a device or a folder that has the name of a picture, movie or sound is not opened: a pipe or a device
    // could wait for ever.
    const bool unopenable = path.ItemExists() && !IsRegularFile(path);
    // A missing file does not count as unopenable. It goes on to the reader, and the warning after
    // that failure says that the file is missing.
    if (kind == "image" || kind == "video") {
        if (unopenable) {
            WarnUnreadableImage(path, kResultNotOpened);
            return nullptr;
        }
        return NewImageLayer(doc, path);
    }
    if (kind == "audio")
        return NewSoundLayer(doc, path, unopenable);
    // Pictures, movies and sounds have returned by now, so of the names that IsMediaFileName
    // accepts, those of models are left. Any other file gives null without a warning.
    return PlixUtils::IsMediaFileName(path) ? NewModelLayer(doc, path) : nullptr;
}

VexoLayer* AddAsOneLayer(const MediaTarget& target, const QK_Path& path) {
    VexoDoc& doc = target.fDoc;
    std::unique_ptr<VexoLayer> made = NewLayerFor(doc, path);
    if (!made)
        return nullptr;
    made->SetName(path.BaseName());

    // Undo is prepared once the layer exists and before the group changes: a file that cannot be
    // read leaves no undo step, and the step holds the group without the new layer.
    doc.PrepUndo(&target.fGroup);
    // A sound starts one frame after the target's frame: at frame 5 a picture starts at 5 and a
    // sound at 6.
    const int delay = made->LayerType() == LT_AUDIO ? 1 : 0;
    VexoLayer* layer = target.Add(std::move(made), delay);
    // A layer that goes into a panel is selected in the panel view alone; in other views the
    // selection stays as it was.
    if (!target.fIsPanel || VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL)
        doc.SetSelLayer(layer);
    layer->SetCurFrame(0);
    layer->SetCurFrame(doc.CurFrame());
    doc.SetDirty();
    return layer;
}

VexoLayer* AddPhotoshopFile(const MediaTarget& target, const QK_Path& path, PSDImportMethod* remembered) {
    // The layer reader takes only 8-bit RGB and indexed files; the picture reader takes more (CMYK, grey, 16 bits),
    // and tells the user what is wrong with a file that neither can read.
    // A pipe or device is refused there, before the layer reader would wait for ever to open it.
    QK_PsdReader reader;
    if (!IsRegularFile(path) || reader.Open(path) != kResultOk)
        return AddAsOneLayer(target, path);

    // The method starts as kPSDAsk when there is nowhere to remember one. A file with fewer than
    // two layers leaves nothing to choose, so it becomes a composite without a question, whatever
    // was remembered.
    std::optional<PSDImportMethod> method = remembered ? *remembered : kPSDAsk;
    if (reader.NumLayers() < 2)
        method = kPSDComposite;
    else if (method == kPSDAsk)
        method = AskHowToImport(path, remembered);
    // The method is empty here only after a cancel.
    if (!method)
        return nullptr;

    if (method == kPSDIndividualLayers) {
        // The import works from the open reader, which is why the reader is closed further down
        // and not before this.
        PsdImport layers(target, path, reader);
        // When the layers cannot be taken one by one, the user may still accept a composite, which
        // then goes on to the single-layer path below.
        if (layers.IsPossible())
            return layers.Run();
        if (!AgreesToComposite(path))
            return nullptr;
    }
    // The layer reader lets go of the file before the single-layer path reads it again.
    reader.Close();
    return AddAsOneLayer(target, path);
}

}  // namespace

// The first match wins, and the order goes from the outside in: whether the file is there, whether
// ClosedFileReason objects, whether memory ran out, and then what the file holds. The tests that
// open the file must stay behind the first two. Of `result` only kResultNoMemory has an effect;
// other causes are found by looking at the file.
const char* PlixUtils::UnreadableMediaReason(const char* file, int result) {
    const QK_Path path(file);
    if (!path.ItemExists())
        return AppString("/PlixUtils/ImageMissing=The file is missing.");
    if (const char* reason = ClosedFileReason(path))
        return reason;
    if (result == kResultNoMemory)
        return AppString("/PlixUtils/ImageTooLarge=There is not enough memory for a picture this large.");
    // A movie of sound alone opens, but has no frame to show.
    if (QK_MovieReader movie; IsMovie(path) && movie.Open(path) && movie.GetFps() < 0)
        return AppString("/PlixUtils/MovieHasOnlySound=It holds sound but no picture.");
    if (IsTiffOfIccLab(path))
        return AppString(
            "/PlixUtils/ImageOfIccLab=It is a TIFF picture of colours in the ICC's L*a*b*, which this "
            "program does not read. Saved as CIE L*a*b* or as RGB, it is read.");
    if (IsMovie(path))
        return AppString(
            "/PlixUtils/MovieUnreadable=It is damaged, or it is in no movie format that this program can read.");
    return AppString(
        "/PlixUtils/ImageUnreadable=It is damaged, or it is in no picture format that this program can read.");
}

QK_String PlixUtils::UnreadableSourceReason(const char* source, int result) {
    const PsdReference reference{QK_Path(source)};
    QK_PsdReader reader;
    // The suffix's first character is skipped and strtol stops at the first character that is no
    // digit, so 12 between two other characters gives 12. A suffix of two characters or fewer
    // names no layer, which -1 stands for.
    const long layer = reference.fSuffix.size() > 2 ? std::strtol(&reference.fSuffix[1], nullptr, 10) : -1;
    // The general reason serves where the layer is not to blame: no layer is named, the file is no
    // Photoshop document or the layer reader cannot open it, or the layer is there at the depth
    // that can be read.
    if (layer < 0 || reference.fFile.Type() != kPhotoshopType || reader.Open(reference.fFile) != kResultOk ||
        (layer < reader.NumLayers() && reader.Depth() == QK_PsdReader::kReadDepth))
        return UnreadableMediaReason(reference.fFile, result);
    // A layer that is there gets this far only when the file's depth is not kReadDepth.
    if (layer < reader.NumLayers()) {
        QK_String text = AppString(
            "/PlixUtils/PsdLayerDepth=It is a Photoshop file of %d bits a channel, whose layers this program does not "
            "read. Saved at 8 bits a channel, they are read.");
        text.ReplaceString("%d", std::to_string(reader.Depth()).c_str());
        return text;
    }
    QK_String text = reader.NumLayers() == 0
                         ? AppString("/PlixUtils/PsdLayerGoneNoLayers=It has no layer %d: it holds no layers now.")
                         : AppString(
                               "/PlixUtils/PsdLayerGone=It has no layer %d: its layers are numbered from 0 at the "
                               "bottom to %last. The layer may have been merged or deleted since it was imported.");
    // Layers count from 0, so with 5 of them the last is 4. The default text for a file without
    // layers has no %last, so the -1 of that case does not show.
    text.ReplaceString("%last", std::to_string(reader.NumLayers() - 1).c_str());
    text.ReplaceString("%d", std::to_string(layer).c_str());
    return text;
}

std::vector<std::pair<QK_String, QK_String>> PlixUtils::UnreadableModelMedia(VexoLayer* layer, bool missingToo) {
    std::vector<std::pair<QK_String, QK_String>> unread;
    auto* model = dynamic_cast<Mesh3DLayer*>(layer);
    if (!model || model->IsZelkoLayer())
        return unread;
    constexpr int kTrueColorBits = 32;  // As every renderer but a deeper view reads them.
    for (const auto& material : model->Mesh()->Materials()) {
        // The textures are updated first, so that the list of unread files below reflects this
        // attempt.
        material->UpdateTextures(0, kTrueColorBits);
        // A file that is there but was not read is listed in any case, a missing one only with
        // `missingToo`. A file that two materials list appears twice.
        for (const QK_Path& file : material->UnreadFiles()) {
            if (missingToo || file.ItemExists())
                unread.emplace_back(file, UnreadableMediaReason(file, kResultNotOpened));
        }
    }
    return unread;
}

bool PlixUtils::IsMediaFileName(const char* file) {
    const QK_Path path(file);
    const QK_String kind = path.Supertype();
    // Models are told by their extension, the other media by their supertype. NewLayerFor relies
    // on this test too, so an extension accepted here is handed to the model layer.
    return kind == "image" || kind == "video" || kind == "audio" || path.Extension() == "obj" ||
           IsFigureExtension(path.Extension());
}

// Needs an opened movie that has a picture, since the rate of one with sound alone is below 0.
// Frames count from 1, so a movie of 240 frames ends at 240.
void PlixUtils::TimeAsMovie(VexoDoc& doc, const QK_MovieReader& movie) {
    doc.SetFps(movie.GetFps());
    doc.SetStartFrame(1);
    doc.SetEndFrame(movie.GetNumFrames());
}

const char* PlixUtils::UnreadableSoundReason(const char* file) {
    // Whatever is not a regular file, a missing one included, gets the general reason, so the test
    // for an empty sound below does not open a pipe or a device.
    if (!IsRegularFile(file))
        return UnreadableMediaReason(file, kResultNotOpened);
    // A movie of such a sound would be silent.
    if (IsEmptySoundFile(file))
        return AppString("/PlixUtils/SoundEmpty=It holds no sound: its file has a header and no samples.");
    return AppString(
        "/PlixUtils/SoundUnreadable=It is damaged, or it is in no sound format that this program can read.");
}

bool PlixUtils::IsSoundCutShort(const AudioLayer& layer) {
    const QK_AudioExtractor* sound = layer.AudioData();
    // A sound that was cut for its length does not count, even if it also ends early: the warning
    // is then about the length. Without sound data the answer is false.
    return sound && sound->EndsEarly() && !sound->IsCut();
}

QK_String PlixUtils::CutSoundReason(const AudioLayer& layer) {
    if (IsSoundCutShort(layer))
        return AppString(
            "/PlixUtils/SoundEndsEarly=Its file ends before the sound does, and only what is there is heard.");
    const QK_AudioExtractor* sound = layer.AudioData();
    // An empty reason tells WarnIfSoundIsCut to stay silent. A rate below 1 is caught here because
    // the rate is a divisor below.
    if (!sound || !sound->IsCut() || sound->SampleRate() < 1)
        return {};
    QK_String reason = AppString("/PlixUtils/SoundCutReason=Only its first %s are heard; the rest is left out.");
    // Part of a second is dropped: 1,000,000 frames at 48,000 a second would last 20.8 seconds and
    // be told as 20.
    reason.ReplaceString("%s", HeardLengthText(kMaxSoundFrames / sound->SampleRate()).Buffer());
    return reason;
}

VexoLayer* PlixUtils::AddMedia(VexoDoc* doc, const char* path, bool toPage, PSDImportMethod* method, bool) {
    // A null document or path gives no target, and so null is returned without a warning.
    const std::optional<MediaTarget> target = doc && path ? MediaTarget::Find(*doc, toPage) : std::nullopt;
    if (!target)
        return nullptr;
    const QK_Path file(path);
    // A remembered composite skips the layer reader altogether. A null `method` does not:
    // AddPhotoshopFile then asks for each file with two layers or more.
    const bool layered = toPage && file.Type() == kPhotoshopType && !(method && *method == kPSDComposite);
    return layered ? AddPhotoshopFile(*target, file, method) : AddAsOneLayer(*target, file);
}
