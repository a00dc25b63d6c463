#pragma once

#include "media/qk_media_base_io.h"

struct QK_image;
class Yuv420Image;

/// What QK_MovieReader hands its work to.
class MovieReaderBackEnd : public QK_MediaBaseIO {
public:
    virtual ~MovieReaderBackEnd() = default;

    virtual bool Open(const char* path) = 0;
    virtual bool ReadFrame(int frame, const QK_image* image) = 0;

    int GetWidth() const { return fWidth; }
    int GetHeight() const { return fHeight; }
    float GetFps() const { return fFramesPerSecond; }
    double GetExactFps() const { return fExactFramesPerSecond > 0 ? fExactFramesPerSecond : fFramesPerSecond; }
    int GetNumFrames() const { return fFrameCount; }
    int GetCurFrame() const { return fCurrentFrame; }

protected:
    int fWidth = 0;
    int fHeight = 0;
    float fFramesPerSecond = -1;
    double fExactFramesPerSecond = 0;  ///< Where `fFramesPerSecond` is rounded, the stream's own rate; else 0.
    int fFrameCount = 1;               ///< At least 1.
    int fCurrentFrame = 0;
};

/// What QK_MovieWriter hands its work to. Each writes one movie.
class MovieWriterBackEnd : public QK_MediaBaseIO {
public:
    virtual ~MovieWriterBackEnd() = default;

    virtual bool Open(const char* path, float fps, int frameCount, const QK_image* frameImage) = 0;
    virtual bool AddFrame(const QK_image* frame) = 0;
    virtual bool AddSoundtrack(const char* path) = 0;
    /// False also when `Open` failed.
    virtual bool Close() = 0;

    virtual bool WantsPremultipliedAlpha() const { return false; }
    /// After `Open`: whether frames may come converted already, as the encoder stores them.
    virtual bool TakesYuv420Frames() const { return false; }
    /// Takes the frame's planes, and leaves it others of the same size.
    virtual bool AddFrame(Yuv420Image& /*frame*/) { return false; }

    /// Before `Open`: how many threads the encoder may keep busy.
    void SetEncoderThreads(int threads) { fEncoderThreads = threads; }

protected:
    int fEncoderThreads = 1;
};
