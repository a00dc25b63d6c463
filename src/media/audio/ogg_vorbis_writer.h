#pragma once

#include <cstdio>
#include <memory>
#include <span>

/// Encodes interleaved float samples into an Ogg Vorbis stream in an open file, laid out so that every player reads
/// it whole, and the same samples give the same bytes.
class OggVorbisWriter {
public:
    OggVorbisWriter();
    ~OggVorbisWriter();
    OggVorbisWriter(const OggVorbisWriter&) = delete;
    OggVorbisWriter& operator=(const OggVorbisWriter&) = delete;

    /// Writes the stream's headers into `file`, which stays the caller's; false when the encoder cannot be loaded, it
    /// takes no such channels or rate, or the file cannot be written.
    bool Open(FILE* file, int channels, int sampleRate);
    /// Encodes whole frames; false when a page could not be written.
    bool Write(std::span<const float> samples);
    /// Ends the stream and writes its last pages; false when they could not be written.
    bool Finish();

private:
    struct Encoder;
    std::unique_ptr<Encoder> fEncoder;
};
