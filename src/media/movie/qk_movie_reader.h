#pragma once

#include <memory>

#include "media/movie/qk_movie_io.h"

class MovieReaderBackEnd;
struct QK_image;

/// Delivers the frames of a movie file, in any order; forward is fastest. Any one thread at a time may use it.
class QK_MovieReader : public QK_MovieIO {
public:
    QK_MovieReader();
    ~QK_MovieReader() override;

    /// Closes the open movie first. Only a path with the extension of a movie is tried, so a picture is never one.
    bool Open(const char* path);
    void Close();
    bool IsValid() const { return fBackEnd != nullptr; }

    // A closed reader describes one frame of 8 by 8 pixels, at 30 frames per second.
    int GetWidth() const;
    int GetHeight() const;
    /// A whole number when a plug-in reads the movie. -1, with a size of 0, for a movie that has only sound.
    float GetFps() const;
    /// The rate at which the frames are stamped, where `GetFps` may round it: 29.97 for a movie it reads at 30.
    double GetExactFps() const;
    int GetNumFrames() const;
    /// The frame delivered last, plus one unless a plug-in reads the movie.
    int GetCurFrame() const;

    /// Decodes a frame, counted modulo the number of frames, into the top-left corner of a 32-bit image.
    /// When that fails the image is left alone.
    bool ReadFrame(int frame, const QK_image* image);

    QK_Error* GetError() const override;

private:
    std::unique_ptr<MovieReaderBackEnd> fBackEnd;
};
