#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "base/thread/caught_failure.h"

/// Encodes what a caller hands it, in order, on a thread of its own, so that the caller need not wait for the encoder.
/// A few items wait at most. A failure shows at the next `Add` or at `Finish`, and what still waits is then dropped.
template <class Item>
class EncodingThread {
public:
    /// `encode` runs on the thread, one item at a time; false is a failure.
    EncodingThread(size_t mostWaiting, std::function<bool(Item&)> encode)
        : fMostWaiting(mostWaiting), fEncode(std::move(encode)) {}
    /// Drops what still waits.
    ~EncodingThread() { Stop(); }

    /// Waits while the most items wait. False after a failure.
    bool Add(Item item) {
        std::unique_lock lock(fLock);
        fChanged.wait(lock, [this] { return fWaiting.size() < fMostWaiting || fFailed; });
        if (fFailed)
            return false;
        fWaiting.push_back(std::move(item));
        // When no thread can be had, as when the system's threads or memory have run out, the movie fails as one that
        // the encoder refused, and what waits is dropped; the caller would otherwise get the exception.
        if (!fThread.joinable() &&
            CaughtFailure([this] { fThread = std::jthread([this](std::stop_token stop) { Run(stop); }); })) {
            fFailed = true;
            fWaiting.clear();
            return false;
        }
        fChanged.notify_all();
        return true;
    }

    /// Waits for what waits to be encoded, and stops the thread. False after a failure.
    bool Finish() {
        {
            std::unique_lock lock(fLock);
            fChanged.wait(lock, [this] { return fWaiting.empty() && !fEncoding; });
        }
        Stop();
        return !Failed();
    }

    bool Failed() {
        const std::scoped_lock lock(fLock);
        return fFailed;
    }

private:
    void Stop() {
        fThread.request_stop();
        if (fThread.joinable())
            fThread.join();
    }

    void Run(std::stop_token stop) {
        std::unique_lock lock(fLock);
        while (fChanged.wait(lock, stop, [this] { return !fWaiting.empty(); }) && !stop.stop_requested()) {
            Item item = std::move(fWaiting.front());
            fWaiting.pop_front();
            fEncoding = true;
            lock.unlock();
            bool encoded = false;
            // Memory may run out in the encoder, which fails the movie as a refusal does, not the program.
            if (CaughtFailure([&] { encoded = fEncode(item); }))
                encoded = false;
            lock.lock();
            fEncoding = false;
            if (!encoded) {
                fFailed = true;
                fWaiting.clear();
            }
            fChanged.notify_all();
        }
    }

    const size_t fMostWaiting;
    const std::function<bool(Item&)> fEncode;
    std::mutex fLock;  ///< Guards what follows, but the thread.
    std::condition_variable_any fChanged;
    std::deque<Item> fWaiting;
    bool fEncoding = false;
    bool fFailed = false;
    std::jthread fThread;  ///< Started with the first item.
};
