#pragma once

#include <optional>
#include <string>

/// Points the temporary folder of this process, and of the programs that it starts, at `path` while it lives. A copy of
/// the test program that may end without running its destructors, as a death test's may, then leaves its own
/// temporary folders inside one that this process removes.
class TemporaryFolderIn {
public:
    explicit TemporaryFolderIn(const std::string& path);
    ~TemporaryFolderIn();
    TemporaryFolderIn(const TemporaryFolderIn&) = delete;
    TemporaryFolderIn& operator=(const TemporaryFolderIn&) = delete;

private:
    std::optional<std::string> fOld;
};
