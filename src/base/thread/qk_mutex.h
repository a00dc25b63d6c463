#pragma once

/// A recursive mutex. Every function accepts null, and then fails.
using QK_MutexHandle = struct QK_Mutex*;

constexpr int kWaitForever = -1;

QK_MutexHandle QK_CreateMutex();
QK_MutexHandle QK_CreateNamedMutex(const char* name, bool* existed);  ///< The name is not used.
void QK_DestroyMutex(QK_MutexHandle mutex);
/// Waits at most the given time: 0 only tries, and a negative time has no limit.
bool QK_LockMutex(QK_MutexHandle mutex, int milliseconds = kWaitForever);
bool QK_UnlockMutex(QK_MutexHandle mutex);

/// A recursive mutex for a class to embed. It works with std::lock_guard.
class QK_Locker {
public:
    QK_Locker() : fMutex(QK_CreateMutex()) {}
    QK_Locker(const QK_Locker&) = delete;
    QK_Locker& operator=(const QK_Locker&) = delete;
    virtual ~QK_Locker() { QK_DestroyMutex(fMutex); }

    bool Lock(int milliseconds = kWaitForever) { return QK_LockMutex(fMutex, milliseconds); }
    bool Unlock() { return QK_UnlockMutex(fMutex); }

    void lock() { Lock(); }
    void unlock() { Unlock(); }

private:
    QK_MutexHandle fMutex;
};

/// Inverts a flag when the scope ends: set a busy flag, then make one of these.
class QK_BooleanLock {
public:
    explicit QK_BooleanLock(bool* flag) : fFlag(flag) {}
    QK_BooleanLock(const QK_BooleanLock&) = delete;
    QK_BooleanLock& operator=(const QK_BooleanLock&) = delete;
    ~QK_BooleanLock() { *fFlag = !*fFlag; }

private:
    bool* fFlag;
};
