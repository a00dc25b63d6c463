/*
 * Gives the failures of the movie back ends fixed codes, words and domains, and turns one into an
 * object's last error in a single expression. Since `RaiseOn` returns false whatever happens, a
 * failing function can write `return kErrorNoPlugins.RaiseOn(this);` or put the call after `||`
 * behind the step that may fail. The entries are compile-time constants, and a `QK_Error` is
 * allocated only when one of them is raised.
 */
#pragma once

#include <cerrno>
#include <cstring>
#include <memory>

#include "media/qk_media_base_io.h"

/// One of the ways in which a movie back end fails.
struct MovieError {
    // Differs for each entry below, while the words do not: 6301, 6501 and 6602 all say
    // "unspecified path". Tell failures apart by the code.
    int code;
    const char* reason;
    // Entries with only a code and words get this domain; those of QuickTime name their own.
    const char* domain = kMediaPluginErrorDomain;

    /// Makes this the last error of `io`, with the system's reason beneath it when `errorNumber` (an `errno`) is not
    /// 0. Returns false, for the failing function to return.
    bool RaiseOn(QK_MediaBaseIO* io, int errorNumber = 0) const {
        // Not deleted here: the pointer is handed to `SetError` below.
        auto* error = new QK_Error(code, reason, domain);
        if (errorNumber != 0) {
            // Taken into a string at once, because `strerror` may reuse its buffer, and because
            // words may be added.
            QK_String words = std::strerror(errorNumber);
            // The system's text for ESPIPE speaks only of an illegal seek, which would not tell a
            // user that the output is a pipe.
            if (errorNumber == ESPIPE)
                words += ": this kind of movie goes back over its file to finish it, which a pipe does not allow";
            // Keeps the `errno` itself as the code, so a caller can examine the cause without
            // parsing words.
            error->fUnderlyingError = std::make_unique<QK_Error>(errorNumber, words, kSystemErrorDomain);
        }
        io->SetError(error);
        return false;
    }
};

inline constexpr MovieError kErrorQTNoPath{6301, "unspecified path", kQTKitErrorDomain};
inline constexpr MovieError kErrorQTSubthread{6302, "QTWriter::Open called from subthread", kQTKitErrorDomain};
inline constexpr MovieError kErrorQTNoMovie{6303, "invalid QTMovie object", kQTKitErrorDomain};
inline constexpr MovieError kErrorQTWriteFailed{6304, "unable to write movie", kQTKitErrorDomain};
inline constexpr MovieError kErrorQTSoundtrack{6305, "unable to add soundtrack", kQTKitErrorDomain};
/// As above, where no file was before: the movie is there without its sound.
inline constexpr MovieError kErrorQTSoundtrackLeftOut{6306, "unable to add soundtrack", kQTKitErrorDomain};
inline constexpr MovieError kErrorQTCompression{6902, "unable to use the chosen compression", kQTKitErrorDomain};

inline constexpr MovieError kErrorNoPlugins{6401, "media plugins are unavailable"};

inline constexpr MovieError kErrorNoSourcePath{6501, "unspecified path"};
inline constexpr MovieError kErrorSourceMissing{6502, "source path does not exist"};
inline constexpr MovieError kErrorCannotOpenReader{6503, "unable to open reader"};
inline constexpr MovieError kErrorNoVideoStream{6504, "no video stream"};
inline constexpr MovieError kErrorNoStreams{6505, "no readable streams"};

// Raised both when the preset's file cannot be created and when writing cannot begin on it; the
// system's reason beneath it may tell more.
inline constexpr MovieError kErrorCannotOpenWriter{6601, "unable to open writer"};
inline constexpr MovieError kErrorNoOutputPath{6602, "unspecified path"};
// Covers zero, negative rates and NaN.
inline constexpr MovieError kErrorBadFrameRate{6603, "illegal input FPS"};
inline constexpr MovieError kErrorBadFrameCount{6604, "illegal input number of frames"};
inline constexpr MovieError kErrorBadFrameImage{6605, "illegal input image"};
inline constexpr MovieError kErrorCannotAddVideo{6606, "unable to add video stream to media"};
inline constexpr MovieError kErrorCannotAddAudio{6607, "unable to add audio stream"};
inline constexpr MovieError kErrorSoundUnreadable{6608, "soundtrack is unreadable"};
inline constexpr MovieError kErrorSoundHasNoChannels{6610, "soundtrack has no channels"};
inline constexpr MovieError kErrorSoundHasBadRate{6611, "soundtrack has illegal sample rate"};
inline constexpr MovieError kErrorSoundHasNoSamples{6612, "soundtrack has no samples"};
inline constexpr MovieError kErrorInvalidPreset{6613, "invalid preset"};
// Raised for the frame that failed and again by `Close`, which will not finish a movie that lacks
// one.
inline constexpr MovieError kErrorWriteFailed{6614, "unable to write movie"};
/// Its reason gives the frame's size and the limit.
inline constexpr MovieError kErrorFramesTooLarge{6615, "frames too large for this format"};
