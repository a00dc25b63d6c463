#include "base/io/qk_mem_stream.h"

#include <algorithm>

int QK_MemStream::OpenRead(const char* data, int size) {
    Close();
    ClearErrorMessage();
    fReadMode = true;
    if (!data || size < 1)
        return kResultBadArgument;
    ShowInWindow({data, static_cast<size_t>(size)}, 0);
    return kResultOk;
}

int QK_MemStream::OpenWrite(int expectedSize) {
    Close();
    fIndentLevel = 0;
    fReadMode = false;
    fWritten.resize(std::max<size_t>(expectedSize, fWritten.capacity()));
    ShowWritten(0, 0);
    return kResultOk;
}

void QK_MemStream::Close() {
    std::string().swap(fWritten);
    ShowInWindow({}, 0);
    fWriteLimit = nullptr;
    fMark = 0;
}

void QK_MemStream::SetFilePos(int position) {
    Seek(std::min(position, FileSize() - 1));
}

int QK_MemStream::WriteBytes(const void* bytes, int count) {
    if (fReadMode || !IsOpen() || !bytes || count <= 0)
        return 0;
    // Only what the lent room cannot hold comes here: the buffer grows, at least to twice its size.
    const size_t position = FilePos();
    const size_t length = std::max<size_t>(FileSize(), position + count);
    if (length > fWritten.size()) {
        std::string grown(std::max(length, 2 * fWritten.size()), '\0');
        std::copy_n(fWritten.data(), FileSize(), grown.data());
        grown.replace(position, count, static_cast<const char*>(bytes), count);  // They may lie in the old buffer.
        fWritten.swap(grown);
    } else {
        fWritten.replace(position, count, static_cast<const char*>(bytes), count);
    }
    ShowWritten(length, position + count);
    return count;
}

void QK_MemStream::Seek(int position) {
    fCursor = fData + std::clamp(position, 0, FileSize());
}

void QK_MemStream::ShowWritten(size_t length, size_t position) {
    ShowInWindow({fWritten.data(), length}, position);
    fWriteLimit = fWritten.data() + fWritten.size();
}

void QK_MemStream::ShowInWindow(std::string_view data, size_t position) {
    fData = data.data();
    fCursor = fData + position;
    fWindowEnd = fData + data.size();
}
