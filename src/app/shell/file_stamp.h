#pragma once

#include <cstdint>
#include <filesystem>

#include "base/io/qk_path.h"

/// How a document's file was when this copy of the program last read or wrote it. A save puts a new file in place,
/// so a time or size that differs later means that someone else, such as another copy of the program, saved over it.
class FileStamp {
public:
    FileStamp() = default;
    /// Of the file as it is now.
    explicit FileStamp(const QK_Path& file);

    /// True when `file` is the file this was taken of, and someone else has put another in its place since. A file that
    /// is gone holds nobody's work.
    bool IsReplaced(const QK_Path& file) const;

private:
    bool Matches(const FileStamp& other) const {
        return fFound == other.fFound && fTime == other.fTime && fSize == other.fSize;
    }

    QK_Path fFile;
    bool fFound = false;
    std::filesystem::file_time_type fTime;
    std::uintmax_t fSize = 0;
};
