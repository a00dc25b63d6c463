#pragma once

#include <cstdio>
#include <memory>
#include <span>

#include "gfx/image/qk_image.h"

/// A file whose header has been read. Destroying it cancels the read.
class ImgRead {
public:
    virtual ~ImgRead() = default;

    /// Opens the file and sets the size; false for a file that this reader does not serve.
    /// The reader may deliver a smaller picture than the file's, but not smaller than a positive `maxSide`.
    virtual bool Start(const char* path, int maxSide) = 0;

    /// Decodes into a 32-bit image of that size.
    virtual bool Finish(const QK_image& image) = 0;

    int Width() const { return fWidth; }
    int Height() const { return fHeight; }

protected:
    int fWidth = 0;
    int fHeight = 0;
};

struct ImgReadType {
    const char* mimeType;
    const char* extension;
    /// Makes a reader; makes none, giving null, when the library that reads the format cannot be loaded.
    std::unique_ptr<ImgRead> (*create)();
};

struct ImgWriteFormat {
    /// Encodes a 32-bit image. The caller checks the stream for errors.
    using Write = bool (*)(std::FILE* file, const QK_image& image, int quality);

    const char* name;
    const char* extension;
    Write write;
    /// The same for an image whose colours are composited over black, which it makes straight as it goes and leaves
    /// as they were; null for a format that takes them straight alone.
    Write writeOverBlack;
};

/// A group of file formats that QK_ImageIo reads and writes.
struct ImgPlugin {
    std::span<const ImgReadType> readTypes;
    std::span<const ImgWriteFormat> writeFormats;
};

/// The JPEG plug-in, which also has BMP, GIF and Targa, and the PNG plug-in.
std::span<const ImgPlugin> BuiltInImgPlugins();
