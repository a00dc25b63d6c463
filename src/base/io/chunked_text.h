#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "base/io/qk_io_stream.h"
#include "base/util/page_memory.h"

/// A text that one thread writes once, through a `Writer`, while others read it through `Reader`s as it grows: it is
/// kept in chunks that never move once written, and a reader that comes to the end of what is written so far waits for
/// the next chunk. So a copy of something can be read while it is still being written. A chunk is given to the readers
/// when it is full, and the last one when the writer is done with it.
class ChunkedText {
public:
    /// About what a reader lags behind the writer by. The last byte of each holds the writer's NUL.
    static constexpr size_t kChunkBytes = size_t{64} << 10;
    /// The chunks lie in blocks of a huge page that are mapped on their own, and go back to the system when the text
    /// is destroyed. Chunks from the heap stayed in it once freed, below what the job allocated after them: the movie
    /// of a long story on four workers peaked 9 MB higher.
    static constexpr size_t kChunksPerBlock = 32;

    class Writer;
    class Reader;

    ChunkedText() = default;
    ChunkedText(const ChunkedText&) = delete;
    ChunkedText& operator=(const ChunkedText&) = delete;
    ~ChunkedText();

private:
    struct Chunk {
        char* bytes = nullptr;  ///< In a block.
        size_t size = 0;
        size_t offset = 0;  ///< Of its first byte in the text.
    };
    void Add(Chunk chunk);
    void Finish();
    /// Waits for the chunk of that index, or for the text to be done: false when it has no such chunk.
    bool WaitForChunk(size_t index, Chunk* chunk);
    /// Waits until the text holds at least `bytes` bytes, or is done. Its length then.
    size_t WaitForLength(size_t bytes);
    /// Waits for the chunk that holds the byte at `offset`, the last chunk when the text is done before it: false when
    /// the text has no chunk at all.
    bool WaitForChunkAt(size_t offset, Chunk* chunk, size_t* index);

    std::mutex fLock;
    std::condition_variable fGrown;
    std::vector<Chunk> fChunks;       // Under the lock; the bytes that they point at are read without it.
    std::vector<PageMemory> fBlocks;  ///< The writer's.
    size_t fLength = 0;
    bool fDone = false;
};

/// Writes the text, forward only; the text is done when the writer is destroyed, however writing ends.
class ChunkedText::Writer : public QK_IoStream {
public:
    explicit Writer(ChunkedText& text);
    ~Writer() override;

    bool IsOpen() const override { return true; }
    int FileSize() override { return FilePos(); }
    int FilePos() override;
    int WriteBytes(const void* bytes, int count) override;

private:
    /// Gives the readers the chunk at hand, and lends the room of a new one.
    void StartChunk();

    ChunkedText& fText;
    size_t fChunksLeft = 0;  ///< That the last block has room for after the chunk at hand.
    char* fStart = nullptr;  ///< Of the chunk at hand, which the readers have not been given yet.
    size_t fOffset = 0;      ///< Of that chunk in the text.
};

/// Reads the text from its start, while it may be being written. Any number of readers may read at once.
class ChunkedText::Reader : public QK_IoStream {
public:
    explicit Reader(ChunkedText& text);

    bool IsOpen() const override { return true; }
    /// Waits until the text is done.
    int FileSize() override;
    int FilePos() override;
    bool AtEOF() override;

protected:
    bool Refill() override;
    void Seek(int position) override;
    bool HasBytesLeft(long long bytes) override;

private:
    void Show(const Chunk& chunk, size_t index);

    ChunkedText& fText;
    const char* fStart = nullptr;  ///< Of the chunk in the window.
    size_t fOffset = 0;            ///< Of that chunk in the text.
    size_t fNext = 0;              ///< The index of the chunk that the window shows next.
};
