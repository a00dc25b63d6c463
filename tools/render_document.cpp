// Renders a document, or any file that can be added to one, without a display. For tests, benchmarks and fuzzing.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include <limits.h>
#include <unistd.h>

#include "base/io/app_paths.h"
#include "base/io/file_replacement.h"
#include "base/math/numeric.h"
#include "base/thread/caught_failure.h"
#include "base/thread/qk_thread.h"
#include "base/util/address_limit_heap.h"
#include "base/util/huge_page_heap.h"
#include "base/util/page_memory.h"
#include "base/util/sanitizers.h"
#include "base/util/scope_guard.h"
#include "engine/document/document_stream.h"
#include "engine/document/layer_walk.h"
#include "engine/document/soundtrack.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/audio/audio_layer.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "engine/layer/text/text_layer.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_job.h"
#include "engine/render/vexo_render_mgr.h"
#include "engine/render/vexo_threaded_render_mgr.h"
#include "engine/story/plix_utils.h"
#include "engine/style/brush_list.h"
#include "engine/support_folder_host.h"
#include "engine/vexo_globals.h"
#include "media/image/qk_image_io.h"
#include "media/movie/movie_errors.h"
#include "media/movie/movie_formats.h"
#include "media/movie/qk_movie_reader.h"
#include "media/movie/qk_movie_writer.h"
#include "tools/context3d_canvas.h"

namespace {

constexpr const char* kUsage =
    "usage: render_document INPUT OUTPUT [--size WxH] [--frames FIRST LAST] [--threads N] [--cores N]\n"
    "                       [--renderer default|context3d] [--preset NAME]\n"
    "OUTPUT's extension picks the format; \"-\" keeps nothing, and \".plix\" saves the document.\n"
    "--preset NAME writes the movie in a preset of the movie plug-ins instead, such as \"QuickTime (ProRes "
    "422-AAC)\";\n"
    "a preset of a frame size of its own is drawn at that size, as the program's window draws it.\n"
    "--threads N renders on N workers, at most four, and a single picture on one; --cores N lets the whole job, a\n"
    "movie's encoder included, use N cores, by default all of them.\n"
    "--renderer context3d draws the faces of 3D models and figures through the software 3D context, to compare.\n"
    "Pictures get their frame's number, but for a single frame.\n"
    "In a story, frames count on its timeline, as a movie export does: the pages follow each other from frame 1,\n"
    "so frame N of the first page, as the program's render window shows it, is frame N+1 here.";

constexpr std::pair<const char*, const char*> kFormats[] = {
    {"png", "Image|PNG"},
    {"jpg", "Image|JPEG"},
    {"jpeg", "Image|JPEG"},
    {"bmp", "Image|BMP"},
    {"tga", "Image|Targa"},
    {"psd", "Image|PSD"},
    {"mov", "Movie|QuickTime Movie"},
    {"mp4", "Preset|MP4 (H.264-AAC)"},
    {"m4v", "Preset|Apple M4V (H.264-AAC)"},
    {"avi", "Preset|AVI Movie (Uncompressed)"},
    {"wmv", "Preset|WMV Movie (High Quality)"},
};

/// Room enough in the heap for reading the sample story and drawing a frame of it.
constexpr size_t kHugePageHeapBytes = size_t{32} << 20;

// libsndfile's code for a WAV file of 16-bit samples.
constexpr int kWavFormat = 0x010002;
constexpr int kSampleRate = 44100;

/// Why a step failed; empty when it did not.
using Failure = QK_String;

struct Request {
    QK_Path fInput;
    QK_Path fOutput;
    std::optional<std::pair<int, int>> fSize;
    std::optional<std::pair<int, int>> fFrames;
    int fThreads = 1;
    int fCores = QK_ProcessorCount();
    bool fContext3d = false;
    QK_String fPreset;  ///< Of the movie plug-ins; empty when the extension picks the format.
};

std::optional<int> ParseNumber(std::string_view text, int least) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), number);
    return error == std::errc() && end == text.end() && number >= least ? std::optional(number) : std::nullopt;
}

std::optional<std::pair<int, int>> ParsePair(std::string_view first, std::string_view second, int least) {
    const std::optional<int> a = ParseNumber(first, least);
    const std::optional<int> b = ParseNumber(second, least);
    return a && b ? std::optional(std::pair(*a, *b)) : std::nullopt;
}

std::optional<Request> ParseArguments(int count, char** arguments) {
    int next = 1;
    const auto take = [&] { return QK_String(next < count ? arguments[next++] : ""); };
    Request request;
    request.fInput = take();
    request.fOutput = take();
    bool valid = !request.fOutput.IsEmpty();
    while (valid && next < count) {
        const QK_String option = take();
        const QK_String value = take();
        if (option == "--size") {
            request.fSize = ParsePair(value.LeftTo('x').View(), value.RightAfterFirst('x').View(), 1);
            valid = request.fSize.has_value();
        } else if (option == "--frames") {
            request.fFrames = ParsePair(value.View(), take().View(), 0);
            valid = request.fFrames && request.fFrames->first <= request.fFrames->second;
        } else if (option == "--renderer") {
            request.fContext3d = value == "context3d";
            valid = request.fContext3d || value == "default";
        } else if (option == "--preset") {
            request.fPreset = value;
            valid = !value.IsEmpty();
        } else if (option == "--cores") {
            request.fCores = ParseNumber(value.View(), 1).value_or(0);
            valid = request.fCores > 0;
        } else {
            request.fThreads = ParseNumber(value.View(), 1).value_or(0);
            valid = option == "--threads" && request.fThreads > 0;
        }
    }
    return valid ? std::optional(request) : std::nullopt;
}

/// Centres a layer in the frame, whose height spans two units: the part of it that the file shows, when the file
/// says, or else all of it.
void FillFrameHeight(VexoLayer& layer, const QK_BBox& shown) {
    const QK_BBox bounds = shown.IsUnset() ? layer.Bounds(0) : shown;
    if (bounds.IsUnset() || bounds.Extent().y < kEpsilon)
        return;
    const float scale = 2 / bounds.Extent().y;
    layer.SetOrigin(bounds.Center2D());
    layer.fScale.SetValue(0, {scale, scale, scale});
    layer.fTranslation.SetValue(0, QK_Vector3(-bounds.Center2D()));
}

/// Media can only be added to a page, so one is made for the moment.
void AddMediaAtTopLevel(VexoDoc& doc, const char* path) {
    VexoLayer* pages = doc.AddLayer(VexoLayer::CreateLayer(LT_SWITCH));
    auto& page = static_cast<GroupLayer&>(*PlixUtils::AddPage(&doc));
    PlixUtils::SetCurrentPage(&doc, 0);
    PSDImportMethod method = kPSDComposite;
    VexoLayer* media = PlixUtils::AddMedia(&doc, path, true, &method);
    doc.SetSelLayer(media ? doc.AddLayer(page.RemoveLayer(media, false)) : nullptr);
    doc.RemoveLayer(pages);
    doc.fCameraTrack = VexoDoc().fCameraTrack;
    doc.fCameraZoom = VexoDoc().fCameraZoom;
}

/// A model of the kind that a 3D layer reads but the window does not add, such as an OFF file.
void AddModelAtTopLevel(VexoDoc& doc, const QK_Path& path) {
    auto model = std::make_unique<Mesh3DLayer>();
    model->SetDoc(&doc);
    model->SetName(path.BaseName());
    model->SetSourceMesh(path, false);
    doc.SetSelLayer(doc.AddLayer(std::move(model)));
}

/// A new plain document around the file; null when nothing can be made of it, with the reason when there is one.
std::unique_ptr<VexoDoc> DocumentAround(const QK_Path& path, QK_String* reason) {
    auto doc = std::make_unique<VexoDoc>();
    const QK_String extension = path.Extension();
    QK_BBox shown;
    if (extension == "svg") {
        doc->ImportSVG(path, true, nullptr, false, true, nullptr, true, reason, &shown);
    } else if (extension == "ai" || extension == "eps") {
        doc->ImportIllustrator(path, true, nullptr, false, true, nullptr, true, reason);
    } else if (PlixUtils::IsMediaFileName(path)) {
        // A movie alone sets the document's pace, as the window opens one; a movie of sound alone has none.
        QK_MovieReader movie;
        movie.fHardwareAcceleration = VexoGlobals::MediaHardwareAccelerationEnabled;
        if (movie.Open(path) && movie.GetWidth() > 0 && movie.GetFps() > 0)
            PlixUtils::TimeAsMovie(*doc, movie);
        AddMediaAtTopLevel(*doc, path);
    } else if (extension == "off") {
        AddModelAtTopLevel(*doc, path);
    } else {
        // A name such as "x.opus" may well hold sound, but nothing here would read it as that.
        *reason = extension.IsEmpty() ? QK_String("Its name does not say what kind of file it is.")
                                      : "This program reads no kind of file whose name ends in \"." + extension + "\".";
        return nullptr;
    }
    if (doc->CountLayers() == 0)
        return nullptr;
    for (const auto& layer : doc->Layers())
        FillFrameHeight(*layer, shown);
    // A sound is placed a frame into the page, as the window places it, and the movie lasts until it has ended.
    VexoLayer& media = *doc->Layer(0);
    const int duration = media.LayerDuration();
    doc->SetEndFrame(duration > 0 ? SaturateToInt(int64_t{duration} - std::min(0, media.TimingOffset())) : 1);
    return doc;
}

Failure RunJob(VexoRenderOptions& options, int threads) {
    VexoRenderMgr single;
    single.SetFramesUnseen(true);  // The image is not looked at again.
    VexoThreadedRenderMgr threaded;
    threaded.SetThreadLimit(threads);
    threaded.LendDocument(true);
    // A movie is written on this thread while a worker renders the next frame. A single picture has one worker
    // whatever the limit, and this thread serves as well, without a thread, a heap and a file writer's copy of its own.
    const bool useWorkers = (threads > 1 && options.fStartFrame != options.fEndFrame) || options.fMovieWriter;
    VexoRenderMgrBase& manager = useWorkers ? static_cast<VexoRenderMgrBase&>(threaded) : single;
    // A worker may be the first to ask for a movie, and loading the plug-ins then would move the working folder
    // under the other threads.
    if (useWorkers)
        QK_LoadMediaPluginsIfAsked();
    manager.SetOptions(&options);
    while (manager.Tick()) {
    }
    return manager.Failure();
}

/// Tells that no preset has the name, and which there are.
QK_String PresetsText(const QK_String& name) {
    QK_String text = ": no preset is named \"" + name + "\". The presets are:";
    QK_StringList names;
    QK_GetWritablePresetNames(&names);
    for (const QK_String& preset : names)
        text += "\n    " + preset;
    return text;
}

Failure RenderMovie(VexoRenderOptions& options, int threads, int cores) {
    VexoDoc& doc = *options.fDoc;
    QK_MovieWriter writer;
    writer.fDepth = 24;
    const int frames = options.fEndFrame - options.fStartFrame + 1;
    const int workers = VexoThreadedRenderMgr::WorkersForRange(threads, options.fImage->Width(),
                                                               options.fImage->Height(), frames, true);
    writer.fEncoderThreads = EncoderThreadsFor(cores, workers);
    // Never committed: the replacement's own temporary file, which has no name where the file system allows it, is
    // the mix, so that a kill leaves nothing beside the movie.
    const QK_Path soundPath = options.fOutputPath + ".sound.wav";
    FileReplacement sound(soundPath);
    std::vector<VexoLayer*> sounds;
    doc.GatherAudioLayers(sounds);
    if (!sounds.empty()) {
        if (!doc.ExportSoundtrack(sound, options.fStartFrame, options.fEndFrame, kWavFormat, kSampleRate))
            return FileFailureText(soundPath, SoundtrackWriteErrorNumber());
        writer.SetSoundtrack(sound.OpenablePath().c_str());
    }
    options.fMovieWriter = &writer;

    Failure failure;
    // What is thrown on this thread, as when memory runs out, fails the job as a failure it reports does, before the
    // writer would close the frames so far as a movie.
    if (const std::exception_ptr thrown = CaughtFailure([&] {
            const bool opened = writer.Open(options.fOutputPath, doc.Fps(), frames, options.fImage,
                                            VexoExportFormat::ToString(options.fExportFormat));
            failure = opened ? RunJob(options, threads) : MovieFailureText(options);
            if (const QK_Error* error = writer.GetError(); !opened && error && error->fCode == kErrorInvalidPreset.code)
                failure += PresetsText(options.fExportFormat.Name());
            if (failure.IsEmpty() && !(writer.AddSoundtrack() && writer.Close()))
                failure = MovieFailureText(options);
        }))
        failure = ExceptionFailureText(thrown);
    // A job that ended early leaves no movie of the frames before.
    if (!failure.IsEmpty())
        writer.Abandon();
    return failure;
}

/// The pattern of mkdtemp for the folder that a single picture is drawn in: beside the file asked for, or where the
/// picture's path there would be longer than the system takes, in the temporary folder.
std::string DrawingFolderPattern(const QK_Path& wanted, const QK_String& drawnName) {
    constexpr std::string_view kFolderName = "/.render_document-XXXXXX";
    const QK_Path parent = wanted.Parent();
    const std::string beside = std::string(parent.IsEmpty() ? "." : parent.Buffer()) + std::string(kFolderName);
    if (beside.size() + 1 + drawnName.Length() < PATH_MAX)
        return beside;
    return QK_TempFolder().Std() + std::string(kFolderName);
}

Failure RenderPictures(VexoRenderOptions& options, int threads) {
    if (options.fOutputPath.IsEmpty() || options.fStartFrame != options.fEndFrame)
        return RunJob(options, threads);
    // A single picture is drawn under its frame's number, as every picture is, but in a folder of its own beside the
    // file asked for, so that a numbered file of that name already there is left alone; then it becomes the file.
    const QK_Path wanted = options.fOutputPath;
    const QK_String number =
        (options.fExportFormat.IsEqual("Image|PSD") ? "" : "_") + FrameFileNumber(options, options.fStartFrame);
    // A short name of its own, so that the numbered name is no longer than the system takes however long the name
    // asked for is.
    const QK_String drawnName = "picture" + number + "." + wanted.Extension();
    std::string folder = DrawingFolderPattern(wanted, drawnName);
    if (!mkdtemp(folder.data()))
        return FileFailureText(wanted, errno);
    const struct RemovedAtEnd {
        const std::string& path;
        ~RemovedAtEnd() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } removed{folder};
    options.fOutputPath = QK_Path(folder.c_str()).Child("picture." + wanted.Extension());
    Failure failure;
    {
        // The numbered file is read back at once and its folder removed, so the disk need not have them; a picture
        // drawn on this thread is written on it too.
        const ScopedUnflushedWrites scratch;
        failure = RunJob(options, threads);
    }
    const QK_Path drawn = QK_Path(folder.c_str()).Child(drawnName);
    options.fOutputPath = wanted;
    // The user knows the file asked for, not the one in the folder that is gone by the time the failure is read.
    failure.ReplaceString(drawn, wanted);
    if (!failure.IsEmpty())
        return failure;
    // Written over, not renamed over, so that a link there is followed and a file there keeps its permissions.
    std::string contents;
    int error = 0;
    const bool moved = ReadFileContents(drawn, &contents) && ReplaceFileContents(wanted, contents, &error);
    return moved ? Failure() : FileFailureText(wanted, error);
}

/// From how many frames gone through on the way to the job's first one it is worth saying why the job takes long.
constexpr int64_t kFramesWorthTelling = 100000;

/// Tells the user when the job's first frame is reached only through the frames before it, which takes a time that
/// grows with its number.
void TellFramesOnTheWay(VexoDoc& doc, int frame) {
    const int64_t frames = VexoRenderMgr::FramesOnTheWayTo(doc, frame);
    if (frames >= kFramesWorthTelling)
        std::fprintf(stderr,
                     "Frame %d builds on the frames before it (by physics, particles, bones, scripts, sorting by depth "
                     "or the like), so the %lld frames up to it are gone through first\n",
                     frame, static_cast<long long>(frames));
}

Failure Render(VexoDoc& doc, const Request& request) {
    VexoRenderOptions options;
    if (request.fOutput != "-") {
        const auto format = std::ranges::find_if(
            kFormats, [&](const auto& entry) { return request.fOutput.Extension() == entry.first; });
        if (format == std::end(kFormats) && request.fPreset.IsEmpty())
            return "No format has the extension of " + request.fOutput;
        options.fExportFormat = VexoExportFormat::FromString(request.fPreset.IsEmpty() ? QK_String(format->second)
                                                                                       : "Preset|" + request.fPreset);
        options.fOutputPath = request.fOutput;
    }

    // As the program's window does when it opens a story: a loop saved by an older version is made again. Only a
    // movie's soundtrack hears the loop, and making it decodes the whole sound, so pictures go without it.
    const bool writesPictures = options.fExportFormat.IsType(kExportFormatImage);
    if (!writesPictures)
        PlixUtils::LoopBackgroundAudio(&doc);
    PlixUtils::BeginPlaybackTiming(&doc);
    QK_BaseImage image(doc.Width(), doc.Height());
    QK_BaseImage supersampleImage;
    options.fDoc = &doc;
    options.fImage = &image;
    options.fSupersampleImage = &supersampleImage;
    options.fVariableWidths = true;
    options.fUnreadablePicturesFail = true;
    if (request.fContext3d)
        options.fMakeModelCanvas = MakeContext3dCanvas;
    std::tie(options.fStartFrame, options.fEndFrame) =
        request.fFrames.value_or(std::pair(doc.StartFrame(), doc.EndFrame()));
    // A story's pages end at its last frame; a frame past it would be a picture of nothing the story holds.
    if (PlixUtils::PageSwitch(&doc) && options.fEndFrame > doc.EndFrame())
        return QK_String::StringWithFormat("%s has no frame %d: its last frame is %d", doc.Name(), options.fEndFrame,
                                           doc.EndFrame());
    if (!image.IsValid())
        return MemoryFailureText();
    TellFramesOnTheWay(doc, options.fStartFrame);
    return writesPictures ? RenderPictures(options, request.fThreads)
                          : RenderMovie(options, request.fThreads, request.fCores);
}

/// A picture or movie of the document that does not read, which would be drawn as a placeholder, or a model or
/// figure whose file gave nothing to draw, or a picture of a model's, which would be left out. A still picture is
/// checked from its header where that tells all, and decoded only when a frame draws it; pixels that prove damaged
/// then end the job before that frame goes out (`fUnreadablePicturesFail`).
Failure UnreadableMedia(VexoDoc& doc) {
    Failure failure;
    ForEachLayer(doc.Layers(), [&](VexoLayer& layer) {
        if (!failure.IsEmpty())
            return;
        if (const auto* model = dynamic_cast<const Mesh3DLayer*>(&layer)) {
            if (const std::string reason = model->SourceDrawError(); !reason.empty())
                failure = QK_String("Could not read ") + model->SourceMesh() + ": " + reason.c_str();
            // A texture or opacity map that does not read would be left out of the model's faces.
            const auto unread = PlixUtils::UnreadableModelMedia(&layer, true);
            if (failure.IsEmpty() && !unread.empty())
                failure = QK_String("Could not read a picture of the model ") + model->SourceMesh() + ", " +
                          unread.front().first + ": " + unread.front().second;
            return;
        }
        auto* picture = dynamic_cast<ImageLayer*>(&layer);
        if (!picture)
            return;
        if (const int result = picture->CheckSource(&doc); result != kResultOk)
            failure = picture->UnreadableText(result);
    });
    return failure;
}

/// Tells each sound of the document that cannot be heard, which a movie leaves out, as the window's export does,
/// and each that is heard only in part: the movie is still made. A movie's sound goes with its picture, as when the
/// window opens a story: one with no sound track has nothing to read, and one whose picture does not read is told of
/// by the picture.
void TellUnheardSounds(VexoDoc& doc) {
    ForEachLayer(doc.Layers(), [](VexoLayer& layer) {
        const auto* sound = dynamic_cast<const AudioLayer*>(&layer);
        const char* file = sound ? sound->AudioFile() : "";
        if (!*file)
            return;
        const auto* movie = dynamic_cast<const ImageLayer*>(&layer);
        if (!sound->AudioData() && !(movie && movie->IsMovieLayer()))
            std::fprintf(stderr, "Could not read %s: %s\n", file, PlixUtils::UnreadableSoundReason(file));
        else if (const QK_String cut = PlixUtils::CutSoundReason(*sound); !cut.IsEmpty())
            std::fprintf(stderr, "%s is %s: %s\n", file, PlixUtils::IsSoundCutShort(*sound) ? "cut short" : "too long",
                         cut.Buffer());
    });
}

/// A text too long to set is drawn as a line that says so; the rest of the document draws as it would.
void TellTooLongTexts(VexoDoc& doc) {
    for (const TooLongText& text : FindTooLongTexts(doc.Layers()))
        std::fprintf(stderr, "\"%s\": %s\n", text.opening.Buffer(), text.notice.Buffer());
}

/// Whether the output's extension names a movie format.
bool WritesMovie(const Request& request) {
    if (request.fOutput != "-" && !request.fPreset.IsEmpty())
        return true;
    return request.fOutput != "-" && std::ranges::any_of(kFormats, [&](const auto& entry) {
               return request.fOutput.Extension() == entry.first &&
                      !std::string_view(entry.second).starts_with("Image");
           });
}

/// A group that simulates while the solver cannot be loaded, whose bodies would stand still in every frame.
Failure UnsimulatedPhysics(VexoDoc& doc) {
    Failure failure;
    ForEachLayer(doc.Layers(), [&](VexoLayer& layer) {
        const auto* group = dynamic_cast<const GroupLayer*>(&layer);
        if (failure.IsEmpty() && group && group->IsPhysicsEnabled(-1) && !group->UsingBakedPhysics() &&
            !PhysicsWorld::Make({}))
            failure = QK_String("Could not simulate the physics of ") + group->Name() +
                      ": the physics solver could not be loaded";
    });
    return failure;
}

/// The document being read, for a message about it once it is read.
QK_Path gInput;

/// Opens the document, reading the art of its texts when a frame first needs it if `artWhenAsked`. A document that
/// does not open is read again whole, so that the message is the one that reading it whole gives: the art read
/// later is read from its own place, where the first damage in the file may lie before it.
std::unique_ptr<VexoDoc> OpenDocumentFor(const QK_Path& path, bool artWhenAsked, QK_String* reason);

/// Text art left for later that does not read ends the job as the file did when it was read whole, before any frame:
/// with the reader's words, and before the frame that needed it goes out.
[[noreturn]] void FailUnreadableArt(const char* message) {
    QK_String reason = message;
    if (OpenDocumentFor(gInput, false, &reason))
        reason = message;  // Only if the file changed meanwhile.
    std::fprintf(stderr, "%s\n", ("Could not open " + gInput + ": " + reason).Buffer());
    std::fflush(nullptr);
    std::_Exit(1);
}

std::unique_ptr<VexoDoc> OpenDocumentFor(const QK_Path& path, bool artWhenAsked, QK_String* reason) {
    TextLayer::ReadStoredArtWhenAsked(artWhenAsked ? FailUnreadableArt : nullptr);
    std::unique_ptr<VexoDoc> doc = OpenDocument(path, reason);
    if (!doc && artWhenAsked)
        return OpenDocumentFor(path, false, reason);
    return doc;
}

/// A single picture draws one page: the art of the others' texts need not be read.
bool DrawsOnePicture(const Request& request) {
    return request.fFrames && request.fFrames->first == request.fFrames->second &&
           request.fOutput.Extension() != "plix" && !WritesMovie(request);
}

/// Does the job; the document that it reads is left in `doc`.
Failure Run(Request request, std::unique_ptr<VexoDoc>& doc) {
    request.fInput.AbsolutePath();
    if (request.fOutput != "-")
        request.fOutput.AbsolutePath();
    // A movie's libraries load while the document is read and its sound mixed.
    std::optional<QK_MovieLibrariesLoading> loading;
    if (WritesMovie(request))
        loading.emplace();

    QK_String reason;
    const bool isDocument = request.fInput.Extension() == "plix" || request.fInput.Extension() == "zphr";
    // A model's pictures are also looked for from the story's folder: that of the story read, or of the one made.
    const QK_Path storyFolder = isDocument                              ? request.fInput.Parent()
                                : request.fOutput.Extension() == "plix" ? request.fOutput.Parent()
                                                                        : QK_Path();
    const ScopedValue searchPath(VexoGlobals::DocumentSearchPath, storyFolder);
    gInput = request.fInput;
    doc = isDocument ? OpenDocumentFor(request.fInput, DrawsOnePicture(request), &reason)
                     : DocumentAround(request.fInput, &reason);
    if (!doc)
        return "Could not open " + request.fInput + (reason.IsEmpty() ? reason : ": " + reason);
    if (Failure unreadable = UnreadableMedia(*doc); !unreadable.IsEmpty())
        return unreadable;
    TellTooLongTexts(*doc);
    if (request.fSize)
        doc->SetShape(request.fSize->first, request.fSize->second);
    // As the program's window does: its frames are not scaled to the preset's size, which its scaler may not reach.
    if (unsigned width = 0, height = 0;
        !request.fPreset.IsEmpty() && QK_GetPresetResolution(request.fPreset, &width, &height))
        doc->SetShape(int(width), int(height));
    if (request.fOutput.Extension() != "plix") {
        if (Failure unsimulated = UnsimulatedPhysics(*doc); !unsimulated.IsEmpty())
            return unsimulated;
        // A sound or movie given alone was told of as it was added.
        if (WritesMovie(request) && isDocument)
            TellUnheardSounds(*doc);
        return Render(*doc, request);
    }
    doc->SetPath(request.fOutput);
    // The system's reason tells a full disk or a name too long from a folder that cannot be written.
    int errorNumber = 0;
    return doc->Save(doc->Name(), false, nullptr, 0, &errorNumber) == 0 ? Failure()
                                                                        : FileFailureText(request.fOutput, errorNumber);
}

/// Finds the word balloons, the figures and the brushes that come with the program where the program finds them, and
/// prints what it would be told, such as why a picture does not read: nobody is there to press OK.
class ToolHost : public SupportFolderHost {
public:
    using SupportFolderHost::SupportFolderHost;

    int Alert(EngineAlert& alert) override {
        for (const char* line : alert.fLines) {
            if (line && *line)
                std::fprintf(stderr, "%s\n", line);
        }
        return EngineHost::Alert(alert);
    }
};

/// Ends the process. Every file it wrote is closed by now, and what is left is memory, which the kernel takes back
/// whole: the document, the caches and the libraries' tables are not taken apart first. Under a sanitizer the program
/// ends as usual, so that what it checks at the end is checked.
int EndProcess(int status) {
#if !PANELVIA_ADDRESS_SANITIZER && !PANELVIA_THREAD_SANITIZER
    std::fflush(nullptr);
    std::_Exit(status);
#endif
    return status;
}

/// This form of the tool carries a C++ runtime of its own, which spares a short job binding the shared one; a movie's
/// libraries load the shared one all the same, beside which this one would hold its pages twice, so a movie goes to
/// the twin that uses the shared runtime (tools/CMakeLists.txt), when it is there. Returns only when it is not.
void HandMovieToTwin(char** arguments) {
    if (!PANELVIA_OWN_CXX_RUNTIME)
        return;
    const QK_Path twin = QK_ExecutablePath().Parent().Child("render_document_shared");
    if (twin.FileExists())
        execv(twin.Buffer(), arguments);
}

}  // namespace

int main(int count, char** arguments) {
    FitHeapToAddressLimit();
    const std::optional<Request> request = ParseArguments(count, arguments);
    if (request && WritesMovie(*request))
        HandMovieToTwin(arguments);
    // Pictures are drawn in a short life whose memory is mostly touched once, where huge pages save most of the
    // faults. A movie's encoder keeps the process from them, and its workers have heaps of their own. A single frame
    // touches each of its images once, so their tails are worth a huge page too.
    if (request && !WritesMovie(*request)) {
        ReserveHugePageHeap(kHugePageHeapBytes);
        PageMemory::EndBlocksOnHugePages(request->fFrames && request->fFrames->first == request->fFrames->second);
    }
    ToolHost host(QK_ResourceFolder().Child("Support"));
    const ScopedEngineHost installed(host);
    // Only named here: the folder is listed when a stroke first asks for a brush, which reads its picture then.
    AddBrushesFromWhenAsked({host.SupportFolder("brushes")});
    QK_ImageIo::InitImageLoader();
    // A movie is written through the plug-ins; any other job loads them only if a layer asks for a movie.
    if (request && WritesMovie(*request))
        QK_InitMediaPlugins();
    else
        QK_InitMediaPluginsWhenAsked();
    std::unique_ptr<VexoDoc> doc;
    Failure failure = request ? Failure() : Failure(kUsage);
    // A single worker draws on this thread, where memory running out would end the program with no word of why.
    if (const std::exception_ptr thrown = CaughtFailure([&] {
            if (request)
                failure = Run(*request, doc);
        }))
        failure = ExceptionFailureText(thrown);
    if (!failure.IsEmpty())
        std::fprintf(stderr, "%s\n", failure.Buffer());
    return EndProcess(failure.IsEmpty() ? 0 : 1);
}
