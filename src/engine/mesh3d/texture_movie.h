#pragma once

#include <memory>

struct QK_image;

/// An open movie that a material shows as its texture or its opacity map.
class TextureMovie {
public:
    /// Null when the file is no readable movie.
    using Opener = std::unique_ptr<TextureMovie> (*)(const char* path, bool hardwareAccelerated);

    /// How materials open movies. While it is null, they show none.
    static inline Opener gOpener = nullptr;

    virtual ~TextureMovie() = default;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual int GetNumFrames() = 0;
    /// Into a 32-bit image of the movie's size.
    virtual void ReadFrame(int frame, const QK_image* image) = 0;
};
