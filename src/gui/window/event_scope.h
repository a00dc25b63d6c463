#pragma once

#include <functional>
#include <optional>

#include "gui/window/weak_ptr.h"

class QK_Handler;
class QK_Wnd;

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

/// Brackets the handling of an event. It holds the window's lock, and keeps the window from closing until the
/// outermost scope ends; so the window may be gone right after the scope, but not inside it.
///
/// The main thread holds one window's lock at a time. Events nest across windows in either order (a key passed on to
/// the owner, a dialog shown from a command, a panel closed from its owner), so holding the interrupted window's lock
/// too would take two windows' locks in one order here and in the other order there, and a thread that locks a window
/// around its call into it could then wait for the main thread while the main thread waits for it. So a scope for
/// another window lets go of the lock of the window whose event it interrupts, and takes it back at its end, as a
/// modal loop does for its owner.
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
    bool fTakesOver = false;       ///< Whether this scope holds the main thread's one window lock.
    WeakPtr<QK_Wnd> fInterrupted;  ///< The window that held it before.
    std::optional<LockRelease> fInterruptedUnlocked;
};

/// Has the event loop do `work` once no event is being handled, not even one that waits for a modal loop.
void RunAfterEvent(std::function<void()> work);
/// The way to be rid of a view or layer whose own code may be running. Take it out of its parent first.
void DeleteAfterEvent(QK_Handler* object);
/// Does what is still waiting, when the event loop will run no more.
void FinishWorkAfterEvents();
