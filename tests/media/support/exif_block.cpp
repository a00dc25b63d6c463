/*
 * Puts JPEG and TIFF bytes together by hand: OrientationTiff makes the data, and WithExif wraps it
 * with JpegSegment and splices it into a finished file.
 */
#include "tests/media/support/exif_block.h"

#include <cstdint>

namespace {

constexpr char kAppOneMarker = '\xE1';

}  // namespace

std::string JpegSegment(char marker, const std::string& payload) {
    // The marker's two bytes are not counted: a payload of 300 gives 302, stored high byte first
    // as 01 2E.
    const size_t length = payload.size() + 2;
    return std::string{'\xFF', marker, char(length >> 8), char(length & 0xFF)} + payload;
}

std::string OrientationTiff(int orientation, const std::string& order) {
    // number(8, 4) gives 00 00 00 08 for "MM" and 08 00 00 00 for every other order.
    const auto number = [&](uint32_t value, int bytes) {
        std::string text;
        for (int i = 0; i < bytes; ++i)
            text += char(value >> (8 * (order == "MM" ? bytes - 1 - i : i)) & 0xFF);
        return text;
    };
    // The header, then a directory of one entry (tag, type 3, count 1, value) and no next directory.
    return order + number(42, 2) + number(8, 4) + number(1, 2) + number(0x0112, 2) + number(3, 2) + number(1, 4) +
           number(uint32_t(orientation), 2) + number(0, 2) + number(0, 4);
}

std::string WithExif(const std::string& jpeg, const std::string& tiff, bool xmpFirst) {
    // The explicit length keeps the two zero bytes, at which a plain C string would end.
    const std::string exif = JpegSegment(kAppOneMarker, std::string("Exif\0\0", 6) + tiff);
    const std::string xmp =
        xmpFirst ? JpegSegment(kAppOneMarker, std::string("http://ns.adobe.com/xap/1.0/\0", 29) + "<x/>") : "";
    // The 4 covers the file's start marker and the first segment's own marker. With a length of 16
    // the cut falls at 20, just behind that segment. Without the casts a byte above 127 could
    // count as negative.
    const size_t firstSegmentEnd = 4 + (uint8_t(jpeg[4]) << 8 | uint8_t(jpeg[5]));
    return jpeg.substr(0, firstSegmentEnd) + xmp + exif + jpeg.substr(firstSegmentEnd);
}
