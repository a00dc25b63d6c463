#pragma once

#include <exception>
#include <memory>
#include <string>

#include "base/io/qk_path.h"

class QK_BaseImage;
class QK_Error;
class Yuv420Image;
struct VexoRenderOptions;

// What both render managers know about a job and its output.

/// Sets the frame step and the first frame from the job's other options.
void BeginRenderJob(VexoRenderOptions& options);

/// Turns the background on or off as the output format needs it.
void FitBackgroundToOutput(VexoRenderOptions& options);

/// Whether the frames keep the layers' coverage as their alpha, with nothing behind them: a see-through background,
/// or a movie that keeps alpha.
bool FramesKeepAlpha(const VexoRenderOptions& options);

/// How much of the frames from `first` to `last` lies before `frame`.
float FractionOfRange(int frame, int first, int last);

/// Puts `insertion` before the extension of the path's last component, or at its end.
QK_Path InsertBeforeExtension(const char* path, const char* insertion);

/// The threads that a movie's encoder may keep busy, when the job may use `cores` and renders on `renderWorkers`:
/// those that the workers leave, as many as they can keep busy, and always one.
int EncoderThreadsFor(int cores, int renderWorkers);

/// The five digits that name a frame's file.
QK_String FrameFileNumber(const VexoRenderOptions& options, int frame);

/// The `QK_ImageIo` code of the job's picture format.
int FrameFileFormat(const VexoRenderOptions& options);

// These return why they failed, and the empty text on success.
/// The bytes of the frame's file in that format; `path` is for the message.
QK_String EncodeFrameFile(int format, const QK_BaseImage& image, const char* path, std::string* bytes);
/// The same for a frame whose colours are still composited over black, which become straight in place.
QK_String EncodeFrameFileOverBlack(int format, QK_BaseImage& image, const char* path, std::string* bytes);
QK_String AddMovieFrame(const VexoRenderOptions& options, const QK_BaseImage& image);
/// Converts the frame first, into `converted` (made when needed), when the movie stores frames so.
QK_String AddMovieFrame(const VexoRenderOptions& options, const QK_BaseImage& image,
                        std::unique_ptr<Yuv420Image>& converted);
/// Hands the frame's planes to the movie, which leaves it others of the same size to convert the next frame into.
QK_String AddMovieFrame(const VexoRenderOptions& options, Yuv420Image& frame);

QK_String WriteFailureText(const char* path);
/// `WriteFailureText` for a file of pictures, followed by the system's reason, as a movie's failure is: that of
/// `errorNumber` when the failed write gave one, else what trying to write there finds (`WriteRefusalReason`).
QK_String FileFailureText(const char* path, int errorNumber = 0);
/// `WriteFailureText` for the output path, followed by the movie writer's reason when it gives one, and the system's
/// when nothing can be written there (`WriteRefusalReason`).
QK_String MovieFailureText(const VexoRenderOptions& options);
/// The system's words for why the movie writer's `error` came about: those that the writer found, else what trying
/// to write at `path` finds (`WriteRefusalReason`). Empty when neither says.
QK_String MovieSystemReason(const QK_Error* error, const char* path);
/// Why no file can be written at `path`, in the system's words, found by trying to: a folder that may not be written
/// or is missing, a folder standing at the path, or a full disk. Empty when one can be, and for a path that names a
/// device or a pipe.
QK_String WriteRefusalReason(const char* path);
QK_String MemoryFailureText();
/// What a render job says when `thrown` ended it, one of its threads' failures: `MemoryFailureText` when memory ran
/// out, else its own words. Empty for null, when nothing was thrown.
QK_String ExceptionFailureText(const std::exception_ptr& thrown);
