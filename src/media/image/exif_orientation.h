#pragma once

class QK_BaseImage;

/// How a camera or a scanner says its picture is to be shown: the orientation tag of a JPEG file's Exif block or of a
/// TIFF file's first picture, 1 to 8 (1: as stored, 2: mirrored, 3: half a turn, 4: upside down, 5: mirrored across the
/// diagonal, 6: a quarter turn clockwise, 7: mirrored across the other diagonal, 8: a quarter turn anticlockwise). 1
/// for a file that has none, is neither JPEG nor TIFF or cannot be read.
int ReadExifOrientation(const char* path);

/// Whether standing a picture of the orientation upright swaps its width and height.
constexpr bool TurnsOnItsSide(int orientation) {
    constexpr int kFirstAcross = 5;
    return orientation >= kFirstAcross;
}

/// Turns and mirrors a 32-bit picture decoded from `path` so that it stands as its file's orientation says, as
/// picture viewers and browsers show it, with what the image library has already turned of it. `kResultOk`, or
/// `kResultNoMemory` when there is no room for the turned copy.
int TurnUpright(const char* path, QK_BaseImage* image);
