#pragma once

#include <functional>

// The one queue through which other threads reach the main thread.

/// True on the thread that started the process.
bool QK_IsMainThread();

/// Opens the queue. `wake` is called on a posting thread and must have the event loop call `RunMainThreadTasks` soon,
/// without waiting for that. An empty function closes the queue again, dropping its tasks and releasing their posters.
/// Gives back the waker that it replaces, so that one who opens the queue for a while can put the owner's back.
std::function<void()> SetMainThreadWaker(std::function<void()> wake);

/// Runs the queued tasks in order. Main thread only; a task may run a modal loop that calls this again.
void RunMainThreadTasks();

/// Queues a task, also when called on the main thread. False, and the task is dropped, while the queue is closed.
bool PostToMainThread(std::function<void()> task);

/// Runs a task on the main thread (at once, when called there) and returns after it. False when it was dropped.
bool RunOnMainThread(const std::function<void()>& task);

/// Blocks until `done`, which is asked every few milliseconds, is true. Meanwhile the main thread still serves threads
/// that are blocked in `RunOnMainThread`, so it can wait for them without deadlock.
void WaitServingMainThread(const std::function<bool()>& done);
