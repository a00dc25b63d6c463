#include "engine/render/frame_file_writer.h"

#include <system_error>
#include <typeinfo>

#include "base/io/file_replacement.h"
#include "engine/render/render_job.h"

namespace {

/// Enough to ride out a slow flush; each is one encoded frame.
constexpr size_t kMostWaiting = 3;

/// Whether the pixels of `frame` can be exchanged for those of `copy`: both hold their own, of one size.
bool CanExchange(const QK_BaseImage& frame, const QK_BaseImage& copy) {
    return typeid(frame) == typeid(QK_BaseImage) && typeid(copy) == typeid(QK_BaseImage) && copy.IsValid() &&
           frame.Width() == copy.Width() && frame.Height() == copy.Height() && frame.PixelBits() == copy.PixelBits();
}

}  // namespace

bool FrameFileWriter::Write(QK_Path path, const QK_BaseImage& frame, int format, Written written) {
    return Put(std::move(path), frame, nullptr, format, false, std::move(written));
}

bool FrameFileWriter::Take(QK_Path path, QK_BaseImage& frame, int format, bool overBlack, Written written) {
    return Put(std::move(path), frame, &frame, format, overBlack, std::move(written));
}

bool FrameFileWriter::Put(QK_Path path, const QK_BaseImage& frame, QK_BaseImage* takeable, int format, bool overBlack,
                          Written written) {
    fTookPixels = false;
    std::unique_lock lock(fLock);
    fChanged.wait(lock, [this] { return fWaiting.size() < kMostWaiting || !fFailure.IsEmpty(); });
    if (!fFailure.IsEmpty())
        return false;
    File file{std::move(path), {}, false, format, overBlack, std::move(written)};
    if (!fCopyInUse) {
        // The thread touches the copy only while it is in use.
        lock.unlock();
        const bool exchanged = takeable && CanExchange(*takeable, fCopy);
        if (exchanged)
            std::swap(*takeable, fCopy);
        fTookPixels = exchanged;
        const bool copied = exchanged || fCopy.CopyFrom(frame) == 0;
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
    return fFailure.IsEmpty() && Queue(std::move(file), lock);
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
    // Each file is flushed before it takes its name; the folder that names them, once, when the last is in place.
    const ScopedFolderFlushesAtEnd folderFlush;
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
    const bool written = WriteFile(file);
    if (written && file.fWritten)
        file.fWritten();
    lock.lock();
    fBusy = false;
    if (!written && fFailure.IsEmpty()) {
        fFailure = WriteFailureText(file.fPath);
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
        {
            const std::scoped_lock lock(fLock);
            fCopyInUse = false;
        }
        fChanged.notify_all();
        if (!encoded)
            return false;
    }
    return ReplaceFileContents(file.fPath, file.fBytes);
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
