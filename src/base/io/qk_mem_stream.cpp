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
    fWritten.reserve(std::max(expectedSize, 0));
    ShowInWindow(fWritten, 0);
    return kResultOk;
}

void QK_MemStream::Close() {
    std::string().swap(fWritten);
    ShowInWindow({}, 0);
    fMark = 0;
}

void QK_MemStream::SetFilePos(int position) {
    Seek(std::min(position, FileSize() - 1));
}

int QK_MemStream::WriteBytes(const void* bytes, int count) {
    if (fReadMode || !IsOpen() || !bytes || count <= 0)
        return 0;
    const size_t position = FilePos();
    if (position == fWritten.size())
        fWritten.append(static_cast<const char*>(bytes), count);  // Nearly always, and much the quicker.
    else
        fWritten.replace(position, count, static_cast<const char*>(bytes), count);
    ShowInWindow(fWritten, position + count);
    return count;
}

void QK_MemStream::Seek(int position) {
    fCursor = fData + std::clamp(position, 0, FileSize());
}

void QK_MemStream::ShowInWindow(std::string_view data, size_t position) {
    fData = data.data();
    fCursor = fData + position;
    fWindowEnd = fData + data.size();
}
