/*
 * Names FFmpeg's types without defining them, and gives each type that can be owned its own way of
 * being freed, so other headers can hold such objects as members.
 */
#pragma once

#include <memory>

struct AVAudioFifo;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
// Has no deleter, as a stream belongs to its format context.
struct AVStream;
struct SwrContext;
struct SwsContext;

struct AvDeleter {
    void operator()(AVAudioFifo* fifo) const;
    void operator()(AVCodecContext* codec) const;
    void operator()(AVFormatContext* format) const;
    void operator()(AVFrame* frame) const;
    void operator()(AVPacket* packet) const;
    void operator()(SwrContext* resampler) const;
    void operator()(SwsContext* scaler) const;
};

/// Owns one of FFmpeg's objects, without need of its headers.
template <class Object>
using AvPointer = std::unique_ptr<Object, AvDeleter>;
