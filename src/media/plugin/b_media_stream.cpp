#include "media/plugin/b_media_stream.h"

#include <cstdio>

BMediaStream::BMediaStream(BMediaFile* file, unsigned long index, double duration)
    : fFile(file), fIndex(index), fDuration(duration) {
    std::fprintf(stderr, "Created media stream at 0x%8.8lx\n", reinterpret_cast<unsigned long>(this));
}

BMediaStream::~BMediaStream() {
    std::fprintf(stderr, "Deleted media stream at 0x%8.8lx\n", reinterpret_cast<unsigned long>(this));
}
