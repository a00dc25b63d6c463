/*
 * Records a file's time and size, and later compares them with fresh ones to notice a replacement.
 */
#include "app/shell/file_stamp.h"

FileStamp::FileStamp(const QK_Path& file) : fFile(file) {
    std::error_code timeError, sizeError;
    fTime = std::filesystem::last_write_time(file.Std(), timeError);
    fSize = std::filesystem::file_size(file.Std(), sizeError);
    fFound = !timeError && !sizeError;
}

bool FileStamp::IsReplaced(const QK_Path& file) const {
    if (fFile.IsEmpty() || !(fFile == file))
        return false;
    // A stamp taken while the file was missing differs from one that finds it, so a file that has
    // appeared since counts as replaced.
    const FileStamp now(file);
    return now.fFound && !Matches(now);
}
