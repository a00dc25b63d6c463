#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "archive/generic/element.h"
#include "archive/nio/buffered_input.h"
#include "archive/sys/event.h"
#include "archive/sys/thread.h"

namespace generic {

/// The base of archive readers: the format walks the archive on a worker thread and hands the consumer one element
/// at a time, waiting after each until the consumer is `done` with it.
class reader : public basic::runnable {
public:
    reader(nio::input& in, bool sequential, bool option);
    ~reader() override;

    virtual void begin();
    /// Stops the worker, joins it and raises what it failed with.
    virtual void end();
    /// The next element; null at the end or after a failure, and at once on every later call.
    virtual element* next();
    virtual void done() { fConsumed.set(); }
    virtual void cancel() { fCancelled = true; }
    /// Stops a running worker and joins it; its failures are dropped. The format's destructor calls it, so that the
    /// worker never runs on a half-destroyed reader.
    void stop();
    void set_passphrase(const std::string& text) { fPassphrase = text; }
    /// Whether the worker has ended on a failure.
    bool failed() const { return fFailed.load(std::memory_order_acquire); }

protected:
    void run() override;
    virtual void _run() = 0;
    /// Waits until the consumer is done with the last element; throws "cancelled reader" after a cancel.
    void _acquire();
    /// Makes `e` the current element and tells the consumer.
    void _offer(element* e);
    /// For a format that walks on the consumer's thread: the walk has ended on a failure.
    void _mark_failed() { fFailed.store(true, std::memory_order_release); }

    std::string fPassphrase;
    nio::input& fInput;
    nio::buffered_input fBuffered;
    bool fSequential;
    bool fOption;
    generic::file fFile;
    generic::directory fDirectory;
    generic::fork fFork;
    generic::passphrase fPassphraseRequest;

private:
    sys::thread fThread;
    sys::event fConsumed{true};
    sys::event fReady{true};
    std::atomic<bool> fCancelled{false};
    std::atomic<bool> fFailed{false};
    element* fCurrent = nullptr;
    bool fOffered = false;  // an element is out with the consumer (worker side)
    bool fAtEnd = false;
    bool fStarted = false;
};

/// The base of random-access item decoders: opens the decoded data of one item by its locator.
class decoder {
public:
    explicit decoder(nio::input& in) : fInput(in), fBuffered(in, 65536) {}
    virtual ~decoder() = default;

    virtual void begin() {}
    virtual void end() {}
    /// The decoded data of the item, owned by the decoder until `close`.
    virtual nio::input* open(const data& locator) = 0;
    /// Releases the item, running its checks.
    virtual void close() = 0;
    void set_passphrase(const std::string& text) { fPassphrase = text; }

protected:
    std::string fPassphrase;
    nio::input& fInput;
    nio::buffered_input fBuffered;
};

/// A decoder that owns the input of the item it has open; `close` ends it, which runs its checks.
template <class Input>
class item_decoder : public decoder {
public:
    using decoder::decoder;

    void close() override {
        if (!fOpen)
            return;
        std::unique_ptr<Input> item = std::move(fOpen);
        item->end();
    }

protected:
    std::unique_ptr<Input> fOpen;
};

}  // namespace generic
