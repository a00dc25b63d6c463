#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "media/ffmpeg/av_pointer.h"

class FileReplacement;
struct AVRational;

/// A movie or sound file being written: `Open`, add the tracks, `Begin`, write, `Commit`. Until that has succeeded a
/// file already at the path stays whole, and after any failed write it cannot succeed. A file that is only a step on
/// the way can be finished and read without being put in place: `Finish`, then `FinishedPath`. Tracks may be encoded
/// and written on threads of their own, one a track.
class MediaOutput {
public:
    MediaOutput();
    ~MediaOutput();

    /// `container` is FFmpeg's name for the format, such as "mov".
    bool Open(const char* path, const char* container);

    /// Opens an encoder that has been set up, and adds a track for it. Null on failure.
    AVStream* AddTrack(AVCodecContext* encoder);
    /// Adds a track for the packets of another file's track.
    AVStream* AddCopyOf(const AVStream* source);

    bool Begin();
    /// Encodes a frame into a track; without one, what the encoder still holds.
    bool Encode(AVCodecContext* encoder, const AVFrame* frame, const AVStream* track);
    /// Takes the contents of a packet whose times are in the given unit.
    bool Write(AVPacket* packet, const AVRational& timeUnit, const AVStream* track);
    /// Ends the file, which stays out of the target's place until `Commit`.
    [[nodiscard]] bool Finish();
    /// After `Finish`, a path by which the finished file can be read while this object lives.
    std::string FinishedPath();
    /// Finishes the file when that is still to do, and puts it in the target's place.
    [[nodiscard]] bool Commit();
    /// Why a step failed, as an `errno`, where the system says: the target could not be opened, it is a pipe and the
    /// container must go back over what it wrote (ESPIPE), or a write failed, as on a full disk. 0 otherwise.
    int ErrorNumber() const { return fErrorNumber; }

private:
    bool IsWriting();
    bool Fail();
    void TimeMovieBySound();
    /// True for a failed result of FFmpeg's, whose reason it remembers.
    bool NoteFailure(int result);

    static constexpr int kLargestErrorNumber = 4096;

    std::unique_ptr<FileReplacement> fFile;
    AvPointer<AVFormatContext> fFormat;
    std::mutex fLock;  ///< Guards the writing of packets, and what follows.
    bool fWriting = false;
    bool fHasPackets = false;
    bool fFinished = false;
    /// Set under the lock while tracks are written; read once writing has ended.
    std::atomic<int> fErrorNumber = 0;
};
