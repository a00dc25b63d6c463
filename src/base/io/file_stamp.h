#pragma once

#include <cstdio>

/// How a file was when this program last read or wrote it: which file it is, its size and when it was last written.
/// Every save puts a new file in place, so a stamp taken later that differs means that someone else, such as another
/// copy of the program, wrote the file in between; which file it is tells two saves of one size apart even where the
/// file system's times are too coarse to.
class FileStamp {
public:
    /// Of no file.
    FileStamp() = default;
    /// Of the file at `path` as it is now, following links; of no file when there is none.
    static FileStamp Of(const char* path);
    /// Of the open file; of no file when the system tells nothing.
    static FileStamp Of(std::FILE* file);

    bool IsFound() const { return fFound; }
    unsigned long long Size() const { return fSize; }

    bool operator==(const FileStamp&) const = default;

private:
    template <typename Where>
    static FileStamp Taken(Where where);

    bool fFound = false;
    unsigned long long fDevice = 0, fInode = 0, fSize = 0;
    long long fSeconds = 0, fNanoseconds = 0;
};
