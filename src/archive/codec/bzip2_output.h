#pragma once

#include <memory>

#include "archive/nio/filter.h"

namespace bzip2 {

// Compresses what is written to it into one bzip2 stream, in the caller's thread, through a 64 KiB buffer.
class output : public nio::filter_output {
public:
    // Level -1 is 5, 0 or below -1 is 1, above 9 is 9: the block size in 100000 bytes.
    output(nio::output& sink, int level);
    ~output() override;

    int level() const { return fLevel; }

    void begin() override;
    void write(const char* bytes, size_t n) override;
    // Passes the compressed bytes held so far on, ending the current block.
    void flush() override;
    // Once only: writes the rest of the stream.
    void end() override;

private:
    struct stream;

    void _drain();
    void _deliver();

    int fLevel;
    bool fStarted = false;
    bool fFinished = false;
    std::unique_ptr<stream> fStream;
    std::unique_ptr<char[]> fBuffer;
};

}  // namespace bzip2
