#pragma once

#include <string>

/// A JPEG segment: its marker, then its length, which counts itself, and the payload.
std::string JpegSegment(char marker, const std::string& payload);

/// The TIFF data of an Exif block whose only tag is the orientation, in the byte order given ("II" or "MM").
std::string OrientationTiff(int orientation, const std::string& order);

/// The JPEG file with an Exif block of the TIFF data after its first segment; `xmpFirst` puts a block of another kind
/// under the same marker before it.
std::string WithExif(const std::string& jpeg, const std::string& tiff, bool xmpFirst = false);
