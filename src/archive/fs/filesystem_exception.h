#pragma once

#include <string>

#include "archive/nio/exception.h"

namespace fs {

/// A failure of the operating system on a path: the message, the path and the system's error number.
class filesystem_exception : public nio::exception {
public:
    /// An `error` of 0 takes the current errno.
    filesystem_exception(const char* message, std::string path, int error = 0);

    filesystem_exception* clone() const override { return new filesystem_exception(*this); }
    [[noreturn]] void raise() const override { throw *this; }
    /// "message (path) error text", built once.
    const char* what() const override;
    const std::string& path() const { return fPath; }
    int error() const { return fError; }

private:
    std::string fPath;
    int fError;
    mutable std::string fText;
};

}  // namespace fs
