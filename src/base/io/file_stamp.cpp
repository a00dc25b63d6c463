/*
 * Path and stream stamps share one template, where overloads pick stat or fstat.
 */
#include "base/io/file_stamp.h"

#include <sys/stat.h>

namespace {

bool StatusOf(const char* path, struct stat& info) {
    return path && ::stat(path, &info) == 0;
}

bool StatusOf(std::FILE* file, struct stat& info) {
    // Describes the open file even if its path now names another; bytes still in the stream's
    // buffer are not yet counted.
    return file && ::fstat(fileno(file), &info) == 0;
}

}  // namespace

template <typename Where>
FileStamp FileStamp::Taken(Where where) {
    struct stat info {};
    FileStamp stamp;
    // The stamp is still all defaults here, so two failed ones compare equal.
    if (!StatusOf(where, info))
        return stamp;
    stamp.fFound = true;
    stamp.fDevice = info.st_dev;
    stamp.fInode = info.st_ino;
    stamp.fSize = static_cast<unsigned long long>(info.st_size);
    stamp.fSeconds = info.st_mtim.tv_sec;
    stamp.fNanoseconds = info.st_mtim.tv_nsec;
    return stamp;
}

FileStamp FileStamp::Of(const char* path) {
    return Taken(path);
}

FileStamp FileStamp::Of(std::FILE* file) {
    return Taken(file);
}
