/*
 * Runs a format's walk on a worker thread and passes its elements to the consumer through two
 * events. The worker waits in _acquire and publishes with _offer; the consumer receives in next
 * and releases with done. Only a bare pointer crosses over, so an element must not be used after
 * done.
 */
#include "archive/generic/reader.h"

#include "archive/basic/exception.h"

namespace generic {

reader::reader(nio::input& in, bool sequential, bool option)
    : fInput(in), fBuffered(in, 65536), fSequential(sequential), fOption(option) {}

reader::~reader() {
    stop();
}

void reader::stop() {
    if (fStarted && fThread.running()) {
        fCancelled = true;
        fConsumed.set();
        fThread.join();
    }
}

void reader::begin() {
    // Nothing is out yet, so the first _acquire must pass without a done.
    fConsumed.set();
    fReady.reset();
    fAtEnd = false;
    fStarted = true;
    fThread.start(*this);
}

void reader::end() {
    fCancelled = true;
    fConsumed.set();
    fThread.join();
    fThread.raise();
}

element* reader::next() {
    // The end is signalled once; waiting for it again would block.
    if (fAtEnd)
        return nullptr;
    fReady.wait();
    if (!fCurrent)
        fAtEnd = true;
    return fCurrent;
}

void reader::run() {
    try {
        _run();
        _acquire();
    } catch (const basic::cancel_exception&) {
        fCurrent = nullptr;
        fReady.set();
        throw;
    } catch (...) {
        // The consumer may still hold the last element: the end is offered once it is done with it.
        if (fOffered)
            fConsumed.wait();
        // Stored before fReady is set, so a consumer that receives null can already rely on
        // failed().
        fFailed.store(true, std::memory_order_release);
        fCurrent = nullptr;
        fReady.set();
        throw;
    }
    fCurrent = nullptr;
    fReady.set();
}

void reader::_acquire() {
    fConsumed.wait();
    fOffered = false;
    if (fCancelled)
        throw basic::cancel_exception("cancelled reader");
}

void reader::_offer(element* e) {
    fOffered = true;
    fCurrent = e;
    fReady.set();
}

}  // namespace generic
