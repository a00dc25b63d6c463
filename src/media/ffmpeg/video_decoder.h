#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "media/ffmpeg/media_input.h"
#include "media/ffmpeg/picture_converter.h"

/// Delivers the frames of a movie's first video track by number. Frames are counted at the movie's average rate, so
/// one of varying rate keeps its timing; one that was filmed sideways is turned upright, and one of pixels that are not
/// square is widened or narrowed to the shape players show.
class VideoDecoder {
public:
    VideoDecoder() = default;
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    /// False unless the first frame can be decoded.
    bool Open(const char* path);

    int Width() const { return fQuarterTurns % 2 == 0 ? fStoredWidth : fStoredHeight; }
    int Height() const { return fQuarterTurns % 2 == 0 ? fStoredHeight : fStoredWidth; }
    double FramesPerSecond() const { return fFramesPerSecond; }
    int FrameCount() const { return fFrameCount; }
    bool HasAlpha() const { return fHasAlpha; }

    /// The pixels of a frame, good until the next call. Not valid when the frame is missing from the file.
    /// Frames read backwards cost about as much as frames read forwards: a step back decodes a run of frames up
    /// to the one asked for once, and keeps them for the steps that follow, in at most `KeptBytes()` of pictures.
    QK_image ReadFrame(int frame);

    /// The decoded picture shown at a frame, in the movie's own pixel format, good until the next call; null when the
    /// frame is missing from the file. What `ReadFrame` converts.
    const AVFrame* PictureAt(int frame);
    /// Converts a picture of this movie, as `PictureAt` gave it, here or in another reader of the same file.
    QK_image Convert(const AVFrame& frame);

    const std::string& Path() const { return fPath; }

    /// How many frames have been decoded since opening, to measure the work that reading takes.
    int64_t DecodedFrames() const { return fDecodedFrames; }

    /// The most that the frames kept for reading backwards take: at least one frame, however small.
    int64_t KeptBytes() const { return fKeptBytes; }
    /// How many pictures are kept for reading backwards now.
    size_t KeptFrames() const { return fBackwardRun.size(); }
    void SetKeptBytes(int64_t bytes) { fKeptBytes = bytes; }
    /// How many pictures reading forwards keeps behind the one asked for, so that a reader that asks for them a little
    /// late finds them decoded: none by default.
    void SetTrail(int frames);

    /// The bytes of pictures that all decoders keep for reading back, at most, since the last reset.
    static int64_t MostKeptBytesOfAll();
    static void ResetMostKeptBytesOfAll();
    /// How many pictures all decoders have converted, to measure the work that reading takes.
    static int64_t ConvertedPicturesOfAll();

private:
    /// A decoded frame, and when it appears: in frames from the first, and not a number when the file does not say.
    struct Picture {
        AvPointer<AVFrame> fFrame;
        double fPosition = 0;
    };

    bool Rewind();
    bool Step();
    void DecodeNext();
    bool IsWorthSeeking(double position) const;
    bool SeekBefore(double position);
    bool AdvanceTo(double position, bool keepPassed = false);
    void KeepCurrent();
    void Keep(Picture picture);
    void DropFront();
    void ClearRun();
    size_t KeepableFrames() const;
    int CountFrames();
    void LetGoOfDecoding();
    const AVFrame* FromBackwardRun(double position) const;
    bool FillBackwardRun(double position);

    int64_t TimeAt(double position) const;
    double PositionOf(const AVFrame& frame) const;

    std::string fPath;
    MediaInput fInput;
    int fStoredWidth = 0;  ///< Before turning, and as shown: a frame of pixels that are not square is resized.
    int fStoredHeight = 0;
    int fQuarterTurns = 0;  ///< Clockwise.
    bool fHasAlpha = false;
    int fFrameCount = 0;
    bool fTrustsTimes = true;  ///< Otherwise frames are found by counting from the first.
    double fFramesPerSecond = 0;
    double fFirstTime = 0;  ///< This and the next are in the track's units of time.
    double fFrameDuration = 1;

    Picture fCurrent;  ///< Without a frame after a failure.
    Picture fNext;     ///< It tells when the current one ends. Without a frame at the end.

    /// Decoded pictures in order, kept for reading backwards, and where the last one ends.
    std::deque<Picture> fBackwardRun;
    double fBackwardRunEnd = 0;
    int64_t fRunBytes = 0;
    size_t fRunLimit = 0;        ///< Pictures that reading backwards keeps now, beside the trail.
    bool fCurrentKept = false;   ///< The current picture is the last of the run.
    bool fRunReachesIt = false;  ///< The last of the run comes right before the current picture.
    size_t fTrail = 0;
    int64_t fDecodedFrames = 0;
    int64_t fKeptBytes = int64_t{256} << 20;  ///< 32 frames of 1920x1080, 2,300 of 320x240.

    PictureConverter fConverter;
    AvPointer<AVFrame> fConverted;
    AvPointer<AVFrame> fTurned;
};
