#pragma once

#include <cstdint>

class BMediaFile;

/// One track of a media file.
class BMediaStream {
public:
    BMediaStream(BMediaFile* file, unsigned long index, double duration);
    virtual ~BMediaStream();

    /// Called when the stream becomes, and ceases to be, the current one of its kind.
    virtual bool Connect() { return false; }
    virtual bool Disconnect() { return false; }
    virtual void PrepareForRender(void* /*context*/) {}
    virtual bool Valid() const { return fValid; }
    virtual unsigned long Index() const { return fIndex; }

protected:
    BMediaFile* fFile;
    unsigned long fIndex;
    double fDuration;  ///< In seconds.
    bool fValid = false;
};

struct BMediaVideoStreamInfo {
    unsigned long width = 0;
    unsigned long height = 0;
    int32_t bitsPerPixel = 0;
    int32_t frameCount = 0;
    double framesPerSecond = 0;
    bool bottomUp = true;  ///< The plug-in puts the bottom row first into the pixel map.
    bool hasAlpha = false;
};

/// A track of frames.
class BMediaVideoStream : public BMediaStream {
public:
    using BMediaStream::BMediaStream;

    virtual BMediaVideoStreamInfo* Info() { return &fInfo; }
    virtual bool CopyFrame(void* /*pixels*/) { return false; }

protected:
    BMediaVideoStreamInfo fInfo;
};

struct BMediaAudioStreamInfo {
    int64_t frameCount = 0;
    int64_t sampleRate = 0;
    int32_t channels = 0;
    int32_t bytesPerSample = 0;  ///< 1 or 2 for signed integers, 4 for floats.
};

/// A track of sound.
class BMediaAudioStream : public BMediaStream {
public:
    using BMediaStream::BMediaStream;

    virtual BMediaAudioStreamInfo* Info() { return &fInfo; }
    virtual long PlatformFormat() { return 0; }

protected:
    BMediaAudioStreamInfo fInfo;
};
