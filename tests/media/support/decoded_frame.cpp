/*
 * Lets the ffmpeg program write the chosen frame over the scratch file, and loads that file with
 * QK_ImageIo only when the program ended with 0.
 */
#include "tests/media/support/decoded_frame.h"

#include "media/image/qk_image_io.h"
#include "tests/support/run_program.h"

QK_BaseImage DecodedFrame(const std::string& movie, int index, const std::string& scratch) {
    // The backslash keeps ffmpeg from reading the comma inside eq(n,3) as the end of the filter.
    const ProgramResult decoded =
        RunProgram({"ffmpeg", "-v", "error", "-y", "-i", movie, "-vf", "select=eq(n\\," + std::to_string(index) + ")",
                    "-frames:v", "1", scratch});
    QK_BaseImage frame;
    if (decoded.status != 0 || QK_ImageIo::LoadImage(scratch.c_str(), &frame) != 0)
        return {};
    return frame;
}
