#pragma once

#include <string>

/// A claim on a file that no other FileLock, in this process or another, can have at the same time. It ends with the
/// object, or with the process however that ends. The file is created when it is missing, and stays unless the owner
/// removes it.
class FileLock {
public:
    /// Does not wait.
    explicit FileLock(const char* path);
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    /// False also where the file cannot be made or locked at all.
    bool IsHeldByAnother() const { return fHeldByAnother; }
    /// Deletes the file while the claim still holds it. A claim made meanwhile on the file that was there is
    /// noticed by its owner, who then claims the new one.
    void RemoveFile();

private:
    std::string fPath;
    int fDescriptor = -1;
    bool fHeldByAnother = false;
};
