#include "base/io/qk_mem_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

int QK_MemStream::OpenRead(const char* data, int size) {
    Close();
    ClearErrorMessage();
    fReadMode = true;
    if (!data || size < 1)
        return kResultBadArgument;
    ShowInWindow({data, static_cast<size_t>(size)}, 0);
    return kResultOk;
}

std::unique_ptr<char, QK_MemStream::FreeBytes> QK_MemStream::ZeroedRoom(size_t room) {
    std::unique_ptr<char, FreeBytes> bytes(static_cast<char*>(std::calloc(room + 1, 1)));
    if (!bytes)
        throw std::bad_alloc();
    return bytes;
}

int QK_MemStream::OpenWrite(int expectedSize) {
    constexpr size_t kLeastRoom = 15;
    Close();
    fIndentLevel = 0;
    fReadMode = false;
    fRoom = std::max<size_t>(std::max(expectedSize, 0), kLeastRoom);
    fWritten = ZeroedRoom(fRoom);
    ShowWritten(0, 0);
    return kResultOk;
}

void QK_MemStream::Close() {
    fWritten.reset();
    fRoom = 0;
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
    if (length > fRoom) {
        const size_t room = std::max(length, 2 * fRoom);
        auto grown = ZeroedRoom(room);
        std::copy_n(fWritten.get(), FileSize(), grown.get());
        std::copy_n(static_cast<const char*>(bytes), count, grown.get() + position);  // They may lie in the old buffer.
        fWritten = std::move(grown);
        fRoom = room;
    } else {
        std::memmove(fWritten.get() + position, bytes, count);  // They may lie in the buffer itself.
    }
    ShowWritten(length, position + count);
    return count;
}

void QK_MemStream::Seek(int position) {
    fCursor = fData + std::clamp(position, 0, FileSize());
}

void QK_MemStream::ShowWritten(size_t length, size_t position) {
    ShowInWindow({fWritten.get(), length}, position);
    fWriteLimit = fWritten.get() + fRoom;
}

void QK_MemStream::ShowInWindow(std::string_view data, size_t position) {
    fData = data.data();
    fCursor = fData + position;
    fWindowEnd = fData + data.size();
}
