#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/util/no_huge_pages.h"
#include "media/ffmpeg/encoding_thread.h"
#include "media/ffmpeg/picture_converter.h"

#include "gfx/image/yuv420_image.h"

class MediaOutput;

/// How frames are stored. The names are FFmpeg's.
struct VideoEncoding {
    std::string encoder;
    std::string pixelFormat;  ///< One without alpha stores opaque frames.
    std::string options;      ///< The encoder's own, as "name=value:name=value".
    int quantizer = 0;        ///< From 1, the best, to 31; for the encoders of the JPEG and MPEG families.
    int64_t bitRate = 0;
    int width = 0;  ///< When set, frames are scaled to this size.
    int height = 0;
    int threads = 1;  ///< That the encoder may keep busy.
};

/// Whether the encoder (FFmpeg's name) stores an odd side as it is, where its pixels share their colours across two
/// columns or rows: JPEG and MPEG-4 do, and their readers make up the missing pixel of a pair. H.264 cannot (x264
/// refuses an odd side of shared colours, and the stream crops only pairs of them), and the colour of ProRes 422's
/// last column at an odd width is lost between FFmpeg's encoder and its reader, whose other encoder refuses it.
bool StoresOddSides(const char* encoder);

/// Writes 32-bit frames into a video track. Where an encoder cannot store an odd size, the last column or row is
/// doubled. A frame is converted to the encoder's picture on the caller's thread, and encoded on a thread of the
/// encoder's own while the caller goes on to the next.
class VideoEncoder {
public:
    VideoEncoder();

    /// Adds the track to `output`, which must outlive the encoder. The size is that of the frames to come.
    bool Open(MediaOutput* output, const VideoEncoding& encoding, int width, int height, double framesPerSecond);

    /// Colours that are `premultiplied` are stored straight. The caller may change the frame once this returns. A
    /// failure to encode shows at the next call or at the end.
    bool AddFrame(const QK_image& frame, bool premultiplied = false);
    /// Whether the encoder stores frames as they come in a `Yuv420Image`, with no conversion of its own.
    bool TakesYuv420() const;
    /// A frame of the size given to `Open`. Its planes go to the encoder as they are, with no copy, and the frame
    /// gets planes of the same size in their place, which hold an earlier frame or nothing: the caller converts the
    /// next frame into them.
    bool AddFrame(Yuv420Image& frame);
    /// Waits for the frames that were added, and then encodes what the encoder still holds.
    bool Finish();

private:
    bool AllocatePictures(bool scaled);
    AvPointer<AVFrame> NewPicture() const;
    void SizePicture(AVFrame& picture, bool converted) const;
    void DescribeColors(AVFrame& picture) const;
    const AVFrame* SourceOf(const QK_image& frame, bool premultiplied);
    const AVFrame* ViewOf(const QK_image& frame);
    AvPointer<AVFrame> TakeFreePicture();
    void GiveBack(AvPointer<AVFrame> picture);
    std::unique_ptr<Yuv420Image> TakeFreePlanes();
    AvPointer<AVFrame> Lend(std::unique_ptr<Yuv420Image> planes);
    static void GiveBackPlanes(void* lent, uint8_t* data);
    bool Queue(AvPointer<AVFrame> picture);
    bool Encode(AvPointer<AVFrame>& picture);

    /// From `Open` on, and until the encoder has freed its frames.
    std::optional<ScopedNoHugePages> fOrdinaryPages;
    /// Guards the pictures and planes, which the thread gives back when it has encoded them. Before the encoder, which
    /// may still hold planes when it is freed.
    std::mutex fPicturesLock;
    std::condition_variable fPictureFreed;
    std::vector<AvPointer<AVFrame>> fFreePictures;
    int fPictures = 0;      ///< Made so far.
    int fMostPictures = 1;  ///< Two, unless the pictures are large; as many planes lent at most.
    /// Planes that were lent to the encoder and that it has let go, for the frames to come. Each is freed, and given
    /// back here, when the encoder drops the last reference to the picture made of it, whichever thread that is.
    std::vector<std::unique_ptr<Yuv420Image>> fFreePlanes;
    int fPlanes = 0;  ///< Made so far.
    /// Set with the picture that failed, before the thread drops those still waiting, so that nobody waits for them.
    bool fEncodeFailed = false;
    MediaOutput* fOutput = nullptr;
    AvPointer<AVCodecContext> fCodec;
    const AVStream* fTrack = nullptr;
    int fWidth = 0;
    int fHeight = 0;
    int64_t fFramesAdded = 0;
    bool fScaled = false;
    int fPadWidth = 0;  ///< The size of the frames that the converter is given.
    int fPadHeight = 0;
    AvPointer<AVFrame> fPadded;  ///< Made when a frame must be copied first.
    AvPointer<AVFrame> fView;
    PictureConverter fConverter;

    EncodingThread<AvPointer<AVFrame>> fEncoding;  ///< Last, so that it stops first.
};
