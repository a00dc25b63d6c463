#include "base/thread/qk_operation.h"

#include <system_error>
#include <thread>

#include "base/thread/main_thread.h"
#include "base/thread/qk_operation_queue.h"

namespace {

/// The running flag of the operation whose thread this is.
thread_local const std::atomic<bool>* gOwnFlag = nullptr;

}  // namespace

QK_Operation::QK_Operation() : fRunning(std::make_shared<std::atomic<bool>>(false)) {}

QK_Operation::~QK_Operation() = default;

void QK_Operation::start() {
    *fRunning = true;
    try {
        // From here on the operation may be gone at any moment, so nothing is stored in it afterwards.
        std::thread([this, running = fRunning] {
            gOwnFlag = running.get();
            entry();
            delete this;
            *running = false;
        }).detach();
    } catch (const std::system_error&) {
        *fRunning = false;
    }
}

void QK_Operation::entry() {
    main();
    if (fQueue)
        fQueue->removeOperation(this);
}

void QK_Operation::waitUntilFinished() {
    WaitFor(fRunning);
}

void QK_Operation::WaitFor(RunningFlag running) {
    if (running.get() != gOwnFlag)
        WaitServingMainThread([&running] { return !*running; });
}
