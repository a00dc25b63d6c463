#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "base/io/qk_path.h"
#include "gfx/image/qk_base_image.h"

/// Puts a render worker's frames into their files on a thread of its own, so that the worker renders on while the
/// frame before is encoded and the disk takes its file, flushed and renamed into place. Files are written in the order
/// given.
class FrameFileWriter {
public:
    /// Called on the writer's thread once a file is in place; on the caller's when no thread could be started, or
    /// none was for a last frame.
    using Written = std::function<void()>;

    FrameFileWriter() = default;
    FrameFileWriter(const FrameFileWriter&) = delete;
    FrameFileWriter& operator=(const FrameFileWriter&) = delete;
    /// Writes what it was given.
    ~FrameFileWriter() { Finish(); }

    /// Encodes the frame in the image format (a `QK_ImageIo` code) on the writer's thread, from a copy, or here while
    /// that thread is still encoding the frame before. Waits while a few files are still to be written, so that memory
    /// stays bounded. False after a failure, when nothing more is written.
    bool Write(QK_Path path, const QK_BaseImage& frame, int format, Written written = {});
    /// As `Write`, but for a caller that draws its next frame over the pixels: the thread may take them instead of a
    /// copy, leaving in their place those of a frame that it wrote before, of the same size. With `overBlack` the
    /// frame's colours are still composited over black, as its layers left them, and the file gets them straight:
    /// the encoder makes them so as it goes, mostly on the thread, so that the caller makes no pass of its own over
    /// the frame. The frame's pixels, taken or not, are left for drawing over.
    ///
    /// With either, a frame whose pixels are those that the thread encoded last from its copy (a still passage of a
    /// story) gets that file's bytes again, without a copy or an encoding, where the encoder left those pixels as
    /// they were; telling costs the caller a compare of the two frames, most of which differ within a few rows.
    bool Take(QK_Path path, QK_BaseImage& frame, int format, bool overBlack, Written written = {});
    /// As `Take`, for the last frame given, over whose pixels nothing is drawn after: they are encoded where they
    /// lie, on the caller's thread, which would only wait for the thread, and not copied. Where no thread has been
    /// started, the file is written here too, so that a job of one picture starts none.
    bool TakeLast(QK_Path path, QK_BaseImage& frame, int format, bool overBlack, Written written = {});
    /// Whether the frame given last, by `Take`, was left the pixels of a frame that the thread wrote before: pixels
    /// that another processor read last.
    bool TookPixels() const { return fTookPixels; }
    /// Returns when every file given is written, or has failed.
    void Finish();
    /// Why a file could not be written; empty when none has failed. Final after `Finish`.
    QK_String Failure();

private:
    struct File {
        QK_Path fPath;
        std::string fBytes;
        bool fFromCopy = false;  ///< The bytes are still to be encoded from the copy, in this format.
        int fFormat = 0;
        bool fOverBlack = false;
        Written fWritten;
        int fErrorNumber = 0;  ///< Of the write that failed.
    };

    bool Put(QK_Path path, const QK_BaseImage& frame, QK_BaseImage* takeable, int format, bool overBlack, bool last,
             Written written);
    /// The bytes of the copy's file when `frame` has the copy's pixels and would be encoded alike; else null.
    /// The caller's, while the copy is not in use.
    std::shared_ptr<const std::string> BytesOfSameFrame(const QK_BaseImage& frame, int format, bool overBlack) const;
    bool Queue(File file, std::unique_lock<std::mutex>& lock);
    void WriteFiles(std::stop_token stop);
    /// Writes the file, which is no longer waiting, without the lock, and notes a failure.
    void WriteNext(File file, std::unique_lock<std::mutex>& lock);
    bool WriteFile(File& file);

    std::mutex fLock;  ///< Guards what follows, but the thread.
    std::condition_variable fChanged;
    std::deque<File> fWaiting;
    QK_BaseImage fCopy;  ///< Of the one frame that the thread encodes; the thread's while `fCopyInUse`.
    bool fCopyInUse = false;
    /// The file that the copy's pixels encode to, in `fCopyFormat` and with `fCopyOverBlack`; null when they are not
    /// known to (a fresh copy, or pixels that the encoder changed). Set by the thread, with `fCopyInUse`.
    std::shared_ptr<const std::string> fCopyBytes;
    int fCopyFormat = 0;
    bool fCopyOverBlack = false;
    bool fBusy = false;
    bool fTookPixels = false;  ///< The caller's alone.
    QK_String fFailure;
    std::jthread fThread;  ///< Started with the first file.
};
