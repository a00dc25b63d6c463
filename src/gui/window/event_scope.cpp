/*
 * Counts the open event scopes and hands the main thread's window lock from window to window as
 * events nest. Work given to RunAfterEvent is queued until that count is back at zero. The end of
 * the last scope, or the call itself when none is open, then posts the queue to the main thread,
 * or runs it on the spot if posting fails.
 */
#include "gui/window/event_scope.h"

#include <deque>

#include "base/thread/main_thread.h"
#include "gui/window/qk_wnd.h"

namespace {

int gOpenScopes = 0;
/// The window whose lock the main thread holds for an event, if any.
WeakPtr<QK_Wnd> gLockedWindow;
std::deque<std::function<void()>> gAfterEvent;

void RunWaitingWork() {
    // A posted run may arrive while a scope is open; the work then stays queued, and the end of
    // the outermost scope schedules it again.
    while (gOpenScopes == 0 && !gAfterEvent.empty()) {
        const std::function<void()> work = std::move(gAfterEvent.front());
        gAfterEvent.pop_front();
        work();
    }
}

void ScheduleWaitingWork() {
    if (gOpenScopes == 0 && !gAfterEvent.empty() && !PostToMainThread(RunWaitingWork))
        RunWaitingWork();
}

}  // namespace

EventScope::EventScope(QK_Wnd* window, Locking locking) : fWindow(window), fLocking(locking) {
    ++gOpenScopes;
    if (!window)
        return;
    if (fLocking == kLocked) {
        fTakesOver = QK_IsMainThread();
        if (fTakesOver) {
            fInterrupted = gLockedWindow;
            if (fInterrupted != window)
                fInterruptedUnlocked.emplace(fInterrupted);
            gLockedWindow = window;
        }
        window->Lock();
    }
    ++window->fEventDepth;
}

EventScope::~EventScope() {
    if (QK_Wnd* window = fWindow) {
        --window->fEventDepth;
        if (fLocking == kLocked)
            window->Unlock();
    }
    if (fTakesOver) {
        gLockedWindow = fInterrupted;
        fInterruptedUnlocked.reset();  // Only now that this window's lock is free.
    }
    if (QK_Wnd* window = fWindow)
        window->CloseIfPending();
    // Counted down only after the close above, so that work queued by it still waits for this
    // scope.
    --gOpenScopes;
    ScheduleWaitingWork();
}

LockRelease::LockRelease(QK_Wnd* window) : fWindow(window), fCount(window ? window->fMainThreadLocks : 0) {
    for (int i = 0; i < fCount; ++i)
        window->Unlock();
}

LockRelease::~LockRelease() {
    // Stops at the first turn that finds the window gone.
    for (int i = 0; i < fCount && fWindow; ++i)
        fWindow->Lock();
}

void RunAfterEvent(std::function<void()> work) {
    gAfterEvent.push_back(std::move(work));
    ScheduleWaitingWork();
}

void DeleteAfterEvent(QK_Handler* object) {
    RunAfterEvent([object] { delete object; });
}

void FinishWorkAfterEvents() {
    RunWaitingWork();
}
