#include "engine/render/frame_file_writer.h"

#include "base/io/file_replacement.h"
#include "engine/render/render_job.h"

namespace {

/// Enough to ride out a slow flush; each is one encoded frame.
constexpr size_t kMostWaiting = 3;

}  // namespace

bool FrameFileWriter::Write(QK_Path path, std::string bytes, Written written) {
    std::unique_lock lock(fLock);
    fChanged.wait(lock, [this] { return fWaiting.size() < kMostWaiting || !fFailure.IsEmpty(); });
    if (!fFailure.IsEmpty())
        return false;
    fWaiting.push_back({std::move(path), std::move(bytes), std::move(written)});
    if (!fThread.joinable())
        fThread = std::jthread([this](std::stop_token stop) { WriteFiles(stop); });
    fChanged.notify_all();
    return true;
}

void FrameFileWriter::WriteFiles(std::stop_token stop) {
    std::unique_lock lock(fLock);
    while (true) {
        fChanged.wait(lock, [&] { return !fWaiting.empty() || stop.stop_requested(); });
        if (fWaiting.empty())
            return;
        File file = std::move(fWaiting.front());
        fWaiting.pop_front();
        fBusy = true;
        lock.unlock();
        const bool written = ReplaceFileContents(file.fPath, file.fBytes);
        if (written && file.fWritten)
            file.fWritten();
        lock.lock();
        fBusy = false;
        if (!written && fFailure.IsEmpty()) {
            fFailure = WriteFailureText(file.fPath);
            fWaiting.clear();
        }
        fChanged.notify_all();
    }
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
