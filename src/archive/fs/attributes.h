#pragma once

#include <sys/stat.h>
#include <cstdint>

#include <string>

#include "archive/fs/time.h"

namespace fs {

/// The times, permissions and owner of a file or folder, read from disk and put back on disk.
struct attributes {
    attributes() = default;
    explicit attributes(const std::string& path) { load(path); }

    /// Throws "cannot access timestamps" when the path's status cannot be read. Follows links. The Finder
    /// information comes from the file's AppleDouble sidecar, when it has one.
    void load(const std::string& path);
    /// Takes the attributes from a status already read.
    void load(const struct ::stat& status);
    /// Sets the modification time, the permission bits less the umask, and the owner when both ids are set; with
    /// `finder_info`, also writes the Finder information into the file's sidecar.
    void apply(const std::string& path, bool finder_info = false, bool = false) const;

    void _write_finder_info(const std::string& path) const;

    bool read_only = false;
    time modification_time;
    time creation_time;  // the status-change time: the system keeps no creation time
    uint32_t dos_attributes = 0;
    uint32_t mode = 0666;
    uint32_t uid = 0;
    uint32_t gid = 0;
    unsigned char finder_info[32] = {};
};

/// The process's umask, read without a race against other threads of ours that create files.
uint32_t current_umask();

}  // namespace fs
