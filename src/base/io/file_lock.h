#pragma once

/// A claim on a file that no other FileLock, in this process or another, can have at the same time. It ends with the
/// object, or with the process however that ends. The file is created when it is missing, and stays.
class FileLock {
public:
    /// Does not wait.
    explicit FileLock(const char* path);
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    /// False also where the file cannot be made or locked at all.
    bool IsHeldByAnother() const { return fHeldByAnother; }

private:
    int fDescriptor;
    bool fHeldByAnother;
};
