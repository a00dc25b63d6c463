/*
 * Refuses a movie frame that is too large before an encoder is opened, and words the reason for
 * the user from the same limits that the check used.
 */
#include "media/movie/frame_side_check.h"

#include <cstdio>

#include "media/movie/movie_errors.h"

namespace {

// A limit of 0 never refuses, and a side equal to the limit passes: with 4096, 4096 is accepted
// and 4097 is not.
bool Exceeds(int side, int limit) {
    return limit > 0 && side > limit;
}

}  // namespace

const char* DescribeFrameSideLimits(FrameSideLimits limits, char* text, int size) {
    if (limits.width == limits.height)
        std::snprintf(text, size, "at most %d pixels a side", limits.width);
    else
        std::snprintf(text, size, "at most %d pixels wide and %d high", limits.width, limits.height);
    return text;
}

QK_String FramesTooLargeText(int width, int height, FrameSideLimits limits) {
    // Two 32-bit numbers in the longer wording come to at most 52 characters, so 80 bytes hold it
    // whole.
    char described[80];
    return QK_String::StringWithFormat("frames of %d x %d pixels are larger than this format takes: %s", width, height,
                                       DescribeFrameSideLimits(limits, described, sizeof described));
}

bool CheckFrameSides(QK_MediaBaseIO* io, int width, int height, FrameSideLimits limits, const char* domain) {
    if (!Exceeds(width, limits.width) && !Exceeds(height, limits.height))
        return true;
    // An encoder would refuse it only once it is opened, and say no more than that it could not be.
    io->SetError(new QK_Error(kErrorFramesTooLarge.code, FramesTooLargeText(width, height, limits), domain));
    return false;
}
