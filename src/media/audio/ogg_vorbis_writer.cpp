#include "media/audio/ogg_vorbis_writer.h"

#include "media/audio/vorbis_library.h"

namespace {

/// As libsndfile's encoder took by default, which wrote these files before: they are as large and sound the same.
constexpr float kQuality = 0.4f;
/// The stream's number. A file holds this one stream, and a random number made each export differ from the last.
constexpr int kStreamSerialNumber = 0x50564F47;

}  // namespace

struct OggVorbisWriter::Encoder {
    /// Made only once the library has been opened.
    const VorbisFunctions& lib = VorbisLibrary();
    FILE* file = nullptr;
    int channels = 0;
    int64_t packets = 0;  ///< Of sound, past the headers.
    bool written = true;
    bool finished = false;
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state state{};
    vorbis_block block{};
    ogg_stream_state stream{};
    ogg_page page{};

    Encoder() {
        lib.vorbis_info_init(&info);
        lib.vorbis_comment_init(&comment);
    }
    ~Encoder() {
        if (channels > 0) {
            lib.ogg_stream_clear(&stream);
            lib.vorbis_block_clear(&block);
            lib.vorbis_dsp_clear(&state);
        }
        lib.vorbis_comment_clear(&comment);
        lib.vorbis_info_clear(&info);
    }

    void WritePage() {
        written = written && fwrite(page.header, 1, size_t(page.header_len), file) == size_t(page.header_len) &&
                  fwrite(page.body, 1, size_t(page.body_len), file) == size_t(page.body_len);
    }
    /// Writes every page that is full, or with `flush`, every packet given so far.
    void WritePages(bool flush) {
        while (flush ? lib.ogg_stream_flush(&stream, &page) != 0 : lib.ogg_stream_pageout(&stream, &page) != 0)
            WritePage();
    }

    /// Takes every packet that the samples given so far make.
    void TakePackets() {
        while (lib.vorbis_analysis_blockout(&state, &block) == 1) {
            lib.vorbis_analysis(&block, nullptr);
            lib.vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (lib.vorbis_bitrate_flushpacket(&state, &packet) != 0) {
                lib.ogg_stream_packetin(&stream, &packet);
                const bool first = ++packets == 1;
                // The first packet of sound goes on a page of its own. A stream whose sound began and ended on one
                // page, as a short one or one that ends in silence does, was decoded a short block short by FFmpeg
                // and so by browsers, which work out where it starts from that page's packets unless it is the last.
                WritePages(first || packet.e_o_s != 0);
            }
        }
    }
};

OggVorbisWriter::OggVorbisWriter() = default;
OggVorbisWriter::~OggVorbisWriter() = default;

bool OggVorbisWriter::Open(FILE* file, int channels, int sampleRate) {
    if (!file || channels < 1 || !LoadVorbisLibrary())
        return false;
    auto encoder = std::make_unique<Encoder>();
    const VorbisFunctions& lib = encoder->lib;
    encoder->file = file;
    if (lib.vorbis_encode_init_vbr(&encoder->info, channels, sampleRate, kQuality) != 0)
        return false;
    encoder->channels = channels;
    lib.vorbis_analysis_init(&encoder->state, &encoder->info);
    lib.vorbis_block_init(&encoder->state, &encoder->block);
    lib.ogg_stream_init(&encoder->stream, kStreamSerialNumber);
    ogg_packet identification;
    ogg_packet comment;
    ogg_packet codebooks;
    lib.vorbis_analysis_headerout(&encoder->state, &encoder->comment, &identification, &comment, &codebooks);
    // The first header has a page of its own, and the others end theirs, as a decoder expects.
    lib.ogg_stream_packetin(&encoder->stream, &identification);
    encoder->WritePages(true);
    lib.ogg_stream_packetin(&encoder->stream, &comment);
    lib.ogg_stream_packetin(&encoder->stream, &codebooks);
    encoder->WritePages(true);
    if (!encoder->written)
        return false;
    fEncoder = std::move(encoder);
    return true;
}

bool OggVorbisWriter::Write(std::span<const float> samples) {
    Encoder& encoder = *fEncoder;
    const int frames = int(samples.size() / size_t(encoder.channels));
    if (frames > 0 && !encoder.finished) {
        float** buffers = encoder.lib.vorbis_analysis_buffer(&encoder.state, frames);
        for (int frame = 0; frame < frames; ++frame) {
            for (int channel = 0; channel < encoder.channels; ++channel)
                buffers[channel][frame] = samples[size_t(frame) * size_t(encoder.channels) + size_t(channel)];
        }
        encoder.lib.vorbis_analysis_wrote(&encoder.state, frames);
        encoder.TakePackets();
    }
    return encoder.written;
}

bool OggVorbisWriter::Finish() {
    Encoder& encoder = *fEncoder;
    if (!encoder.finished) {
        encoder.finished = true;
        encoder.lib.vorbis_analysis_wrote(&encoder.state, 0);
        encoder.TakePackets();
    }
    return encoder.written && fflush(encoder.file) == 0;
}
