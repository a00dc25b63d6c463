#pragma once

#include <string>

class QK_BaseImage;
class QK_String;

/// The one way in and out for image files. Reading tries the built-in plug-ins, then the image library.
///
/// Between InitImageLoader and ExitImageLoader any number of threads may load and save at once.
class QK_ImageIo {
public:
    /// Numbers of the write formats, set by InitImageLoader. SaveImage does not serve Format_PSD: see QK_PsdWriter.
    static int Format_JPEG;
    static int Format_BMP;
    static int Format_TGA;
    static int Format_PNG;
    static int Format_PSD;
    /// The longest side of a Targa file, whose header holds each side in 16 bits.
    static constexpr int kTgaLongestSide = 65535;
    /// The longest side that the JPEG encoder takes.
    static constexpr int kJpegLongestSide = 65500;
    /// The longest side of a picture that write format `format` takes; 0 where it holds any this program draws.
    static int LongestSide(int format);

    /// The patterns of the "Image Files" filter in file dialogs: "*.jpg;*.bmp;...".
    static QK_String ReadFormatList;

    static void InitImageLoader();
    static void ExitImageLoader();

    /// Reads a file as 32-bit pixels; "name.psd*3*" means layer 3 of a layered file. A `maxSide` of 1 or more reduces
    /// the picture to fit; `defringe` gives transparent pixels the colour of their visible neighbours.
    /// Returns 0, -1 (no memory to reduce), -5 (bad layer, or no memory to load) or -8 (unreadable).
    static int LoadImage(const char* path, QK_BaseImage* image, int maxSide = 0, bool defringe = false);

    /// Whether a built-in plug-in reads the file's header, and the size it names can be held; the pixels are not
    /// decoded, and may still be damaged. False for a file that no plug-in serves, or a layer of a layered file, of
    /// which only LoadImage can tell.
    static bool HasReadableHeader(const char* path);

    /// Reads through the image library alone. Returns 0, -5 (no memory) or -8 (unreadable).
    static int LoadImageWithZelkoSDK(const char* path, QK_BaseImage* image);

    /// Reads through the plug-ins alone and reduces without interpolation.
    /// Returns 0, -1 (no memory), -5 (bad data), -6 (not opened) or -8 (no plug-in for the type).
    static int LoadThumbnail(const char* path, QK_BaseImage* image, int maxSide);

    /// Writes a 32-bit image; a failure leaves an earlier file at `path` as it was. `quality` (0 to 100) is for JPEG.
    /// Returns 0, -7 (not written) or -8 (no such format). On failure `errorNumber`, when given, is set to the errno of
    /// the step that failed, or 0 where none did, as for a picture larger than the format takes.
    static int SaveImage(const char* path, const QK_BaseImage* image, int format, int quality,
                         int* errorNumber = nullptr);
    /// The bytes of the file that SaveImage would write, for writing later. Returns as SaveImage.
    static int EncodeImage(const QK_BaseImage* image, int format, int quality, std::string* bytes);
    /// As EncodeImage, for an image whose colours are composited over black, as layers leave them: the file gets them
    /// straight, as QK_ImageOps::PrepForBlackAlpha makes them. A PNG makes a copy of each row straight as it encodes
    /// it and leaves the image as it was (`KeepsPixelsOverBlack`); other formats make the image straight in place
    /// first, and a failure may leave only some rows straight.
    static int EncodeImageOverBlack(QK_BaseImage* image, int format, int quality, std::string* bytes);
    /// Whether EncodeImageOverBlack leaves the image's pixels as they were, in this format.
    static bool KeepsPixelsOverBlack(int format);

    static int CountWriteFormats();
    /// Empty for a number that names no format.
    static const char* GetWriteFormatName(int index);
    static const char* GetWriteFormatExtension(int index);

    /// Whether a plug-in serves the path's extension.
    static bool CanReadImage(const char* path);
    static bool CanWriteImage(const char* path);

    /// Filters in the form "description|patterns|...||". `out` has room for kFilterCapacity bytes.
    static void GetReadFilter(char* out);
    static void GetWriteFilter(char* out);
    static constexpr int kFilterCapacity = 128;
};
