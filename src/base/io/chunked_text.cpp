/*
 * Passes a growing text from one writer to its readers through a list of chunks under a lock. The
 * writer fills a chunk that is not yet in the list, adds it when it is full, and wakes the readers
 * that wait. A reader has one chunk at a time as its window, and waits when it needs one that is
 * not there yet. Finishing the text ends those waits, so the writer must do it however it ends.
 */
#include "base/io/chunked_text.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

int SizeToInt(size_t size) {
    // Stream positions are ints: a larger size is given as the greatest int and does not wrap to a
    // negative one.
    return int(std::min<size_t>(size, std::numeric_limits<int>::max()));
}

}  // namespace

ChunkedText::~ChunkedText() = default;

void ChunkedText::Add(Chunk chunk) {
    {
        const std::scoped_lock lock(fLock);
        fChunks.push_back(chunk);
        fLength = chunk.offset + chunk.size;
    }
    // All are woken, since readers may wait for different chunks or lengths; the lock is released
    // first, so that they can take it at once.
    fGrown.notify_all();
}

void ChunkedText::Finish() {
    {
        const std::scoped_lock lock(fLock);
        fDone = true;
    }
    fGrown.notify_all();
}

bool ChunkedText::WaitForChunk(size_t index, Chunk* chunk) {
    std::unique_lock lock(fLock);
    fGrown.wait(lock, [&] { return index < fChunks.size() || fDone; });
    // The index decides, not fDone: a finished text still hands out the chunks it has.
    if (index >= fChunks.size())
        return false;
    *chunk = fChunks[index];
    return true;
}

size_t ChunkedText::WaitForLength(size_t bytes) {
    std::unique_lock lock(fLock);
    fGrown.wait(lock, [&] { return fLength >= bytes || fDone; });
    return fLength;
}

bool ChunkedText::WaitForChunkAt(size_t offset, Chunk* chunk, size_t* index) {
    std::unique_lock lock(fLock);
    fGrown.wait(lock, [&] { return fLength > offset || fDone; });
    if (fChunks.empty())
        return false;
    // Finds the first chunk that starts after the offset; the one before it is wanted. With chunks
    // at 0, 65535 and 131070, offset 70000 finds the third and gives index 1.
    const auto after = std::ranges::upper_bound(fChunks, offset, {}, &Chunk::offset);
    *index = size_t(after - fChunks.begin()) - 1;  // The first chunk starts at 0.
    *chunk = fChunks[*index];
    return true;
}

ChunkedText::Writer::Writer(ChunkedText& text) : fText(text) {
    fReadMode = false;
    // The destructor does not run when the constructor throws, so without the Finish below readers
    // would wait for ever.
    try {
        StartChunk();
    } catch (...) {
        fText.Finish();  // The readers come to the end of what there is: nothing.
        throw;
    }
}

ChunkedText::Writer::~Writer() {
    if (fCursor > fStart)
        fText.Add({fStart, size_t(fCursor - fStart), fOffset});
    fText.Finish();
}

int ChunkedText::Writer::FilePos() {
    return SizeToInt(fOffset + size_t(fCursor - fStart));
}

int ChunkedText::Writer::WriteBytes(const void* bytes, int count) {
    if (!bytes || count <= 0)
        return 0;
    const auto* from = static_cast<const char*>(bytes);
    // 70000 bytes written into an empty chunk go in as 65535 and then 4465. A new chunk is started
    // only while bytes are left, so one that is just full stays with the writer until the next
    // write or the end.
    for (size_t left = size_t(count);;) {
        const size_t fits = std::min(left, size_t(fWriteLimit - fCursor));
        std::memcpy(const_cast<char*>(fCursor), from, fits);
        PassWritten(fCursor + fits);
        from += fits;
        left -= fits;
        if (left == 0)
            return count;
        StartChunk();
    }
}

void ChunkedText::Writer::StartChunk() {
    char* next = fStart ? fStart + kChunkBytes : nullptr;
    if (fStart) {
        const size_t size = size_t(fCursor - fStart);
        fText.Add({fStart, size, fOffset});
        fOffset += size;
    }
    // Nothing is lent until the next chunk is had, and so a writer that fails here adds nothing twice.
    fStart = nullptr;
    fCursor = fWindowEnd = fWriteLimit = nullptr;
    if (fChunksLeft > 0) {
        --fChunksLeft;
    } else {
        // Readers never touch fBlocks, so it changes without the lock.
        PageMemory block(kChunksPerBlock * kChunkBytes);
        if (!block.Bytes())
            throw std::bad_alloc();
        next = reinterpret_cast<char*>(block.Bytes());
        fText.fBlocks.push_back(std::move(block));
        fChunksLeft = kChunksPerBlock - 1;
    }
    fStart = next;
    fCursor = fWindowEnd = fStart;
    fWriteLimit = fStart + kChunkBytes - 1;
}

ChunkedText::Reader::Reader(ChunkedText& text) : fText(text) {
    fReadMode = true;
}

int ChunkedText::Reader::FileSize() {
    // No text reaches this length, so only Finish ends the wait.
    return SizeToInt(fText.WaitForLength(std::numeric_limits<size_t>::max()));
}

int ChunkedText::Reader::FilePos() {
    return SizeToInt(fOffset + size_t(fCursor - fStart));
}

bool ChunkedText::Reader::AtEOF() {
    // May wait, and may move the window on to the next chunk.
    return fCursor == fWindowEnd && !Refill();
}

bool ChunkedText::Reader::Refill() {
    Chunk chunk;
    if (!fText.WaitForChunk(fNext, &chunk))
        return false;
    Show(chunk, fNext);
    return true;
}

void ChunkedText::Reader::Seek(int position) {
    const size_t offset = size_t(std::max(position, 0));
    Chunk chunk;
    size_t index = 0;
    if (!fText.WaitForChunkAt(offset, &chunk, &index))
        return;  // No text: the window stays empty.
    Show(chunk, index);
    // A position past the end stops at the end: in a finished text of 100 bytes, position 250 puts
    // the cursor at 100.
    fCursor = fStart + std::min(offset - chunk.offset, chunk.size);
}

bool ChunkedText::Reader::HasBytesLeft(long long bytes) {
    const size_t position = size_t(FilePos());
    return bytes <= 0 || fText.WaitForLength(position + size_t(bytes)) >= position + size_t(bytes);
}

void ChunkedText::Reader::Show(const Chunk& chunk, size_t index) {
    fStart = fCursor = chunk.bytes;
    fWindowEnd = chunk.bytes + chunk.size;
    fOffset = chunk.offset;
    // Refill goes on from here, so reading continues in order after a Seek too.
    fNext = index + 1;
}
