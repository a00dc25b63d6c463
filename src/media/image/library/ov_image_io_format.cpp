/*
 * Decodes a few still formats with FFmpeg into 32-bit bitmaps premultiplied by alpha. FindDecoder
 * picks a decoder by the first bytes of the file, and the source keeps it with the path. Each call
 * of Image then reads the whole file, has Decode turn it into one frame and ToPremultipliedBitmap
 * copy that into a bitmap with its own memory.
 */
#include "media/image/library/ov_image_io_format.h"

#include <algorithm>
#include <string>

#include "base/io/file_replacement.h"
#include "base/util/scope_guard.h"
#include "media/ffmpeg/av_library.h"
#include "media/image/library/ov_memory_bitmap.h"
#include "media/input_file.h"

namespace {

struct StillFormat {
    std::string_view signature;
    AVCodecID codec;
};
constexpr StillFormat kStillFormats[] = {
    {"BM", AV_CODEC_ID_BMP},   {"SDPX", AV_CODEC_ID_DPX}, {"XPDS", AV_CODEC_ID_DPX},
    {"P7\n", AV_CODEC_ID_PAM}, {"qoif", AV_CODEC_ID_QOI},
};
constexpr size_t kLongestSignature = 4;

/// Null for a file of none of these formats.
const AVCodec* FindDecoder(const char* path) {
    const InputFile file = OpenInputFile(path);
    char head[kLongestSignature];
    // Four bytes are read whatever the signature, so a shorter file is declined even if it begins
    // with "BM".
    if (!file || std::fread(head, sizeof head, 1, file.get()) != 1)
        return nullptr;
    for (const StillFormat& format : kStillFormats) {
        // FFmpeg is loaded after a signature has matched, so other files do not bring it in.
        if (std::string_view(head, sizeof head).starts_with(format.signature))
            return LoadAvLibraries() ? avcodec_find_decoder(format.codec) : nullptr;
    }
    return nullptr;
}

bool Decode(const AVCodec* decoder, const std::string& contents, AVFrame* frame) {
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    AVPacket* packet = av_packet_alloc();
    // Both pointers may still be null here; FFmpeg's freeing functions accept that, so one guard
    // serves every return.
    const ScopeGuard release([&] {
        av_packet_free(&packet);
        avcodec_free_context(&codec);
    });
    // A packet's size is an int, hence the limit. av_new_packet also adds the padding that
    // decoders may read beyond the data, which the string does not promise.
    if (!codec || !packet || contents.size() > INT32_MAX ||
        av_new_packet(packet, static_cast<int>(contents.size())) < 0)
        return false;
    std::ranges::copy(contents, packet->data);
    // Set before the decoder opens, so that it refuses a larger picture before making room for it.
    codec->max_pixels = kMaxImagePixels;
    // The null packet says that no more input follows, so a decoder that holds its frame back
    // gives it out.
    return avcodec_open2(codec, decoder, nullptr) == 0 && avcodec_send_packet(codec, packet) == 0 &&
           avcodec_send_packet(codec, nullptr) == 0 && avcodec_receive_frame(codec, frame) == 0;
}

std::unique_ptr<OvImage> ToPremultipliedBitmap(const AVFrame* decoded) {
    const int width = decoded->width;
    const int height = decoded->height;
    SwsContext* converter = sws_getContext(width, height, static_cast<AVPixelFormat>(decoded->format), width, height,
                                           AV_PIX_FMT_BGRA, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    AVFrame* bgra = av_frame_alloc();
    const ScopeGuard release([&] {
        av_frame_free(&bgra);
        sws_freeContext(converter);
    });
    auto bitmap = OvIMemoryBitmap32::Create(width, height);
    // The frame is still blank, and sws_scale_frame allocates its pixels.
    if (!converter || !bgra || !bitmap || sws_scale_frame(converter, bgra, decoded) < 0)
        return nullptr;

    for (int y = 0; y < height; ++y) {
        // FFmpeg may pad its rows, so they are found by linesize and not by the width.
        const uint8_t* from = bgra->data[0] + ptrdiff_t{y} * bgra->linesize[0];
        uint8_t* to = bitmap->ScanLine(y);
        for (int x = 0; x < width; ++x, from += 4, to += 4) {
            const int alpha = from[3];
            // Adding 127 rounds to the nearest: 200 at alpha 128 gives 25727 / 255, which is 100.
            // Alpha 255 leaves a colour unchanged, and alpha 0 makes it 0.
            std::transform(from, from + 3, to, [=](int color) { return (color * alpha + 127) / 255; });
            to[3] = from[3];
        }
    }
    return bitmap;
}

class OvIImageIOSource : public OvImageSource {
public:
    OvIImageIOSource(const char* path, const AVCodec* decoder) : fPath(path), fDecoder(decoder) {}

    const char* Type() const override { return "pct"; }

    std::unique_ptr<OvImage> Image(unsigned index) override {
        AVFrame* frame = av_frame_alloc();
        const ScopeGuard release([&] { av_frame_free(&frame); });
        std::string contents;
        if (index >= Count() || !frame || !ReadFileContents(fPath.c_str(), &contents) ||
            !Decode(fDecoder, contents, frame))
            return nullptr;
        return ToPremultipliedBitmap(frame);
    }

private:
    std::string fPath;
    // Belongs to FFmpeg and is not freed here.
    const AVCodec* fDecoder;
};

}  // namespace

std::unique_ptr<OvImageSource> OvIImageIOFormat::SourceFromFile(const char* path) const {
    const AVCodec* decoder = FindDecoder(path);
    return decoder ? std::make_unique<OvIImageIOSource>(path, decoder) : nullptr;
}
