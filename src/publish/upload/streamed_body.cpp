/*
 * Serves head, file and tail as one run of bytes, with fSent as the position across all three.
 * Open must succeed before Size or Read is used, since the file size found there decides where the
 * tail begins.
 */
#include "publish/upload/streamed_body.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

StreamedBody::StreamedBody(std::string head, std::string path, std::string tail)
    : fHead(std::move(head)), fPath(std::move(path)), fTail(std::move(tail)) {}

StreamedBody::~StreamedBody() {
    if (fFile)
        std::fclose(fFile);
}

bool StreamedBody::Open() {
    fFile = std::fopen(fPath.c_str(), "rb");
    struct stat status {};
    if (!fFile || fstat(fileno(fFile), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    fFileSize = std::uint64_t(status.st_size);
    return true;
}

size_t StreamedBody::Read(char* buffer, size_t length) {
    size_t filled = 0;
    // Copies what is left of a text from the current position: with a head of 10 bytes, fSent at 4
    // and ample room, it copies 6.
    const auto copyText = [&](const std::string& text, std::uint64_t start) {
        if (fSent < start || fSent >= start + text.size())
            return;
        const size_t count = std::min<size_t>(length - filled, size_t(start + text.size() - fSent));
        std::memcpy(buffer + filled, text.data() + (fSent - start), count);
        filled += count;
        fSent += count;
    };
    copyText(fHead, 0);
    const std::uint64_t fileEnd = fHead.size() + fFileSize;
    if (filled < length && fSent < fileEnd) {
        const size_t wanted = std::min<size_t>(length - filled, size_t(fileEnd - fSent));
        const size_t got = fFile ? std::fread(buffer + filled, 1, wanted, fFile) : 0;
        filled += got;
        fSent += got;
        // Leaves fSent short of fileEnd, so later calls cannot reach the tail and send it where
        // file bytes were announced.
        if (got < wanted) {
            fFailed = true;
            return filled;
        }
    }
    if (filled < length)
        copyText(fTail, fileEnd);
    return filled;
}
