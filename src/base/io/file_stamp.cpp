#include "base/io/file_stamp.h"

#include <sys/stat.h>

FileStamp FileStamp::Of(const char* path) {
    struct stat info {};
    FileStamp stamp;
    if (!path || ::stat(path, &info) != 0)
        return stamp;
    stamp.fFound = true;
    stamp.fDevice = info.st_dev;
    stamp.fInode = info.st_ino;
    stamp.fSize = static_cast<unsigned long long>(info.st_size);
    stamp.fSeconds = info.st_mtim.tv_sec;
    stamp.fNanoseconds = info.st_mtim.tv_nsec;
    return stamp;
}
