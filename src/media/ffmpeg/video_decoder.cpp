#include "media/ffmpeg/video_decoder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <span>
#include <utility>

#include "gfx/image/qk_image_ops.h"
#include "media/ffmpeg/av_library.h"
#include "media/ffmpeg/shared_video_decoding.h"

namespace {

constexpr double kFallbackFramesPerSecond = 30;
/// Decoding this many frames costs about as much as a seek.
constexpr double kShortHop = 8;
/// MPEG streams stamp only some frames, and after a seek FFmpeg's guesses are off until it has met a few of those.
constexpr double kMpegRunUp = 60;
/// Where several frames share one pack of this size, the stamps are often those of a neighbour.
constexpr double kMpegPackBytes = 2048;
constexpr double kLargestTime = 0x1p62;
/// Pixels stretched further than this either way are taken for a damaged header, and shown as stored.
constexpr double kWidestPixel = 8;
constexpr int kWidestShownFrame = 32768;
/// Nor may a stretch make a frame of more pixels than this, 128 MiB in 32 bits (an 8K frame fits), or a few bytes
/// changed in a small file's header would ask for hundreds of megabytes of pictures in every copy of the movie.
constexpr double kMostStretchedPixels = 1 << 25;

double AverageRate(const MediaInput& input) {
    AVStream* track = input.Track();
    for (AVRational rate : {track->avg_frame_rate, av_guess_frame_rate(input.Format(), track, nullptr)}) {
        if (rate.num > 0 && rate.den > 0)
            return av_q2d(rate);
    }
    return kFallbackFramesPerSecond;
}

/// How many frames before its goal a seek must land.
double RunUp(const MediaInput& input) {
    return input.Format()->iformat->flags & AVFMT_TS_DISCONT ? kMpegRunUp : 0;
}

/// The width at which players show a frame of pixels that are not square, such as a wide DV movie's.
/// The container's pixel shape comes first, as in FFmpeg's own guess; then the coded stream's, then the frame's.
int ShownWidth(const MediaInput& input, const AVFrame& frame) {
    const AVStream* track = input.Track();
    double aspect = 1;
    for (AVRational shape :
         {track->sample_aspect_ratio, track->codecpar->sample_aspect_ratio, frame.sample_aspect_ratio}) {
        if (shape.num > 0 && shape.den > 0) {
            aspect = av_q2d(shape);
            break;
        }
    }
    const double shown = std::round(frame.width * aspect);
    if (!(aspect >= 1 / kWidestPixel && aspect <= kWidestPixel) || shown < 1 || shown > kWidestShownFrame ||
        (shown > frame.width && shown * frame.height > kMostStretchedPixels))
        return frame.width;
    return static_cast<int>(shown);
}

int ClockwiseQuarterTurns(const AVStream* track) {
    const uint8_t* matrix = av_stream_get_side_data(track, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    const double degrees = matrix ? -av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix)) : 0;
    return std::isfinite(degrees) ? (std::lround(degrees / 90) + 4) % 4 : 0;
}

/// The bytes of the pictures that every decoder keeps, and the most they have come to.
std::atomic<int64_t> gKeptBytesOfAll = 0;
std::atomic<int64_t> gMostKeptBytesOfAll = 0;
std::atomic<int64_t> gConvertedPicturesOfAll = 0;

void CountKept(int64_t bytes) {
    const int64_t now = gKeptBytesOfAll += bytes;
    for (int64_t most = gMostKeptBytesOfAll; now > most && !gMostKeptBytesOfAll.compare_exchange_weak(most, now);) {
    }
}

int64_t PictureBytes(const AVFrame& frame) {
    return std::max(av_image_get_buffer_size(static_cast<AVPixelFormat>(frame.format), frame.width, frame.height, 1),
                    1);
}

void ReverseBytesOfPixels(const QK_image& image) {
    for (int y = 0; y < image.height; ++y) {
        for (uint32_t& pixel : std::span(reinterpret_cast<uint32_t*>(image.RowPtr(y)), image.width))
            pixel = __builtin_bswap32(pixel);
    }
}

}  // namespace

VideoDecoder::~VideoDecoder() {
    ClearRun();
}

bool VideoDecoder::Open(const char* path) {
    fPath = path ? path : "";
    ClearRun();
    fDecodedFrames = 0;
    if (!Rewind())
        return false;
    const AVFrame& first = *fCurrent.fFrame;
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(first.format));
    fHasAlpha = format && (format->flags & AV_PIX_FMT_FLAG_ALPHA);
    fStoredWidth = ShownWidth(fInput, first);
    fStoredHeight = first.height;
    fQuarterTurns = ClockwiseQuarterTurns(fInput.Track());
    fFrameCount = CountFrames();

    // FFmpeg's quick way to our own byte order darkens the picture: white comes out as 253.
    fConverted = AllocatePicture(AV_PIX_FMT_BGRA, fStoredWidth, fStoredHeight);
    if (fQuarterTurns % 2 != 0)
        fTurned = AllocatePicture(AV_PIX_FMT_ARGB, Width(), Height());
    return fConverted && (fTurned || fQuarterTurns % 2 == 0);
}

int VideoDecoder::CountFrames() {
    const AVStream* track = fInput.Track();
    double count = static_cast<double>(track->nb_frames);
    if (count > 0) {
        // A trimmed movie stores more frames than it shows.
        const double shown = std::round(static_cast<double>(track->duration) / fFrameDuration);
        if (shown > 0 && shown < count - 1)
            count = shown;
    } else if (MediaInput scan; scan.Open(fPath.c_str()) && scan.SelectTrack(TrackKind::Video, 0)) {
        double bytes = 0;
        for (count = 0; const AVPacket* packet = scan.ReadPacket(); ++count)
            bytes += packet->size;
        fTrustsTimes = RunUp(fInput) == 0 || bytes >= count * kMpegPackBytes;
    }
    return static_cast<int>(std::clamp<double>(count, 1, INT32_MAX));
}

/// Opening the file anew is the one way to the first frame that works in every format.
bool VideoDecoder::Rewind() {
    fCurrent = {};
    fCurrentKept = fRunReachesIt = false;
    if (!fInput.Open(fPath.c_str()) || !fInput.SelectTrack(TrackKind::Video, 0) || !fInput.StartDecoding())
        return false;
    fFramesPerSecond = AverageRate(fInput);
    fFrameDuration = 1 / (fFramesPerSecond * av_q2d(fInput.Track()->time_base));

    DecodeNext();
    if (!fNext.fFrame)
        return false;
    const int64_t time = fNext.fFrame->best_effort_timestamp;
    fFirstTime = time == AV_NOPTS_VALUE ? 0 : static_cast<double>(time);
    fNext.fPosition = 0;
    return Step();
}

/// Makes the next picture the current one.
bool VideoDecoder::Step() {
    fCurrent = std::move(fNext);
    fCurrentKept = fRunReachesIt = false;
    if (!fCurrent.fFrame)
        return false;
    DecodeNext();
    return true;
}

void VideoDecoder::DecodeNext() {
    fNext.fFrame.reset(av_frame_alloc());
    if (!fNext.fFrame || !fInput.Decode(fNext.fFrame.get())) {
        fNext = {};
        return;
    }
    ++fDecodedFrames;
    fNext.fPosition = PositionOf(*fNext.fFrame);
    // A small step back corrects a guess; a large one, or none, is a clock that cannot be trusted.
    const double step = fNext.fPosition - fCurrent.fPosition;
    if (fCurrent.fFrame && (!fTrustsTimes || step == 0 || !(step > -kShortHop)))
        fNext.fPosition = fCurrent.fPosition + 1;
}

int64_t VideoDecoder::TimeAt(double position) const {
    const double time = fFirstTime + position * fFrameDuration;
    return std::abs(time) < kLargestTime ? static_cast<int64_t>(std::floor(time)) : 0;
}

double VideoDecoder::PositionOf(const AVFrame& frame) const {
    const int64_t time = frame.best_effort_timestamp;
    return time == AV_NOPTS_VALUE ? NAN : (static_cast<double>(time) - fFirstTime) / fFrameDuration;
}

bool VideoDecoder::IsWorthSeeking(double position) const {
    if (!fCurrent.fFrame || position < fCurrent.fPosition)
        return true;
    if (!fTrustsTimes || !fNext.fFrame || position < fNext.fPosition + kShortHop + RunUp(fInput))
        return false;
    const AVIndexEntry* key =
        avformat_index_get_entry_from_timestamp(fInput.Track(), TimeAt(position), AVSEEK_FLAG_BACKWARD);
    return !key || key->timestamp > TimeAt(fNext.fPosition);
}

/// Aims further and further back until the first frame decoded is early enough.
/// Without a current picture, as when the reader has let go of its file, it opens the file anew.
bool VideoDecoder::SeekBefore(double position) {
    const bool canSeek = fCurrent.fFrame && fTrustsTimes;
    fCurrent = {};
    if (!canSeek)
        return Rewind();
    for (double margin = RunUp(fInput); margin < position; margin = margin * 2 + kShortHop) {
        if (!fInput.Seek(TimeAt(position - margin)))
            break;
        DecodeNext();
        while (fNext.fFrame && !fNext.fFrame->key_frame && fNext.fPosition <= position)
            DecodeNext();
        if (fNext.fFrame && fNext.fPosition <= position - RunUp(fInput) / 2)
            return Step();
    }
    return Rewind();
}

/// With `keepPassed`, keeps the pictures it passes, as many as the trail holds.
bool VideoDecoder::AdvanceTo(double position, bool keepPassed) {
    if (IsWorthSeeking(position)) {
        if (keepPassed)
            ClearRun();
        if (!SeekBefore(position))
            return false;
    }
    while (fNext.fFrame && fNext.fPosition <= position) {
        if (keepPassed)
            KeepCurrent();
        Step();
        fRunReachesIt = keepPassed;
    }
    if (fNext.fFrame)
        return true;
    // The last frame stands for its duration, and one frame more for rounding. Beyond that the file was cut short.
    const double duration = std::max(static_cast<double>(fCurrent.fFrame->pkt_duration) / fFrameDuration, 1.0);
    return position <= fCurrent.fPosition + duration + 1;
}

/// Lets go of the file and the pictures, which a reader that shares another's decoding needs no more. Reading on its
/// own again opens the file anew.
void VideoDecoder::LetGoOfDecoding() {
    if (!fInput.Format())
        return;
    ClearRun();
    fCurrent = {};
    fNext = {};
    fCurrentKept = fRunReachesIt = false;
    fInput = MediaInput();
}

QK_image VideoDecoder::Convert(const AVFrame& frame) {
    if (!fConverter.Convert(frame, fConverted.get()))
        return {};
    ++gConvertedPicturesOfAll;
    const QK_image stored = ImageView(*fConverted);
    ReverseBytesOfPixels(stored);
    if (fQuarterTurns == 2)
        QK_ImageOps::Rotate180(&stored);
    if (fQuarterTurns % 2 == 0)
        return stored;
    const QK_image turned = ImageView(*fTurned);
    (fQuarterTurns == 1 ? QK_ImageOps::Rotate90 : QK_ImageOps::RotateMinus90)(&stored, &turned);
    return turned;
}

/// The kept picture shown at `position`, or null when none is kept for it.
const AVFrame* VideoDecoder::FromBackwardRun(double position) const {
    if (fBackwardRun.empty() || !(position >= fBackwardRun.front().fPosition) || !(position < fBackwardRunEnd))
        return nullptr;
    // As when decoding: the first picture whose successor starts after `position`. A guessed time can step back a
    // little, so the times need not rise throughout.
    for (size_t i = 0; i + 1 < fBackwardRun.size(); ++i) {
        if (fBackwardRun[i + 1].fPosition > position)
            return fBackwardRun[i].fFrame.get();
    }
    return fBackwardRun.back().fFrame.get();
}

/// As many pictures of the movie's size as the budget holds, and at least one.
size_t VideoDecoder::KeepableFrames() const {
    return static_cast<size_t>(std::max<int64_t>(fKeptBytes / PictureBytes(*fCurrent.fFrame), 1));
}

void VideoDecoder::Keep(Picture picture) {
    const int64_t bytes = PictureBytes(*picture.fFrame);
    fBackwardRun.push_back(std::move(picture));
    fRunBytes += bytes;
    CountKept(bytes);
}

void VideoDecoder::DropFront() {
    const int64_t bytes = PictureBytes(*fBackwardRun.front().fFrame);
    fBackwardRun.pop_front();
    fRunBytes -= bytes;
    CountKept(-bytes);
}

void VideoDecoder::ClearRun() {
    fBackwardRun.clear();
    CountKept(-std::exchange(fRunBytes, 0));
    fRunLimit = 0;
    fCurrentKept = fRunReachesIt = false;
}

/// Adds the current picture to the run, which then ends where the next one starts. Of the pictures that reading
/// backwards keeps, only as many go as the trail passes them.
void VideoDecoder::KeepCurrent() {
    if (!fCurrentKept) {
        AvPointer<AVFrame> copy(av_frame_clone(fCurrent.fFrame.get()));
        if (!copy) {
            ClearRun();
            return;
        }
        Keep({std::move(copy), fCurrent.fPosition});
    }
    fBackwardRunEnd = fNext.fFrame ? fNext.fPosition : fCurrent.fPosition;
    while (fBackwardRun.size() > fRunLimit + std::min(fTrail, KeepableFrames()))
        DropFront();
}

/// Decodes forwards from the key frame before `position`, or from as many frames before it as may be kept when the
/// key frame is further back, up to the picture shown there, and keeps what it decodes. Without it each step back
/// would seek to the key frame before it and decode forwards again. Frames before that key frame are left for the
/// next run, so a movie with close key frames keeps about the frames between two of them.
///
/// With a trail, the first pictures of the run before stay after the new one, for readers that ask a little late.
bool VideoDecoder::FillBackwardRun(double position) {
    std::deque<Picture> above;
    double aboveEnd = fBackwardRunEnd;
    if (const size_t count = std::min(fTrail, fBackwardRun.size()); count > 0) {
        if (count < fBackwardRun.size())
            aboveEnd = fBackwardRun[count].fPosition;
        above.assign(std::make_move_iterator(fBackwardRun.begin()),
                     std::make_move_iterator(fBackwardRun.begin() + static_cast<ptrdiff_t>(count)));
    }
    ClearRun();
    const double kept = static_cast<double>(KeepableFrames());
    if (!SeekBefore(position))
        return AdvanceTo(position);
    if (const double first = position - kept + 1; first > fCurrent.fPosition && !AdvanceTo(first))
        return AdvanceTo(position);
    fRunLimit = static_cast<size_t>(kept);
    for (;;) {
        if (fBackwardRun.size() >= fRunLimit)
            DropFront();
        AvPointer<AVFrame> copy(av_frame_clone(fCurrent.fFrame.get()));
        if (!copy) {
            ClearRun();
            return AdvanceTo(position);
        }
        Keep({std::move(copy), fCurrent.fPosition});
        fCurrentKept = true;
        if (!fNext.fFrame || fNext.fPosition > position) {
            // Past the last frame decoded, what shows depends on the rule for the end of the file.
            fBackwardRunEnd = fNext.fFrame ? fNext.fPosition : fCurrent.fPosition;
            if (!above.empty() && fNext.fFrame && fNext.fPosition == above.front().fPosition) {
                for (Picture& picture : above)
                    Keep(std::move(picture));
                fBackwardRunEnd = aboveEnd;
                fCurrentKept = false;
            }
            break;
        }
        Step();
    }
    return AdvanceTo(position);
}

const AVFrame* VideoDecoder::PictureAt(int frame) {
    // Asking for the middle of a frame forgives time stamps that were rounded.
    const double position = frame + 0.5;
    if (!fConverted || frame < 0 || frame >= fFrameCount)
        return nullptr;
    if (const AVFrame* kept = FromBackwardRun(position))
        return kept;
    const bool backwards = fCurrent.fFrame && position < fCurrent.fPosition;
    // Reading forwards again needs none of them, unless they are a trail that goes on to the current picture.
    if (!backwards && (fTrail == 0 || !(fCurrentKept || fRunReachesIt)))
        ClearRun();
    if (!(backwards ? FillBackwardRun(position) : AdvanceTo(position, fTrail > 0)))
        return nullptr;
    return fCurrent.fFrame.get();
}

QK_image VideoDecoder::ReadFrame(int frame) {
    if (!fConverted || frame < 0 || frame >= fFrameCount)
        return {};
    if (SharedVideoDecoding* shared = SharedVideoDecoding::OfThisThread()) {
        LetGoOfDecoding();
        const AvPointer<AVFrame> picture = shared->Read(*this, frame);
        return picture ? Convert(*picture) : QK_image();
    }
    const AVFrame* picture = PictureAt(frame);
    return picture ? Convert(*picture) : QK_image();
}

void VideoDecoder::SetTrail(int frames) {
    fTrail = static_cast<size_t>(std::max(frames, 0));
}

int64_t VideoDecoder::MostKeptBytesOfAll() {
    return gMostKeptBytesOfAll;
}

void VideoDecoder::ResetMostKeptBytesOfAll() {
    gMostKeptBytesOfAll = gKeptBytesOfAll.load();
}

int64_t VideoDecoder::ConvertedPicturesOfAll() {
    return gConvertedPicturesOfAll;
}
