#pragma once

#include "media/support/b_path.h"

/// A path whose root is the folder that holds the application.
class BZelkoPath : public BPath {
public:
    explicit BZelkoPath(const char* path = nullptr, ePathType type = kPosixPath)
        : BPath(path, type, ZelkoRootPathStr().c_str()) {}
    BZelkoPath(const unsigned char* path, ePathType type) : BPath(path, type, ZelkoRootPathStr().c_str()) {}
    BZelkoPath(const BString* path, ePathType type) : BPath(path, type, ZelkoRootPathStr().c_str()) {}
    /// Keeps the other's root.
    explicit BZelkoPath(const BPath& other) : BPath(other) {}

    static BString ZelkoRootPathStr();
    /// Before other threads run.
    static void SetAppFolder(const char* folder);

    bool MakeAppRelative();
};
