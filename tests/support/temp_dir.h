#pragma once

#include <string>
#include <string_view>
#include <vector>

/// A new empty folder, removed with everything in it when the object goes; or, should the program end before that,
/// however it ends, a moment after the program has gone.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return fPath; }

    /// The path of `name` inside the folder. Nothing is created.
    std::string Path(std::string_view name) const;

    /// Writes the file `name`, and any folders leading to it, and returns its path.
    std::string Write(std::string_view name, std::string_view contents) const;

private:
    std::string fPath;
};

/// All bytes of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

/// The names of the entries of a folder, in order.
std::vector<std::string> FilesIn(const std::string& folder);
