#pragma once

#include <functional>

#include "gui/window/weak_ptr.h"

class QK_Handler;
class QK_Wnd;

/// Brackets the handling of an event. It holds the window's lock, and keeps the window from closing until the
/// outermost scope ends; so the window may be gone right after the scope, but not inside it.
class EventScope {
public:
    enum Locking { kLocked, kUnlocked };

    /// The window may be null, for work that belongs to none.
    explicit EventScope(QK_Wnd* window, Locking locking = kLocked);
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;
    ~EventScope();

private:
    WeakPtr<QK_Wnd> fWindow;
    Locking fLocking;
};

/// Lets go of a window's lock, as often as the main thread holds it, and takes it again afterwards.
class LockRelease {
public:
    explicit LockRelease(QK_Wnd* window);
    LockRelease(const LockRelease&) = delete;
    LockRelease& operator=(const LockRelease&) = delete;
    ~LockRelease();

private:
    WeakPtr<QK_Wnd> fWindow;
    int fCount;
};

/// Has the event loop do `work` once no event is being handled, not even one that waits for a modal loop.
void RunAfterEvent(std::function<void()> work);
/// The way to be rid of a view or layer whose own code may be running. Take it out of its parent first.
void DeleteAfterEvent(QK_Handler* object);
/// Does what is still waiting, when the event loop will run no more.
void FinishWorkAfterEvents();
