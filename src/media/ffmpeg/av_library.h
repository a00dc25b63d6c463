#pragma once

// FFmpeg's headers and what every user of them needs. For the source files that call FFmpeg only.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

#include "media/ffmpeg/av_functions.h"
#include "media/ffmpeg/av_pointer.h"

/// Failures are results here; FFmpeg would also print a line for each damaged packet.
void SilenceAvLog();

/// Keeps a colon in a path from being taken for a protocol.
std::string AvFileUrl(const char* path);

/// Null when memory runs out.
AvPointer<AVFrame> AllocatePicture(AVPixelFormat format, int width, int height);

/// Converts between two formats of sound; null when that is not possible.
AvPointer<SwrContext> MakeResampler(const AVChannelLayout& fromLayout, int fromFormat, int fromRate,
                                    const AVChannelLayout& toLayout, int toFormat, int toRate);

AVChannelLayout DefaultChannelLayout(int channels);
/// What a sound of this many channels whose file does not name them is taken to hold: FFmpeg's usual layout, but for
/// three channels, which are left, right and centre, and for more than 7.1 has, which are in no order.
AVChannelLayout UnlabelledChannelLayout(int channels);
