// A movie, through the reader that a document's movie layer opens it with in the program's own process: its size,
// rate and length, then frames at the start, past the end and from the back, into pictures of 32, 16 and 8 bits that
// are smaller and larger than the movie's frames.

#include "fuzz/support/fuzz_input.h"
#include "gfx/image/qk_base_image.h"
#include "media/movie/qk_movie_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = InputFile("input.mov", data, size);
    QK_MovieReader reader;
    reader.fMode = MovieBackEnds::QuickTimeOnly;
    if (!reader.Open(path.c_str()))
        return 0;
    const int frames = reader.GetNumFrames();
    FUZZ_CHECK(frames >= 1);
    FUZZ_CHECK(reader.GetWidth() >= 0 && reader.GetHeight() >= 0);
    // One of sound alone has frames of no size and no rate.
    FUZZ_CHECK(reader.GetWidth() == 0 || reader.GetFps() > 0);
    const QK_BaseImage pictures[] = {QK_BaseImage(24, 16), QK_BaseImage(300, 200), QK_BaseImage(24, 16, 16),
                                     QK_BaseImage(24, 16, 8)};
    int next = 0;
    for (const int frame : {0, 1, frames, frames - 1, -1}) {
        const QK_BaseImage& picture = pictures[next++ % std::size(pictures)];
        reader.ReadFrame(frame, picture);
    }
    return 0;
}
