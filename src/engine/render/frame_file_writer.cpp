#include "engine/render/frame_file_writer.h"

#include <cstring>
#include <system_error>
#include <typeinfo>

#include "base/io/file_replacement.h"
#include "base/thread/caught_failure.h"
#include "engine/render/render_job.h"
#include "media/image/qk_image_io.h"

namespace {

/// Enough to ride out a slow flush; each is one encoded frame.
constexpr size_t kMostWaiting = 3;
/// Frames that differ mostly differ over many rows: every this many rows are compared first, so that such a frame is
/// told apart after a few.
constexpr int kRowsBetweenFirstLooks = 16;

/// Whether two images hold the same pixels, of one size and depth.
bool SamePixels(const QK_image& one, const QK_image& other) {
    if (!one.IsValid() || !other.IsValid() || one.width != other.width || one.height != other.height ||
        one.pixelBits != other.pixelBits)
        return false;
    const size_t rowBytes = size_t(one.width) * size_t(one.pixelBytes);
    const auto sameRow = [&](int y) { return std::memcmp(one.RowPtr(y), other.RowPtr(y), rowBytes) == 0; };
    for (int y = 0; y < one.height; y += kRowsBetweenFirstLooks) {
        if (!sameRow(y))
            return false;
    }
    for (int y = 0; y < one.height; ++y) {
        if (y % kRowsBetweenFirstLooks != 0 && !sameRow(y))
            return false;
    }
    return true;
}

/// Whether the pixels of `frame` can be exchanged for those of `copy`: both hold their own, of one size.
bool CanExchange(const QK_BaseImage& frame, const QK_BaseImage& copy) {
    return typeid(frame) == typeid(QK_BaseImage) && typeid(copy) == typeid(QK_BaseImage) && copy.IsValid() &&
           frame.Width() == copy.Width() && frame.Height() == copy.Height() && frame.PixelBits() == copy.PixelBits();
}

}  // namespace

bool FrameFileWriter::Write(QK_Path path, const QK_BaseImage& frame, int format, Written written) {
    return Put(std::move(path), frame, nullptr, format, false, false, std::move(written));
}

bool FrameFileWriter::Take(QK_Path path, QK_BaseImage& frame, int format, bool overBlack, Written written) {
    return Put(std::move(path), frame, &frame, format, overBlack, false, std::move(written));
}

bool FrameFileWriter::TakeLast(QK_Path path, QK_BaseImage& frame, int format, bool overBlack, Written written) {
    return Put(std::move(path), frame, &frame, format, overBlack, true, std::move(written));
}

bool FrameFileWriter::Put(QK_Path path, const QK_BaseImage& frame, QK_BaseImage* takeable, int format, bool overBlack,
                          bool last, Written written) {
    fTookPixels = false;
    std::unique_lock lock(fLock);
    fChanged.wait(lock, [this] { return fWaiting.size() < kMostWaiting || !fFailure.IsEmpty(); });
    if (!fFailure.IsEmpty())
        return false;
    File file{std::move(path), {}, false, format, overBlack, std::move(written)};
    if (!fCopyInUse) {
        // The thread touches the copy only while it is in use.
        lock.unlock();
        if (const std::shared_ptr<const std::string> same = BytesOfSameFrame(frame, format, overBlack)) {
            file.fBytes = *same;
            lock.lock();
            return Queue(std::move(file), lock);
        }
        // A last frame is encoded below, from its own pixels: no copy, and no pages of one.
        if (!last)
            fCopyBytes.reset();  // The copy gets other pixels.
        const bool exchanged = !last && takeable && CanExchange(*takeable, fCopy);
        if (exchanged)
            std::swap(*takeable, fCopy);
        fTookPixels = exchanged;
        const bool copied = !last && (exchanged || fCopy.CopyFrom(frame) == 0);
        lock.lock();
        if (copied) {
            fCopyInUse = file.fFromCopy = true;
            return Queue(std::move(file), lock);
        }
    }
    lock.unlock();
    // Frames over black are only ever taken.
    const QK_String failure = overBlack ? EncodeFrameFileOverBlack(format, *takeable, file.fPath, &file.fBytes)
                                        : EncodeFrameFile(format, frame, file.fPath, &file.fBytes);
    lock.lock();
    if (!failure.IsEmpty() && fFailure.IsEmpty())
        fFailure = failure;
    if (!fFailure.IsEmpty())
        return false;
    // No file waits without a thread, so this one is in its turn.
    if (last && !fThread.joinable()) {
        WriteNext(std::move(file), lock);
        return fFailure.IsEmpty();
    }
    return Queue(std::move(file), lock);
}

std::shared_ptr<const std::string> FrameFileWriter::BytesOfSameFrame(const QK_BaseImage& frame, int format,
                                                                     bool overBlack) const {
    if (!fCopyBytes || fCopyFormat != format || fCopyOverBlack != overBlack)
        return nullptr;
    return SamePixels(*frame.Image(), *fCopy.Image()) ? fCopyBytes : nullptr;
}

bool FrameFileWriter::Queue(File file, std::unique_lock<std::mutex>& lock) {
    if (!fThread.joinable()) {
        try {
            fThread = std::jthread([this](std::stop_token stop) { WriteFiles(stop); });
        } catch (const std::system_error&) {
            // No thread can be had, when the system's threads or memory have run out: the file is written here, in
            // its turn, since no file is left waiting without a thread, and nothing waits for a thread that never came.
            WriteNext(std::move(file), lock);
            return fFailure.IsEmpty();
        }
    }
    fWaiting.push_back(std::move(file));
    fChanged.notify_all();
    return true;
}

void FrameFileWriter::WriteFiles(std::stop_token stop) {
    // Each file is flushed before it takes its name; the folder that names them, once, when the last is in place. The
    // files of a sequence before that these replace are written again as the next frames' files.
    const ScopedFolderFlushesAtEnd folderFlush(ScopedFolderFlushesAtEnd::kReplacedFilesWrittenAgain);
    std::unique_lock lock(fLock);
    while (true) {
        fChanged.wait(lock, [&] { return !fWaiting.empty() || stop.stop_requested(); });
        if (fWaiting.empty())
            return;
        File file = std::move(fWaiting.front());
        fWaiting.pop_front();
        WriteNext(std::move(file), lock);
    }
}

void FrameFileWriter::WriteNext(File file, std::unique_lock<std::mutex>& lock) {
    fBusy = true;
    lock.unlock();
    bool written = false;
    // Memory may run out as a frame is encoded, on the thread, which would end the program.
    const QK_String thrown = ExceptionFailureText(CaughtFailure([&] {
        written = WriteFile(file);
        if (written && file.fWritten)
            file.fWritten();
    }));
    lock.lock();
    fBusy = false;
    if ((!written || !thrown.IsEmpty()) && fFailure.IsEmpty()) {
        fFailure = thrown.IsEmpty() ? FileFailureText(file.fPath, file.fErrorNumber) : thrown;
        fWaiting.clear();
        fCopyInUse = false;
    }
    fChanged.notify_all();
}

/// Without the lock, on the thread, or on the caller's when no thread could be started.
bool FrameFileWriter::WriteFile(File& file) {
    if (file.fFromCopy) {
        const QK_String failure = file.fOverBlack
                                      ? EncodeFrameFileOverBlack(file.fFormat, fCopy, file.fPath, &file.fBytes)
                                      : EncodeFrameFile(file.fFormat, fCopy, file.fPath, &file.fBytes);
        const bool encoded = failure.IsEmpty();
        // Kept for a frame with the same pixels, where the encoder left them as they were; the file is written from
        // them, so that they are not copied.
        std::shared_ptr<const std::string> copyBytes;
        if (encoded && (!file.fOverBlack || QK_ImageIo::KeepsPixelsOverBlack(file.fFormat)))
            copyBytes = std::make_shared<const std::string>(std::move(file.fBytes));
        {
            const std::scoped_lock lock(fLock);
            fCopyBytes = copyBytes;
            fCopyFormat = file.fFormat;
            fCopyOverBlack = file.fOverBlack;
            fCopyInUse = false;
        }
        fChanged.notify_all();
        if (!encoded)
            return false;
        if (copyBytes)
            return ReplaceFileContents(file.fPath, *copyBytes, &file.fErrorNumber);
    }
    return ReplaceFileContents(file.fPath, file.fBytes, &file.fErrorNumber);
}

void FrameFileWriter::Finish() {
    std::unique_lock lock(fLock);
    fChanged.wait(lock, [this] { return fWaiting.empty() && !fBusy; });
    if (!fThread.joinable())
        return;
    // Under the lock, so that the thread cannot miss it between testing and waiting.
    fThread.request_stop();
    fChanged.notify_all();
    lock.unlock();
    fThread.join();
}

QK_String FrameFileWriter::Failure() {
    const std::scoped_lock lock(fLock);
    return fFailure;
}
