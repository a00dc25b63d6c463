#include "media/ffmpeg/shared_video_decoding.h"

#include <algorithm>
#include <utility>

#include "media/ffmpeg/av_library.h"
#include "media/ffmpeg/video_decoder.h"

namespace {

/// Workers that take frames in turn are within a few frames of each other: each is this many frames at most behind the
/// one ahead, so the pictures decoded for the one ahead are still kept when it asks.
constexpr int kTrailPerThread = 4;

/// The calling thread's share, and which of its readers reads which decoder of a file.
struct Membership {
    SharedVideoDecoding* fShared = nullptr;
    std::map<const VideoDecoder*, int> fSlots;
    std::map<std::string, int> fReadersOfFile;
};

thread_local Membership tMembership;

}  // namespace

struct SharedVideoDecoding::Movie {
    std::mutex fLock;
    VideoDecoder fDecoder;
    bool fTried = false;  ///< To open it.
    bool fOpen = false;
};

SharedVideoDecoding::SharedVideoDecoding(int threads) : fTrail(kTrailPerThread * std::max(threads, 1)) {}

SharedVideoDecoding::~SharedVideoDecoding() = default;

SharedVideoDecoding::Member::Member(SharedVideoDecoding* shared) {
    tMembership = {shared, {}, {}};
}

SharedVideoDecoding::Member::~Member() {
    tMembership = {};
}

SharedVideoDecoding* SharedVideoDecoding::OfThisThread() {
    return tMembership.fShared;
}

SharedVideoDecoding::Movie* SharedVideoDecoding::MovieFor(const VideoDecoder& reader) {
    const auto [slot, added] = tMembership.fSlots.try_emplace(&reader, 0);
    if (added)
        slot->second = tMembership.fReadersOfFile[reader.Path()]++;
    const std::scoped_lock lock(fLock);
    std::unique_ptr<Movie>& movie = fMovies[{reader.Path(), slot->second}];
    if (!movie)
        movie = std::make_unique<Movie>();
    return movie.get();
}

AvPointer<AVFrame> SharedVideoDecoding::Read(const VideoDecoder& reader, int frame) {
    Movie& movie = *MovieFor(reader);
    const std::scoped_lock lock(movie.fLock);
    if (!std::exchange(movie.fTried, true)) {
        movie.fOpen = movie.fDecoder.Open(reader.Path().c_str());
        movie.fDecoder.SetTrail(fTrail);
    }
    if (!movie.fOpen)
        return nullptr;
    const AVFrame* picture = movie.fDecoder.PictureAt(frame);
    // Converted outside the lock, on the reader's thread, while the decoder goes on for the others.
    return AvPointer<AVFrame>(picture ? av_frame_clone(picture) : nullptr);
}

int64_t SharedVideoDecoding::DecodedFrames() {
    const std::scoped_lock lock(fLock);
    int64_t decoded = 0;
    for (const auto& [key, movie] : fMovies) {
        const std::scoped_lock movieLock(movie->fLock);
        decoded += movie->fDecoder.DecodedFrames();
    }
    return decoded;
}
