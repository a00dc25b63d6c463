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

void QK_MemStream::GrowRoom(size_t room) {
    // The heap lengthens a block in place where it can, and moves a block that it maps on its own by remapping its
    // pages: neither copies the text, nor touches pages that the text has not reached yet.
    char* const grown = static_cast<char*>(std::realloc(fWritten.get(), room + 1));
    if (!grown)
        throw std::bad_alloc();
    (void)fWritten.release();  // Given back by realloc, or now `grown`.
    fWritten.reset(grown);
    fRoom = room;
}

int QK_MemStream::OpenWrite(int expectedSize) {
    constexpr size_t kLeastRoom = 15;
    Close();
    fIndentLevel = 0;
    fReadMode = false;
    fRoom = std::max<size_t>(std::max(expectedSize, 0), kLeastRoom);
    fWritten.reset(static_cast<char*>(std::malloc(fRoom + 1)));
    if (!fWritten)
        throw std::bad_alloc();
    fWritten.get()[0] = '\0';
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
        // The bytes may lie in the buffer, which may move.
        const auto* const from = static_cast<const char*>(bytes);
        const bool own = from >= fWritten.get() && from < fWritten.get() + fRoom;
        const size_t offset = own ? size_t(from - fWritten.get()) : 0;
        GrowRoom(std::max(length, 2 * fRoom));
        if (own)
            bytes = fWritten.get() + offset;
    }
    std::memmove(fWritten.get() + position, bytes, count);  // They may lie in the buffer itself.
    fWritten.get()[length] = '\0';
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
