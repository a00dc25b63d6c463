#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

/// A request body made of a text, a file read piece by piece as the transfer asks for it, and another text. Only the
/// pieces in flight are in memory.
class StreamedBody {
public:
    StreamedBody(std::string head, std::string path, std::string tail);
    ~StreamedBody();
    StreamedBody(const StreamedBody&) = delete;
    StreamedBody& operator=(const StreamedBody&) = delete;

    /// False when the file cannot be opened or its size read.
    bool Open();
    std::uint64_t Size() const { return fHead.size() + fFileSize + fTail.size(); }
    /// Fills up to `length` bytes; 0 at the end. A file that reads short of its size is a failure.
    size_t Read(char* buffer, size_t length);
    bool Failed() const { return fFailed; }

private:
    std::string fHead, fPath, fTail;
    std::FILE* fFile = nullptr;
    std::uint64_t fFileSize = 0;
    std::uint64_t fSent = 0;
    bool fFailed = false;
};
