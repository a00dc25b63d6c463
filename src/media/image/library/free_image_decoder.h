#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "media/image/library/ov_image.h"

/// How a picture's decoding in the FreeImage decoder ended.
enum class DecoderEnding {
    kDecoded,
    kUndecodable,  ///< the decoder answered that the file is not a picture it can give pixels of
    kNoAnswer,     ///< the decoder ended, or was ended at its deadline, without an answer: the file crashed it
    kNotStarted,   ///< the decoder is missing or would not start
};

/// The FreeImage decoder beside the program, as helper programs are found; empty when there is none.
std::string FreeImageDecoder();

/// Decodes the file, of FreeImage's `format`, in the decoder `program`, which may use `processorSeconds` and is
/// killed when it has not answered after several times as long. The picture in 32-bit rows, blue, green, red and
/// alpha, or null when that fails; `ending`, if given, says how it ended.
std::unique_ptr<OvImage> DecodeInFreeImageDecoder(const std::string& program, const char* path, int format,
                                                  unsigned processorSeconds, DecoderEnding* ending = nullptr);

/// Reads the decoder's answer from its socket: the picture, or null with `ending` saying how it failed to come.
std::unique_ptr<OvImage> ReceiveDecodedImage(int socket, std::chrono::steady_clock::time_point deadline,
                                             DecoderEnding* ending);
