#include "media/ffmpeg/video_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "gfx/image/qk_image_ops.h"
#include "gfx/image/yuv420_image.h"
#include "media/ffmpeg/av_library.h"
#include "media/ffmpeg/media_output.h"

namespace {

constexpr int kMaxRateTerm = 65535;  // All that MPEG-4 can store.
/// What the encoder may hold, beyond the pictures it always needs, for threads of its own and for frames that it looks
/// ahead at, in bytes; and what each of these holds for a pixel of the frame, as measured with x264. At 1280 x 720
/// that is eight threads and six frames ahead, at 1920 x 1080 three and two, at 3840 x 2160 one and none.
constexpr int64_t kThreadBudget = 112 << 20;
constexpr int64_t kLookAheadBudget = 24 << 20;
constexpr int kBytesPerPixelOfThread = 14;
constexpr int kBytesPerPixelOfLookAhead = 4;
/// Enough for x264 to place its B-frames well; more changes little but the memory. Fewer cost the picture: the sample
/// story, decoded, lay 51.1 dB from the frames it was made of with six frames ahead, 50.5 dB with four and 53.0 dB
/// with thirty, and its lowest frame 44.2, 43.8 and 45.3 dB.
constexpr int kMostLookAhead = 10;
/// x264 decides the frames' types and spreads quality over them on threads of its own, each taking rows of the frames
/// looked ahead at, and what it decides, key frames beside a cut among them, depends on how the rows are shared. So
/// their number is fixed, and a movie has the same types of frame, its key frames where they were, on any number of
/// the encoder's threads from two (on one, x264 decides a little otherwise): three, which is what x264 chose for itself
/// with the 22 threads that it used to be given on 15 cores. The pictures themselves still differ a little with the
/// number of the encoder's own threads, which bounds how far down a frame before them each may look for motion: the
/// sample story encoded on three and on eight lies 54 dB apart. More than one also keeps the other threads from
/// waiting for that work. They need no pictures of their own.
constexpr int kLookAheadThreads = 3;
/// Converting a 720p frame's colours takes 3 to 5 ms on the caller's thread, while the encoder's own thread encodes
/// the frame before: enough for four render workers. Bands on more threads cost more processor time than they save.
constexpr int kConversionThreads = 1;
/// Short, so that any frame is quick to reach when the movie is brought into a document.
constexpr int kFramesBetweenKeys = 30;
/// One picture is encoded while the next frame is converted into a second, when that takes no more than this; a 4K
/// frame, which renders far slower than it converts, makes do with one. More pictures would only hold memory: the
/// encoder keeps its own copies of the frames it looks ahead at.
constexpr int64_t kSecondPictureBudget = 4 << 20;

/// Pairs of pixels that share their colour are converted whole, as FFmpeg's converter makes up the colour of a lone
/// last pixel of a column and a row wrongly; they are stored whole where the encoder cannot store an odd side.
int WholePairs(int length, bool sharesColor) {
    return sharesColor ? length + length % 2 : length;
}

/// Formats that can name their colours get those of today's screens; for the others players assume BT.601.
void ChooseColors(AVCodecContext* codec) {
    if (codec->codec_id == AV_CODEC_ID_H264 || codec->codec_id == AV_CODEC_ID_PRORES) {
        codec->colorspace = AVCOL_SPC_BT709;
        codec->color_primaries = AVCOL_PRI_BT709;
        codec->color_trc = AVCOL_TRC_BT709;
        codec->color_range = AVCOL_RANGE_MPEG;
    } else if (codec->codec_id == AV_CODEC_ID_MJPEG) {
        codec->color_range = AVCOL_RANGE_JPEG;
    }
}

void ChooseQuality(AVCodecContext* codec, const VideoEncoding& encoding) {
    codec->bit_rate = encoding.bitRate;
    if (encoding.quantizer > 0) {
        codec->flags |= AV_CODEC_FLAG_QSCALE;
        codec->global_quality = encoding.quantizer * FF_QP2LAMBDA;
        codec->qmin = 1;
    }
}

/// The encoder's threads and the frames it looks ahead at each hold pictures of their own, so their number follows
/// from the size of the frames: memory is bounded, whatever the number of cores.
void ChooseThreads(AVCodecContext* codec, int threads) {
    const int64_t pixels = int64_t{codec->width} * codec->height;
    const int64_t affordable = kThreadBudget / (pixels * kBytesPerPixelOfThread);
    codec->thread_count = int(std::clamp<int64_t>(affordable, 1, std::max(threads, 1)));
    const int64_t lookAhead = kLookAheadBudget / (pixels * kBytesPerPixelOfLookAhead);
    // Only some encoders look ahead; the others have no such option.
    av_opt_set_int(codec, "rc-lookahead", std::min<int64_t>(lookAhead, kMostLookAhead), AV_OPT_SEARCH_CHILDREN);
    const std::string parameters = "lookahead-threads=" + std::to_string(kLookAheadThreads);
    av_opt_set(codec, "x264-params", parameters.c_str(), AV_OPT_SEARCH_CHILDREN);
}

/// Fills the column and the row by which `padded` is larger than the frame in its corner.
void RepeatEdges(const QK_image& padded, int width, int height) {
    for (int y = 0; y < height && width < padded.width; ++y)
        padded.Row32(y)[width] = padded.Row32(y)[width - 1];
    if (height < padded.height)
        std::memcpy(padded.RowPtr(height), padded.RowPtr(height - 1), padded.width * sizeof(Pixel32));
}

}  // namespace

bool StoresOddSides(const char* encoder) {
    const AVCodec* codec = encoder ? avcodec_find_encoder_by_name(encoder) : nullptr;
    return codec && (codec->id == AV_CODEC_ID_MJPEG || codec->id == AV_CODEC_ID_MPEG4);
}

bool VideoEncoder::Open(MediaOutput* output, const VideoEncoding& encoding, int width, int height,
                        double framesPerSecond) {
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoding.encoder.c_str());
    const AVPixelFormat format = av_get_pix_fmt(encoding.pixelFormat.c_str());
    const AVRational rate = av_d2q(framesPerSecond, kMaxRateTerm);
    if (!encoder || format == AV_PIX_FMT_NONE || rate.num < 1 || rate.den < 1 || width < 1 || height < 1)
        return false;
    // Huge pages would not make the encoder faster: x264 takes the same processor time without them.
    fOrdinaryPages.emplace();
    fCodec.reset(avcodec_alloc_context3(encoder));
    if (!fCodec)
        return false;

    fOutput = output;
    fWidth = width;
    fHeight = height;
    fCodec->pix_fmt = format;
    const bool scaled = encoding.width > 0 && encoding.height > 0;
    const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(format);
    fPadWidth = scaled ? width : WholePairs(width, layout->log2_chroma_w > 0);
    fPadHeight = scaled ? height : WholePairs(height, layout->log2_chroma_h > 0);
    const bool storesOddSides = StoresOddSides(encoder->name);
    fCodec->width = scaled ? encoding.width : storesOddSides ? width : fPadWidth;
    fCodec->height = scaled ? encoding.height : storesOddSides ? height : fPadHeight;
    fCodec->framerate = rate;
    fCodec->time_base = av_inv_q(rate);
    fCodec->gop_size = kFramesBetweenKeys;
    ChooseThreads(fCodec.get(), encoding.threads);
    fConverter = PictureConverter(kConversionThreads);
    ChooseColors(fCodec.get());
    ChooseQuality(fCodec.get(), encoding);
    if (av_set_options_string(fCodec.get(), encoding.options.c_str(), "=", ":") < 0 || !AllocatePictures(scaled))
        return false;
    fTrack = output->AddTrack(fCodec.get());
    return fTrack != nullptr;
}

bool VideoEncoder::AllocatePictures(bool scaled) {
    fScaled = scaled;
    fView.reset(av_frame_alloc());
    AvPointer<AVFrame> picture = NewPicture();
    if (!fView || !picture)
        return false;
    fFreePictures.push_back(std::move(picture));
    fPictures = 1;
    const int bytes = av_image_get_buffer_size(fCodec->pix_fmt, fCodec->width, fCodec->height, 1);
    fMostPictures = bytes <= kSecondPictureBudget ? 2 : 1;
    return true;
}

/// A picture of the encoder's format and colours, as large as the frames are converted.
AvPointer<AVFrame> VideoEncoder::NewPicture() const {
    AvPointer<AVFrame> picture =
        AllocatePicture(fCodec->pix_fmt, fScaled ? fCodec->width : fPadWidth, fScaled ? fCodec->height : fPadHeight);
    if (picture)
        DescribeColors(*picture);
    return picture;
}

/// Gives the picture the size that the frames are converted at, or the size that the encoder stores, which may be a
/// column or a row less.
void VideoEncoder::SizePicture(AVFrame& picture, bool converted) const {
    picture.width = converted || fScaled ? fCodec->width : fPadWidth;
    picture.height = converted || fScaled ? fCodec->height : fPadHeight;
}

void VideoEncoder::DescribeColors(AVFrame& picture) const {
    picture.colorspace = fCodec->colorspace;
    picture.color_primaries = fCodec->color_primaries;
    picture.color_trc = fCodec->color_trc;
    picture.color_range = fCodec->color_range;
    picture.quality = fCodec->global_quality;
}

/// The frame as it is to be converted: its own pixels where they will do, else a copy that is padded and straight.
/// FFmpeg's converter to packed 24-bit RGB reads 16 bytes at a time, past the end of the last row: a frame whose
/// memory ends there would end the program, so it is converted from the copy, whose buffer FFmpeg pads.
const AVFrame* VideoEncoder::SourceOf(const QK_image& frame, bool premultiplied) {
    const bool overReads = fCodec->pix_fmt == AV_PIX_FMT_RGB24;
    if (!premultiplied && !overReads && frame.rowBytes > 0 && fPadWidth == fWidth && fPadHeight == fHeight)
        return ViewOf(frame);
    if (!fPadded)
        fPadded = AllocatePicture(AV_PIX_FMT_ARGB, fPadWidth, fPadHeight);
    if (!fPadded)
        return nullptr;
    const QK_image padded = ImageView(*fPadded);
    QK_ImageOps::Blit(&frame, &padded);
    RepeatEdges(padded, fWidth, fHeight);
    if (premultiplied)
        QK_ImageOps::UnPremultiplyAlpha(&padded);
    return fPadded.get();
}

/// Describes the frame's pixels, which it neither copies nor frees. The reference lets the converter keep it
/// without a copy until it has done.
const AVFrame* VideoEncoder::ViewOf(const QK_image& frame) {
    av_frame_unref(fView.get());
    const auto keep = [](void* /*opaque*/, uint8_t* /*data*/) {};
    fView->buf[0] =
        av_buffer_create(frame.bits, size_t(frame.rowBytes) * frame.height, keep, nullptr, AV_BUFFER_FLAG_READONLY);
    if (!fView->buf[0])
        return nullptr;
    fView->format = AV_PIX_FMT_ARGB;
    fView->width = frame.width;
    fView->height = frame.height;
    fView->data[0] = frame.bits;
    fView->linesize[0] = frame.rowBytes;
    return fView.get();
}

VideoEncoder::VideoEncoder() : fEncoding(2, [this](AvPointer<AVFrame>& picture) { return Encode(picture); }) {}

bool VideoEncoder::AddFrame(const QK_image& frame, bool premultiplied) {
    if (!fTrack || !frame.Is32Bit() || frame.width != fWidth || frame.height != fHeight)
        return false;
    AvPointer<AVFrame> picture = TakeFreePicture();
    if (picture)
        SizePicture(*picture, false);
    const AVFrame* source = picture ? SourceOf(frame, premultiplied) : nullptr;
    // The encoder may still be holding the pixels of a frame before.
    const bool converted =
        source && av_frame_make_writable(picture.get()) >= 0 && fConverter.Convert(*source, picture.get());
    av_frame_unref(fView.get());
    if (picture)
        SizePicture(*picture, true);
    if (!converted) {
        GiveBack(std::move(picture));
        return false;
    }
    return Queue(std::move(picture));
}

bool VideoEncoder::TakesYuv420() const {
    return fTrack && !fScaled && fCodec->pix_fmt == AV_PIX_FMT_YUV420P && fCodec->colorspace == AVCOL_SPC_BT709 &&
           fCodec->color_range == AVCOL_RANGE_MPEG;
}

bool VideoEncoder::AddFrame(Yuv420Image& frame) {
    if (!TakesYuv420() || frame.Width() != fWidth || frame.Height() != fHeight)
        return false;
    std::unique_ptr<Yuv420Image> planes = TakeFreePlanes();
    if (!planes)
        return false;
    std::swap(frame, *planes);
    AvPointer<AVFrame> picture = Lend(std::move(planes));
    return picture && Queue(std::move(picture));
}

/// Planes of the frames' size that the encoder holds no longer, or new ones while fewer than the most are lent; null
/// after a failure or when memory runs out.
std::unique_ptr<Yuv420Image> VideoEncoder::TakeFreePlanes() {
    std::unique_lock lock(fPicturesLock);
    if (fFreePlanes.empty() && fPlanes < fMostPictures && !fEncodeFailed) {
        ++fPlanes;
        lock.unlock();
        auto planes = std::make_unique<Yuv420Image>();
        if (planes->Initialize(fWidth, fHeight))
            return planes;
        lock.lock();
        --fPlanes;
        return nullptr;
    }
    // Every picture made of planes gives them back when the encoder, or the thread that drops it, lets it go.
    fPictureFreed.wait(lock, [this] { return !fFreePlanes.empty() || fEncodeFailed; });
    if (fEncodeFailed)
        return nullptr;
    std::unique_ptr<Yuv420Image> planes = std::move(fFreePlanes.back());
    fFreePlanes.pop_back();
    return planes;
}

namespace {

/// Marks a picture made of lent planes.
constexpr char kLentPlanes = 0;

/// Planes that a picture is made of, until the encoder lets it go.
struct LentPlanes {
    std::mutex* lock;
    std::condition_variable* freed;
    std::vector<std::unique_ptr<Yuv420Image>>* freePlanes;
    std::unique_ptr<Yuv420Image> planes;
};

}  // namespace

/// A picture made of the planes, with no copy: its buffer is theirs, and gives them back when it is freed. The
/// encoder only reads it, and copies what it keeps of a frame.
AvPointer<AVFrame> VideoEncoder::Lend(std::unique_ptr<Yuv420Image> planes) {
    AvPointer<AVFrame> picture(av_frame_alloc());
    auto lent =
        std::unique_ptr<LentPlanes>(new LentPlanes{&fPicturesLock, &fPictureFreed, &fFreePlanes, std::move(planes)});
    const Yuv420Image& frame = *lent->planes;
    using enum Yuv420Image::Plane;
    const size_t bytes = size_t(frame.PlaneBits(kRedDifference) - frame.PlaneBits(kLuma)) +
                         size_t(frame.PlaneWidth(kRedDifference)) * frame.PlaneHeight(kRedDifference);
    AVBufferRef* buffer = picture ? av_buffer_create(const_cast<uint8_t*>(frame.PlaneBits(kLuma)), bytes,
                                                     &GiveBackPlanes, lent.get(), AV_BUFFER_FLAG_READONLY)
                                  : nullptr;
    if (!buffer) {
        const std::scoped_lock lock(fPicturesLock);
        fFreePlanes.push_back(std::move(lent->planes));
        return nullptr;
    }
    lent.release();  // The buffer's now.
    picture->buf[0] = buffer;
    picture->format = fCodec->pix_fmt;
    picture->width = fCodec->width;
    picture->height = fCodec->height;
    for (const Yuv420Image::Plane plane : {kLuma, kBlueDifference, kRedDifference}) {
        picture->data[plane] = const_cast<uint8_t*>(frame.PlaneBits(plane));
        picture->linesize[plane] = frame.PlaneWidth(plane);
    }
    picture->opaque = const_cast<char*>(&kLentPlanes);
    DescribeColors(*picture);
    return picture;
}

/// When the last reference to a picture made of lent planes is dropped; never under the pictures' lock.
void VideoEncoder::GiveBackPlanes(void* lent, uint8_t* /*data*/) {
    const std::unique_ptr<LentPlanes> planes(static_cast<LentPlanes*>(lent));
    const std::scoped_lock lock(*planes->lock);
    planes->freePlanes->push_back(std::move(planes->planes));
    planes->freed->notify_all();
}

void VideoEncoder::GiveBack(AvPointer<AVFrame> picture) {
    if (picture) {
        const std::scoped_lock lock(fPicturesLock);
        fFreePictures.push_back(std::move(picture));
    }
}

bool VideoEncoder::Queue(AvPointer<AVFrame> picture) {
    picture->pts = fFramesAdded++;
    return fEncoding.Add(std::move(picture));
}

/// A picture to convert the next frame into, once the thread has done with one; null after a failure, when the
/// thread drops the pictures that were waiting, and so may never give another back.
AvPointer<AVFrame> VideoEncoder::TakeFreePicture() {
    std::unique_lock lock(fPicturesLock);
    if (fEncodeFailed)
        return nullptr;
    if (fFreePictures.empty() && fPictures < fMostPictures) {
        ++fPictures;
        lock.unlock();
        AvPointer<AVFrame> picture = NewPicture();
        lock.lock();
        if (!picture)
            --fPictures;
        return picture;
    }
    // The thread gives back every picture that it takes, and says so when it fails.
    fPictureFreed.wait(lock, [this] { return !fFreePictures.empty() || fEncodeFailed; });
    if (fEncodeFailed)
        return nullptr;
    AvPointer<AVFrame> picture = std::move(fFreePictures.back());
    fFreePictures.pop_back();
    return picture;
}

/// On the thread.
bool VideoEncoder::Encode(AvPointer<AVFrame>& picture) {
    const bool encoded = fOutput->Encode(fCodec.get(), picture.get(), fTrack);
    // A picture of lent planes gives them back as it goes, and takes the lock for that.
    const bool lent = picture->opaque == &kLentPlanes;
    if (lent)
        picture.reset();
    const std::scoped_lock lock(fPicturesLock);
    if (!lent)
        fFreePictures.push_back(std::move(picture));
    fEncodeFailed = fEncodeFailed || !encoded;
    fPictureFreed.notify_all();
    return encoded;
}

bool VideoEncoder::Finish() {
    return fTrack && fEncoding.Finish() && fOutput->Encode(fCodec.get(), nullptr, fTrack);
}
