/*
 * Fixes the error number when the exception is built and puts the text together when it is first
 * asked for.
 */
#include "archive/fs/filesystem_exception.h"

#include <cerrno>
#include <cstring>

namespace fs {

filesystem_exception::filesystem_exception(const char* message, std::string path, int error)
    : nio::exception(message), fPath(std::move(path)), fError(error ? error : errno) {}

const char* filesystem_exception::what() const {
    // A built text holds at least its brackets, so empty means unbuilt.
    if (fText.empty()) {
        char buffer[256];
        const char* system = strerror_r(fError, buffer, sizeof buffer);
        fText = std::string(fMessage) + " (" + fPath + ") " + std::to_string(fError) + " " + system;
    }
    return fText.c_str();
}

}  // namespace fs
