#pragma once

#include <memory>

#include "base/io/qk_path.h"
#include "media/movie/qk_movie_io.h"

class MovieWriterBackEnd;
class QK_BaseImage;
struct QK_image;
class Yuv420Image;

enum class MovieIOFormat { None = 0, QuickTime = 1 };

/// Makes a movie file of 32-bit frames and a sound file. The order of calls: the settings and `SetSoundtrack`, `Open`
/// on the main thread, `AddFrame` for each frame on any one thread, `AddSoundtrack`, `Close`.
/// A file already at the path is replaced only by a movie that has all its frames.
class QK_MovieWriter : public QK_MovieIO {
public:
    QK_MovieWriter();
    /// Closes, but can tell nobody of a failure: call `Close`.
    ~QK_MovieWriter() override;

    void SetSoundtrack(const char* path) { fSoundtrack = path; }

    /// `format` is "Preset|" or "Preset!" and a preset's name, or else names "QuickTime Movie" or "mov", as in
    /// "Movie|QuickTime Movie". `frameImage` gives the size of the frames. The last two arguments are not used.
    bool Open(const char* path, float fps, int frameCount, const QK_BaseImage* frameImage, const char* format,
              void* window = nullptr, bool flag = false);
    /// The only format id is 0, for "QuickTime Movie".
    bool Open(const char* path, float fps, int frameCount, const QK_BaseImage* frameImage, int formatID,
              void* window = nullptr, bool flag = false);

    /// Appends a frame of the size given to `Open`.
    bool AddFrame(const QK_image* frame);
    /// Whether the movie stores its frames as a `Yuv420Image` holds them, so that they may come converted already,
    /// by the thread that drew them (`ConvertToYuv420`). False before `Open`.
    bool TakesYuv420Frames() const;
    /// Takes the frame's planes with no copy, and leaves it planes of the same size in their place, whose pixels are
    /// an earlier frame's or none: the next frame is converted into them.
    bool AddFrame(Yuv420Image& frame);
    /// After the last frame. True also when there is no soundtrack, or it was written along with the frames.
    bool AddSoundtrack();
    /// Finishes the file and puts it in place. False when the movie was not written; true when none was open.
    bool Close();
    /// Closes without putting the file in place, after a job that failed: a file already at the path stays as it was.
    void Abandon();

    /// True for "QuickTime Movie" at depth 32, whose frames must be given premultiplied. All others are stored opaque.
    bool WillConvertToPremultipliedAlpha() const;

    /// After a `Close` that failed, still the reason for that.
    QK_Error* GetError() const override;

    /// Around writing from a worker thread. No back end here is tied to a thread.
    void AttachMovieToThread() {}
    void DetachMovieFromThread() {}

    int FormatID() const { return 0; }
    /// Lets the user choose the settings of "QuickTime Movie"; true when they were confirmed.
    bool ChooseCompression(MovieIOFormat format, int = 0, int = 0, void* = nullptr);

    // The settings of "QuickTime Movie"; see quicktime_settings.h.
    QK_String fCodec;       ///< A four-character code as a decimal number. When empty, the preferences set all three.
    int fCodecQuality = 3;  ///< 0 minimum to 3 high; anything else is the maximum.
    int fDepth = 32;        ///< 24, or 32 to keep alpha.

    /// Before `Open`: the threads that the encoder may keep busy, which are the cores of the job that its render
    /// workers leave (see `EncoderThreadsFor`). The encoder's memory does not grow with them.
    int fEncoderThreads = 1;

private:
    bool Start(std::unique_ptr<MovieWriterBackEnd> backEnd, const char* path, float fps, int frameCount,
               const QK_BaseImage* frameImage);

    QK_Path fSoundtrack;
    std::unique_ptr<MovieWriterBackEnd> fBackEnd;
    std::unique_ptr<QK_Error> fCloseError;
};

/// While it lives, the libraries that writing a movie takes are loaded on a thread of its own, so that what comes
/// before `Open`, mixing the soundtrack for one, goes on meanwhile; `Open` waits for them where they are not loaded
/// yet, as does the destructor. Whether they could be loaded is for `Open` to say.
class QK_MovieLibrariesLoading {
public:
    QK_MovieLibrariesLoading();
    ~QK_MovieLibrariesLoading();
    QK_MovieLibrariesLoading(const QK_MovieLibrariesLoading&) = delete;
    QK_MovieLibrariesLoading& operator=(const QK_MovieLibrariesLoading&) = delete;

private:
    struct Thread;
    std::unique_ptr<Thread> fThread;
};
