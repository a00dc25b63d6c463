#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include "base/io/qk_io_stream.h"

class FileReplacement;

/// A token stream over a disk file. To save anything that matters:
///
///     QK_FileStream stream;
///     if (stream.OpenReplacement(path) != kResultOk)
///         return false;
///     Save(&stream);
///     return stream.Commit();
class QK_FileStream : public QK_IoStream {
public:
    /// How much is read from the file at a time; a token may straddle two such reads.
    static constexpr int kReadAheadBytes = 32 * 1024;
    /// How much written text is gathered before it goes to the file in one write.
    static constexpr int kWriteBehindBytes = 64 * 1024;

    QK_FileStream();
    ~QK_FileStream() override;

    /// Returns `kResultOk`, `kResultBadArgument` or `kResultNotOpened`. Opening for writing empties the file at once.
    int Open(const char* path, bool forReading);
    /// The file that this stream reads, opened once more and held for as long as anyone keeps it, so that it can be
    /// read again even after another file has taken its name; null when it cannot be, or its name is another's now.
    /// The same for every call until the stream closes.
    std::shared_ptr<FILE> HeldFile();
    /// Reads a file that `HeldFile` gave, under `path`'s name. Returns `kResultOk` or `kResultNotOpened`.
    int OpenHeld(const std::shared_ptr<FILE>& held, const char* path);
    /// Opens for writing, but the file at `path` stays as it is until `Commit`. `Close` alone discards what was
    /// written.
    int OpenReplacement(const char* path);
    /// Closes the stream, and returns whether all that was written is now in the file.
    [[nodiscard]] bool Commit();

    /// Whether a write, or the closing of the file, has failed since the last opening.
    bool WriteFailed() const { return fWriteFailed; }
    /// The system's error number (errno) of the first failure to open a replacement, to write or to close since the
    /// last opening; 0 for none, or when the system gave none.
    int WriteErrorNumber() const { return fWriteErrorNumber; }
    /// The first such failure goes to `ReportWriteError`, unless a saver with a message of its own turns that off.
    void SetReportsWriteErrors(bool reports) { fReportsWriteErrors = reports; }

    /// The open file, at the stream's position. Ask again after reading through the stream, which reads ahead.
    FILE* RawFile();
    long long FileSizeX();

    bool IsDiskFile() const override { return true; }
    const char* Pathname() const override { return fPathname; }
    bool IsOpen() const override { return fFile != nullptr; }
    void Close() override;
    int FileSize() override;
    int FilePos() override;
    bool AtEOF() override;  ///< True only after a read has met the end.
    int WriteBytes(const void* bytes, int count) override;

private:
    bool Refill() override;
    void Seek(int position) override;
    void Reset(bool forReading);
    /// Call it at once after the failure, while errno tells of it, unless `errorNumber` does.
    void NoteWriteFailure(int errorNumber = 0);
    /// Writes what was gathered in the lent room, which stays lent.
    void WriteGathered();
    /// Writes what was gathered and lends no more room, so that the file itself is at the stream's position.
    void StopGathering();

    QK_String fPathname;
    FILE* fFile = nullptr;  ///< Belongs to `fReplacement` when there is one.
    std::unique_ptr<FileReplacement> fReplacement;
    std::shared_ptr<FILE> fHeld;  ///< What `HeldFile` gave.
    std::vector<char> fReadAhead;
    /// While writing, the room lent from `fWriteLimit` down: the text gathered lies from its start to the cursor,
    /// and the file holds all that came before. One byte beyond the limit is the lender's own.
    std::vector<char> fWriteBehind;
    long long fSizeForReading = 0;
    /// Where the window ends in the file, while reading and while no one else has moved the file; otherwise -1. It
    /// spares asking the system for the position at each count that is checked against what the file holds.
    long long fWindowEndOffset = -1;
    bool fWriteFailed = false;
    int fWriteErrorNumber = 0;
    bool fReportsWriteErrors = true;
};

/// fopen for a UTF-8 path.
FILE* QK_fopen(const char* path, const char* mode);
