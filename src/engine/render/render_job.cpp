/*
 * Settles a render job's options, then names, encodes or hands over its frames and words what goes
 * wrong. The option setters work in place and later calls read what they left, so `BeginRenderJob`
 * has to run before files are numbered. Output steps report by text, and the failure texts build
 * on one another, down to a trial write that asks the system why a path refuses a file.
 */
#include "engine/render/render_job.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>

#include "base/io/file_replacement.h"
#include "base/text/app_strings.h"
#include "base/util/qk_error.h"
#include "engine/layer/base/vexo_render_options.h"
#include "gfx/image/qk_base_image.h"
#include "gfx/image/yuv420_image.h"
#include "media/image/qk_image_io.h"
#include "media/movie/movie_errors.h"
#include "media/movie/qk_movie_writer.h"

namespace {

// Handed to the encoder with each picture format, not only JPEG.
constexpr int kJpegQuality = 95;
/// More gain little, and each holds frames of its own.
constexpr int kMostEncoderThreads = 8;
/// H.264 at the presets' quality took about twice as long as rendering a frame of the sample story when this was set,
/// so a worker keeps up to three of the encoder's threads busy. Rendering is faster now, and x264 takes some four
/// times its processor time, but more threads would not keep the movies: x264's pictures follow their number.
constexpr int kEncoderThreadsPerWorker = 3;

}  // namespace

void BeginRenderJob(VexoRenderOptions& options) {
    if (options.fHalfFrameRate)
        options.fFrameStep = 2;
    // A step of 0 or less would keep a loop over the frames from advancing.
    if (options.fFrameStep < 1)
        options.fFrameStep = 1;
    // `FrameFileNumber` counts from this frame, so it has to stay the job's first even if
    // `fStartFrame` is changed later.
    options.fJobStartFrame = options.fStartFrame;
}

void FitBackgroundToOutput(VexoRenderOptions& options) {
    const VexoExportFormat& format = options.fExportFormat;
    if (format.IsEqual("Image|PSD") || (format.IsEqual("Image|PNG") && !options.fKeepBackgroundForPNG))
        options.fTransparentBackground = true;
    // Comes last so that it wins over the picture formats above. `FramesKeepAlpha` asks the writer
    // the same question, so such frames still count as keeping alpha with the option off.
    if (options.fMovieWriter && options.fMovieWriter->WillConvertToPremultipliedAlpha())
        options.fTransparentBackground = false;
}

bool FramesKeepAlpha(const VexoRenderOptions& options) {
    return options.fTransparentBackground ||
           (options.fMovieWriter && options.fMovieWriter->WillConvertToPremultipliedAlpha());
}

float FractionOfRange(int frame, int first, int last) {
    // The range includes `last`, hence the + 1: from 0 to 9, frame 5 gives 0.5 and frame 9 gives
    // 0.9, never 1. An empty range gives 0, which also avoids dividing by zero.
    return last < first ? 0 : (float(frame) - float(first)) / (float(last) - float(first) + 1);
}

QK_Path InsertBeforeExtension(const char* path, const char* insertion) {
    QK_Path result = path;
    const int dot = result.ReverseFind('.');
    // A dot in a folder's name is no extension: "a.b/c" with "_1" becomes "a.b/c_1", while
    // "a/c.png" becomes "a/c_1.png".
    if (dot > result.ReverseFind(QK_Path::separator))
        result.InsertStrAt(dot, insertion);
    else
        result += insertion;
    return result;
}

int EncoderThreadsFor(int cores, int renderWorkers) {
    // With 8 cores and 2 workers, 6 are left and 6 can be kept busy, so 6; with 4 cores and 4
    // workers none is left, and the clamp gives 1; with 32 and 4, the 12 are cut to 8.
    return std::clamp(std::min(cores - renderWorkers, kEncoderThreadsPerWorker * renderWorkers), 1,
                      kMostEncoderThreads);
}

QK_String FrameFileNumber(const VexoRenderOptions& options, int frame) {
    const int first = options.fJobStartFrame;
    // At half rate the step is 2, so halving the distance keeps the numbers consecutive: from
    // first frame 10, frame 14 becomes "00012". Otherwise the frame's own number is used, gaps and
    // all.
    return QK_String::StringWithFormat("%05d", options.fHalfFrameRate ? first + (frame - first) / 2 : frame);
}

int FrameFileFormat(const VexoRenderOptions& options) {
    const VexoExportFormat& format = options.fExportFormat;
    if (format.IsEqual("Image|PNG"))
        return QK_ImageIo::Format_PNG;
    if (format.IsEqual("Image|BMP"))
        return QK_ImageIo::Format_BMP;
    return format.IsEqual("Image|Targa") ? QK_ImageIo::Format_TGA : QK_ImageIo::Format_JPEG;
}

QK_String EncodeFrameFile(int format, const QK_BaseImage& image, const char* path, std::string* bytes) {
    const int result = QK_ImageIo::EncodeImage(&image, format, kJpegQuality, bytes);
    return result == 0 ? QK_String() : WriteFailureText(path);
}

QK_String EncodeFrameFileOverBlack(int format, QK_BaseImage& image, const char* path, std::string* bytes) {
    const int result = QK_ImageIo::EncodeImageOverBlack(&image, format, kJpegQuality, bytes);
    return result == 0 ? QK_String() : WriteFailureText(path);
}

QK_String MovieFailureText(const VexoRenderOptions& options) {
    // The writer must exist here, but its error may be null; then only the head and what the trial
    // write finds are given.
    const QK_Error* error = options.fMovieWriter->GetError();
    // A movie that is there, but without its sound, must not be told of as not written.
    const QK_String head =
        error && error->fCode == kErrorQTSoundtrackLeftOut.code
            ? QK_String(AppString("/Render/MadeWithoutSound=This movie was made without its sound:")) + " " +
                  options.fOutputPath
            : WriteFailureText(options.fOutputPath);
    const QK_String text = head + (error ? ": " + error->fReason : QK_String());
    const QK_String why = MovieSystemReason(error, options.fOutputPath);
    return why.IsEmpty() ? text : text + ": " + why;
}

QK_String MovieSystemReason(const QK_Error* error, const char* path) {
    const QK_Error* cause = error ? error->fUnderlyingError.get() : nullptr;
    return cause ? cause->fReason : WriteRefusalReason(path);
}

QK_String WriteRefusalReason(const char* path) {
    std::error_code ignored;
    // A missing path throws nothing here and passes both checks below, so the trial decides.
    const std::filesystem::file_status status = std::filesystem::status(path, ignored);
    if (std::filesystem::is_directory(status))
        return QK_String(std::strerror(EISDIR));  // which no file may replace
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return {};  // what is written there goes to it at once
    // Never committed: the trial leaves the folder as it was.
    FileReplacement trial(path);
    // The flush matters: the byte would otherwise sit in the stream's buffer and a full disk would
    // go unnoticed. `errno` is read at once, before another call can change it.
    int error = trial.IsOpen() ? 0 : trial.ErrorNumber();
    // A full disk takes a new file, but not its first byte.
    if (trial.IsOpen() && (std::fputc(0, trial.File()) == EOF || std::fflush(trial.File()) != 0))
        error = errno;
    return error != 0 ? QK_String(std::strerror(error)) : QK_String();
}

QK_String AddMovieFrame(const VexoRenderOptions& options, const QK_BaseImage& image,
                        std::unique_ptr<Yuv420Image>& converted) {
    QK_MovieWriter& writer = *options.fMovieWriter;
    if (!writer.TakesYuv420Frames())
        return AddMovieFrame(options, image);
    if (!converted)
        converted = std::make_unique<Yuv420Image>();
    // The caller keeps `converted` from frame to frame, so memory is allocated only for the first
    // frame or when the size changes.
    if (!converted->IsSizeOf(*image.Image()) && !converted->Initialize(image.Width(), image.Height()))
        return MemoryFailureText();
    ConvertToYuv420(*image.Image(), *converted);
    return AddMovieFrame(options, *converted);
}

QK_String AddMovieFrame(const VexoRenderOptions& options, const QK_BaseImage& image) {
    return options.fMovieWriter->AddFrame(image) ? QK_String() : MovieFailureText(options);
}

QK_String AddMovieFrame(const VexoRenderOptions& options, Yuv420Image& frame) {
    return options.fMovieWriter->AddFrame(frame) ? QK_String() : MovieFailureText(options);
}

QK_String WriteFailureText(const char* path) {
    return QK_String(AppString("/Render/CannotWrite=This file could not be written:")) + " " + path;
}

QK_String FileFailureText(const char* path, int errorNumber) {
    // The failed write's own number comes first, since a trial made afterwards may find things
    // changed.
    const QK_String reason = errorNumber != 0 ? QK_String(std::strerror(errorNumber)) : WriteRefusalReason(path);
    return reason.IsEmpty() ? WriteFailureText(path) : WriteFailureText(path) + ": " + reason;
}

QK_String MemoryFailureText() {
    return AppString("/Render/NoMemory=There is not enough memory to render the document.");
}

QK_String ExceptionFailureText(const std::exception_ptr& thrown) {
    if (!thrown)
        return {};
    // Throwing it again is how its type is found. `std::bad_alloc` is itself a `std::exception`,
    // so it has to be caught first; anything of another type falls through to the text without a
    // reason.
    try {
        std::rethrow_exception(thrown);
    } catch (const std::bad_alloc&) {
        return MemoryFailureText();
    } catch (const std::exception& error) {
        return QK_String(AppString("/Render/Failed=The document could not be rendered:")) + " " + error.what();
    } catch (...) {
    }
    return AppString("/Render/FailedWithoutReason=The document could not be rendered.");
}
