/*
 * Chooses a back end from the format's text, hands it the settings and passes the frames on to it.
 * Both forms of `Open` end in `Start`, which closes the movie before and keeps the new back end
 * even if it fails, so that its error can be read. `Close` destroys the back end but saves its
 * error first; `Abandon` destroys it without finishing the movie.
 */
#include "media/movie/qk_movie_writer.h"

#include <system_error>
#include <thread>

#include "base/thread/caught_failure.h"
#include "gfx/image/qk_base_image.h"
#include "media/ffmpeg/av_library.h"
#include "media/movie/media_plugin_video_writer.h"
#include "media/movie/movie_formats.h"
#include "media/movie/qt_writer.h"

namespace {

// "Movie|QuickTime Movie" gives "QuickTime Movie"; "mov" has no separator and comes back whole.
QK_String FormatName(const QK_String& format) {
    for (const char separator : {'|', '!'}) {
        if (format.Find(separator) >= 0)
            return format.RightAfterFirst(separator);
    }
    return format;
}

}  // namespace

QK_MovieWriter::QK_MovieWriter() = default;

QK_MovieWriter::~QK_MovieWriter() {
    Close();
}

bool QK_MovieWriter::Open(const char* path, float fps, int frameCount, const QK_BaseImage* frameImage,
                          const char* format, void* /*window*/, bool /*flag*/) {
    const QK_String text = format;
    const QK_String name = FormatName(text);
    std::unique_ptr<MovieWriterBackEnd> backEnd;
    // Tests the whole text, not the name, so that with plug-ins allowed "Preset|mov" means a
    // preset called "mov" and not QuickTime.
    if (MayUsePlugins() && (text.BeginsWith("Preset|") || text.BeginsWith("Preset!")))
        backEnd = std::make_unique<MediaPluginVideoWriter>(name, fSoundtrack, fHardwareAcceleration);
    else if (MayUseQuickTime() && (name == kQuickTimeMovieFormat || name == "mov"))
        backEnd = std::make_unique<QTWriter>(fCodec, fCodecQuality, fDepth);
    else if (MayUsePlugins() && (name == kAviMovieFormat || name == "avi"))
        backEnd = std::make_unique<MediaPluginVideoWriter>(kAviMoviePreset, fSoundtrack, fHardwareAcceleration);
    // For an unknown format `backEnd` is null here: `Start` still closes the earlier movie, then
    // returns false with no error to read.
    return Start(std::move(backEnd), path, fps, frameCount, frameImage);
}

bool QK_MovieWriter::Open(const char* path, float fps, int frameCount, const QK_BaseImage* frameImage, int formatID,
                          void* /*window*/, bool /*flag*/) {
    // Another id stops here, before `Start`, and leaves an open movie as it was.
    return formatID == FormatID() &&
           Start(std::make_unique<QTWriter>(fCodec, fCodecQuality, fDepth), path, fps, frameCount, frameImage);
}

/// A back end that fails to open is kept, for its error.
bool QK_MovieWriter::Start(std::unique_ptr<MovieWriterBackEnd> backEnd, const char* path, float fps, int frameCount,
                           const QK_BaseImage* frameImage) {
    Close();
    // After `Close`, which may just have set it: from now on `GetError` speaks of the new movie
    // only.
    fCloseError.reset();
    fBackEnd = std::move(backEnd);
    if (fBackEnd)
        fBackEnd->SetEncoderThreads(fEncoderThreads);
    // A missing or invalid image becomes null, which `MediaPluginVideoWriter::Open` refuses with
    // an error of its own.
    const QK_image* image = frameImage && frameImage->IsValid() ? frameImage->Image() : nullptr;
    return fBackEnd && fBackEnd->Open(path, fps, frameCount, image);
}

bool QK_MovieWriter::AddFrame(const QK_image* frame) {
    return fBackEnd && fBackEnd->AddFrame(frame);
}

bool QK_MovieWriter::TakesYuv420Frames() const {
    return fBackEnd && fBackEnd->TakesYuv420Frames();
}

bool QK_MovieWriter::AddFrame(Yuv420Image& frame) {
    return fBackEnd && fBackEnd->AddFrame(frame);
}

bool QK_MovieWriter::AddSoundtrack() {
    return fSoundtrack.IsEmpty() || (fBackEnd && fBackEnd->AddSoundtrack(fSoundtrack));
}

bool QK_MovieWriter::Close() {
    // Moved out first, so the writer is closed whatever the outcome, and a second `Close` finds
    // nothing and returns true.
    const std::unique_ptr<MovieWriterBackEnd> backEnd = std::move(fBackEnd);
    if (!backEnd || backEnd->Close())
        return true;
    // The back end owns its error and is destroyed on return, so the contents are moved into one
    // that the writer keeps.
    if (QK_Error* error = backEnd->GetError())
        fCloseError = std::make_unique<QK_Error>(std::move(*error));
    return false;
}

void QK_MovieWriter::Abandon() {
    // Skips the back end's `Close`, the step in which `MediaPluginVideoWriter` would finish its
    // file.
    fBackEnd.reset();
}

bool QK_MovieWriter::WillConvertToPremultipliedAlpha() const {
    return fBackEnd && fBackEnd->WantsPremultipliedAlpha();
}

QK_Error* QK_MovieWriter::GetError() const {
    return fBackEnd ? fBackEnd->GetError() : fCloseError.get();
}

bool QK_MovieWriter::ChooseCompression(MovieIOFormat format, int, int, void*) {
    // The host may have set no dialog; the function is tested before it is called, and without one
    // the answer is false.
    const auto& runDialog = TheQuickTimeHost().chooseCompression;
    return format == MovieIOFormat::QuickTime && runDialog && runDialog();
}

// Defined here so that the header need not include `<thread>`.
struct QK_MovieLibrariesLoading::Thread {
    std::jthread fThread;
};

// Loading FFmpeg and what it brings takes tens of milliseconds, mostly in the dynamic linker. Its table is made once,
// on first use, so a caller that comes meanwhile waits for this thread's.
// Without a thread, `Open` loads them itself.
QK_MovieLibrariesLoading::QK_MovieLibrariesLoading() {
    // Starting a thread throws `system_error` when the system has none to give. `fThread` then
    // stays null and nothing is loaded ahead.
    try {
        // Libraries that cannot be loaded now, as when memory runs out, are loaded by the first that needs them.
        fThread.reset(new Thread{std::jthread([] { (void)CaughtFailure(LoadAvLibraries); })});
    } catch (const std::system_error&) {
    }
}

// Destroying the `jthread` joins it, so this waits for a load still under way.
QK_MovieLibrariesLoading::~QK_MovieLibrariesLoading() = default;
