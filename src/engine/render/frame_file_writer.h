#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "base/io/qk_path.h"

/// Puts a render worker's encoded frames into their files on a thread of its own, so that the worker renders on
/// while the disk takes each file, flushed and renamed into place. Files are written in the order given.
class FrameFileWriter {
public:
    /// Called on the writer's thread once a file is in place.
    using Written = std::function<void()>;

    FrameFileWriter() = default;
    FrameFileWriter(const FrameFileWriter&) = delete;
    FrameFileWriter& operator=(const FrameFileWriter&) = delete;
    /// Writes what it was given.
    ~FrameFileWriter() { Finish(); }

    /// Waits while a few files are still to be written, so that memory stays bounded. False after a failure, when
    /// nothing more is written.
    bool Write(QK_Path path, std::string bytes, Written written = {});
    /// Returns when every file given is written, or has failed.
    void Finish();
    /// Why a file could not be written; empty when none has failed. Final after `Finish`.
    QK_String Failure();

private:
    struct File {
        QK_Path fPath;
        std::string fBytes;
        Written fWritten;
    };

    void WriteFiles(std::stop_token stop);

    std::mutex fLock;  ///< Guards what follows, but the thread.
    std::condition_variable fChanged;
    std::deque<File> fWaiting;
    bool fBusy = false;
    QK_String fFailure;
    std::jthread fThread;  ///< Started with the first file.
};
