#pragma once

#include <memory>

#include "media/plugin/b_media_preset.h"
#include "media/plugin/b_media_stream.h"
#include "media/support/b_pix_map.h"

class Yuv420Image;

/// A movie or sound file as a plug-in reads or writes it. A plug-in overrides what it can do; the rest fails softly.
class BMediaFile {
public:
    /// As an index, the current stream, or none.
    static constexpr long kCurrentStream = -1;

    explicit BMediaFile(const char* path) : fFileName(path) {}
    virtual ~BMediaFile() = default;

    virtual const char* FileName() const { return fFileName.c_str(); }
    /// Drops the pixel map and the streams.
    virtual void Clear();

    // Streams. The file takes over those that are added, and returns their index.
    virtual long AddVideoStream(BMediaVideoStream* stream);
    virtual long AddAudioStream(BMediaAudioStream* stream);
    virtual long NumVideoStreams() const { return fVideoStreams.Count(); }
    virtual long NumAudioStreams() const { return fAudioStreams.Count(); }
    virtual BMediaVideoStream* VideoStream(long index) const;
    virtual BMediaAudioStream* AudioStream(long index) const;
    virtual bool AllStreamsValid() const;
    virtual void SetCurrentVideoStream(long index);
    virtual void SetCurrentAudioStream(long index);
    virtual void HandleNewVideoStream(long former, long current);
    virtual void HandleNewAudioStream(long former, long current);
    virtual void PrepareForRender(void* context);
    virtual void Play(unsigned long /*first*/, unsigned long /*last*/) {}
    virtual void Stop() {}

    // The pixel map, which is made anew when the size or the depth changes.
    virtual void SetPixelFormat(unsigned long width, unsigned long height, unsigned long bitsPerPixel,
                                E_CHANNELFORMAT format);
    virtual unsigned long GetWidth() const { return fWidth; }
    virtual unsigned long GetHeight() const { return fHeight; }
    virtual E_CHANNELFORMAT ChannelFormat() const { return fChannelFormat; }
    /// False, and the map has no pixels, when a side is above 32,767 or memory runs out.
    virtual bool CreateBitmap();
    virtual bool DestroyBitmap();
    virtual BPixMap* PixMap() const { return fPixMap.get(); }

    // Reading.
    /// Decodes a frame into the pixel map.
    virtual bool GotoFrame(int /*frame*/) { return false; }
    virtual bool CopyFrame() { return false; }
    /// Stores interleaved samples of the current audio stream, the last frame included, and returns their size in
    /// bytes: 0 at the end.
    virtual long ReadAudioSamples(long /*firstFrame*/, long /*lastFrame*/, void* /*buffer*/) { return 0; }

    // Writing, in the order of the calls. Times are in seconds.
    virtual bool SetPreset(const BMediaPreset& preset);
    virtual void SetFramesPerSecond(double framesPerSecond) { fFramesPerSecond = framesPerSecond; }
    /// How many threads the encoders may keep busy.
    virtual void SetEncoderThreads(int threads) { fEncoderThreads = threads; }
    virtual bool AddVideoOutputStream(unsigned /*width*/, unsigned /*height*/, unsigned /*bitsPerPixel*/) {
        return false;
    }
    virtual bool AddAudioOutputStream(unsigned /*sampleRate*/, unsigned /*channels*/, unsigned /*bits*/) {
        return false;
    }
    virtual bool AddOutputStream(BMediaHelper::E_MEDIATYPE /*type*/, void* /*settings*/) { return false; }
    virtual bool BeginWriting() { return false; }
    /// The pixels are laid out as in the pixel map.
    virtual bool WriteFrame(double /*start*/, double /*end*/, const void* /*pixels*/) { return false; }
    /// Whether frames may come as they are stored, once the video stream is added: so they are converted where they
    /// were drawn.
    virtual bool TakesYuv420Frames() const { return false; }
    /// Takes the frame's planes, and leaves it others of the same size (`VideoEncoder::AddFrame`).
    virtual bool WriteFrame(double /*start*/, double /*end*/, Yuv420Image& /*frame*/) { return false; }
    virtual bool WriteSound(double /*start*/, double /*end*/, const void* /*samples*/, long /*frames*/) {
        return false;
    }
    virtual bool EndWriting() { return false; }
    /// Why writing failed, as an `errno`, when the system says; 0 otherwise.
    virtual int ErrorNumber() const { return 0; }

protected:
    double fFramesPerSecond = 30;
    int fEncoderThreads = 1;
    BMediaPreset fPreset;

private:
    BString fFileName;
    BArray<std::unique_ptr<BMediaVideoStream>> fVideoStreams;
    BArray<std::unique_ptr<BMediaAudioStream>> fAudioStreams;
    long fCurrentVideoStream = kCurrentStream;
    long fCurrentAudioStream = kCurrentStream;
    std::unique_ptr<BPixMap> fPixMap;
    unsigned long fWidth = 0;
    unsigned long fHeight = 0;
    unsigned long fBitsPerPixel = 0;
    E_CHANNELFORMAT fChannelFormat = kChannelFormatARGB;
};
