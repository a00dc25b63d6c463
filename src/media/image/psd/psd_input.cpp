/*
 * Reads through zlib, which passes a file that is not compressed through as it is, so positions
 * count uncompressed bytes. Numbers, text and skips all go through Read, whose failure sticks and
 * makes later reads fail too.
 */
#include "media/image/psd/psd_input.h"

#include <zlib.h>

PsdInput::PsdInput(const char* path) : fFile(path ? gzopen(path, "rb") : nullptr), fFailed(!fFile) {}

PsdInput::~PsdInput() {
    if (fFile)
        gzclose(fFile);
}

void PsdInput::Seek(int64_t position) {
    gzclearerr(fFile);
    fFailed = gzseek(fFile, position, SEEK_SET) < 0;
    fPosition = position;
}

bool PsdInput::SkipTo(int64_t position) {
    if (position < fPosition)
        fFailed = true;
    if (!fFailed && position > fPosition) {
        // zlib seeks past the end without complaint, so the last byte is read to see that it is there.
        Seek(position - 1);
        U8();
    }
    return !fFailed;
}

bool PsdInput::Read(std::span<uint8_t> bytes) {
    fFailed = fFailed || gzfread(bytes.data(), 1, bytes.size(), fFile) != bytes.size();
    // Advances by the full request even after a short read, so the position is reliable again only
    // after a Seek.
    fPosition += std::ssize(bytes);
    return !fFailed;
}

std::string PsdInput::Text(size_t length) {
    std::string text(length, '\0');
    return Read({reinterpret_cast<uint8_t*>(text.data()), length}) ? text : std::string();
}

int64_t PsdInput::BlockEnd() {
    // The length is read first because that moves fPosition: a length of 10 stored at 100 ends the
    // block at 114.
    const uint32_t length = U32();
    return fPosition + length;
}

uint32_t PsdInput::Number(size_t size) {
    uint8_t bytes[4];
    if (!Read({bytes, size}))
        return 0;
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value = value << 8 | bytes[i];
    return value;
}
