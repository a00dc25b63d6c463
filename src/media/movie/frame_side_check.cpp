#include "media/movie/frame_side_check.h"

#include <algorithm>

#include "media/movie/movie_errors.h"

bool CheckLongestSide(QK_MediaBaseIO* io, int width, int height, int longestSide, const char* domain) {
    if (longestSide <= 0 || std::max(width, height) <= longestSide)
        return true;
    // An encoder would refuse it only once it is opened, and say no more than that it could not be.
    io->SetError(new QK_Error(kErrorFramesTooLarge.code,
                              QK_String::StringWithFormat("frames of %d x %d pixels are larger than this format "
                                                          "takes: at most %d pixels a side",
                                                          width, height, longestSide),
                              domain));
    return false;
}
