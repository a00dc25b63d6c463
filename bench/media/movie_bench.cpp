/*
 * Times the movie reader going forward through a short H.264 clip against a bare loop of FFmpeg
 * calls that decodes and converts the same frames. The clip is generated by the ffmpeg program in
 * a temporary folder. Each timed run on either side opens the file again, so opening counts in
 * both.
 */
#include "bench/ratio.h"
#include "gfx/image/qk_base_image.h"
#include "media/ffmpeg/av_library.h"
#include "media/movie/movie_formats.h"
#include "media/movie/qk_movie_reader.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

// The size must match the clip generated in ReadMovieForward, since the scaler and both pixel
// buffers are made from it.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

/// Decodes every frame, with as many threads as the reader, and converts it to our pixels.
void DecodeBare(const char* path) {
    AVFormatContext* opened = nullptr;
    avformat_open_input(&opened, path, nullptr, nullptr);
    const AvPointer<AVFormatContext> format(opened);
    const AvPointer<AVCodecContext> codec(avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_H264)));
    avcodec_parameters_to_context(codec.get(), format->streams[0]->codecpar);
    // Has to be set before avcodec_open2, which starts the decoder's threads.
    codec->thread_count = 4;
    avcodec_open2(codec.get(), nullptr, nullptr);

    const AvPointer<SwsContext> scaler(sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight,
                                                      AV_PIX_FMT_ARGB, SWS_BICUBIC, nullptr, nullptr, nullptr));
    const AvPointer<AVPacket> packet(av_packet_alloc());
    const AvPointer<AVFrame> frame(av_frame_alloc());
    const AvPointer<AVFrame> pixels = AllocatePicture(AV_PIX_FMT_ARGB, kWidth, kHeight);
    for (bool more = true; more; av_packet_unref(packet.get())) {
        more = av_read_frame(format.get(), packet.get()) == 0;
        // At the end of the file a null packet puts the decoder into draining, so the inner loop
        // also receives the frames it still held back. Without that last pass the baseline would
        // convert fewer frames than the reader.
        avcodec_send_packet(codec.get(), more ? packet.get() : nullptr);
        while (avcodec_receive_frame(codec.get(), frame.get()) == 0)
            sws_scale(scaler.get(), frame->data, frame->linesize, 0, kHeight, pixels->data, pixels->linesize);
    }
}

/// The ratio should be at most 2.
void ReadMovieForward(benchmark::State& state, MovieBackEnds mode) {
    QK_InitMediaPlugins();
    const TempDir dir;
    const std::string path = dir.Path("movie.mp4");
    RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=1280x720:r=24:d=5", path});

    QK_MovieReader reader;
    reader.fMode = mode;
    // An untimed trial, so that a back end that cannot open the clip is skipped instead of being
    // timed doing nothing.
    if (!reader.Open(path.c_str()))
        return state.SkipWithError("the movie does not open");
    const QK_BaseImage image(kWidth, kHeight);
    const auto readAll = [&] {
        reader.Open(path.c_str());
        for (int frame = 0; frame < reader.GetNumFrames(); ++frame)
            reader.ReadFrame(frame, image);
    };
    ReportRatio(state, readAll, [&] { DecodeBare(path.c_str()); });
}

}  // namespace

BENCHMARK_CAPTURE(ReadMovieForward, Plugin, MovieBackEnds::PluginsOnly)->Iterations(7);
BENCHMARK_CAPTURE(ReadMovieForward, QuickTime, MovieBackEnds::QuickTimeOnly)->Iterations(7);
