#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "media/ffmpeg/av_pointer.h"

class VideoDecoder;

/// Lets the threads of one render job decode each movie once between them. Each thread reads its own copy of the
/// document, and so its own movie readers; a thread dealt every fourth frame would otherwise decode the frames between
/// as well, and each would keep its own pictures for reading backwards. A thread that has joined reads each movie
/// file through one decoder that all joined threads share, under its lock, and converts the picture itself.
///
/// A thread's second reader of the same file, as a document with the movie twice has, shares the second decoder of
/// that file, so that two readers that are at different times of a movie do not take turns at one decoder.
class SharedVideoDecoding {
public:
    /// `threads`: how many threads read about the same frames at once.
    explicit SharedVideoDecoding(int threads);
    ~SharedVideoDecoding();
    SharedVideoDecoding(const SharedVideoDecoding&) = delete;
    SharedVideoDecoding& operator=(const SharedVideoDecoding&) = delete;

    /// While it lives, the movie readers of the thread that made it decode through `shared`.
    class Member {
    public:
        explicit Member(SharedVideoDecoding* shared);
        ~Member();
        Member(const Member&) = delete;
        Member& operator=(const Member&) = delete;
    };

    /// Null unless the calling thread has joined one.
    static SharedVideoDecoding* OfThisThread();

    /// A reference to the picture shown at `frame` of the movie that `reader` has open, decoded by the decoder shared
    /// for it; null when the frame is missing from the file.
    AvPointer<AVFrame> Read(const VideoDecoder& reader, int frame);

    /// Between all its decoders, to measure the work.
    int64_t DecodedFrames();

private:
    struct Movie;
    using Key = std::pair<std::string, int>;  ///< The file, and which of a thread's readers of it.

    Movie* MovieFor(const VideoDecoder& reader);

    const int fTrail;
    std::mutex fLock;  ///< Guards the list, not the movies.
    std::map<Key, std::unique_ptr<Movie>> fMovies;
};
