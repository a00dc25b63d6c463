#include "base/io/qk_file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "base/hooks.h"
#include "base/io/file_replacement.h"
#include "base/io/qk_path.h"

namespace {

/// Whether the two open files are one and the same file.
bool SameFile(FILE* one, FILE* other) {
    struct stat first {};
    struct stat second {};
    return fstat(fileno(one), &first) == 0 && fstat(fileno(other), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

long long SizeOnDisk(FILE* file) {
    struct stat status {};
    return fstat(fileno(file), &status) == 0 ? status.st_size : 0;
}

int ClampToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, 0, INT_MAX));
}

}  // namespace

FILE* QK_fopen(const char* path, const char* mode) {
    return path && mode ? std::fopen(path, mode) : nullptr;
}

QK_FileStream::QK_FileStream() = default;

QK_FileStream::~QK_FileStream() {
    QK_FileStream::Close();
}

void QK_FileStream::Reset(bool forReading) {
    Close();
    ClearErrorMessage();
    fWriteFailed = false;
    fWriteErrorNumber = 0;
    fIndentLevel = 0;
    fMark = 0;
    fReadMode = forReading;
}

int QK_FileStream::Open(const char* path, bool forReading) {
    const QK_Path file = path;  // A copy, because `path` may be our own `Pathname`.
    Reset(forReading);
    if (!path)
        return kResultBadArgument;
    // Opening a pipe or a device to read it could wait for ever.
    if (forReading ? IsRegularFile(file) : !file.DirExists())
        fFile = QK_fopen(file, forReading ? "rbe" : "w+e");
    if (!fFile)
        return kResultNotOpened;
    // Paths in the file are relative to the folder it is in, which for a link is that of the file it leads to.
    fPathname = file.LinkedFile();
    fSizeForReading = SizeOnDisk(fFile);
    return kResultOk;
}

std::shared_ptr<FILE> QK_FileStream::HeldFile() {
    if (!fHeld && fFile && fReadMode) {
        // A file of its own, whose position is not that of the stream's.
        if (FILE* again = QK_fopen(fPathname, "rbe"); again && SameFile(again, fFile))
            fHeld.reset(again, std::fclose);
        else if (again)
            std::fclose(again);
    }
    return fHeld;
}

int QK_FileStream::OpenHeld(const std::shared_ptr<FILE>& held, const char* path) {
    const QK_Path file = path;
    Reset(true);
    const int descriptor = held ? fcntl(fileno(held.get()), F_DUPFD_CLOEXEC, 0) : -1;
    if (descriptor >= 0 && !(fFile = fdopen(descriptor, "rb")))
        close(descriptor);
    if (!fFile)
        return kResultNotOpened;
    fPathname = file;
    fSizeForReading = SizeOnDisk(fFile);
    return kResultOk;
}

int QK_FileStream::OpenReplacement(const char* path) {
    const QK_Path file = path;
    Reset(false);
    if (!path)
        return kResultBadArgument;
    auto replacement = std::make_unique<FileReplacement>(file);
    if (!replacement->IsOpen()) {
        fWriteErrorNumber = replacement->ErrorNumber();
        return kResultNotOpened;
    }
    fReplacement = std::move(replacement);
    fFile = fReplacement->File();
    // Written through a link, as the file is: its paths are relative to the folder of the file it leads to.
    fPathname = file.LinkedFile();
    return kResultOk;
}

bool QK_FileStream::Commit() {
    if (!IsOpen())
        return false;
    StopGathering();
    if (fReplacement && !fWriteFailed) {
        fFile = nullptr;
        if (!fReplacement->Commit())
            NoteWriteFailure(fReplacement->ErrorNumber());
    }
    Close();
    return !fWriteFailed;
}

void QK_FileStream::Close() {
    if (!fReplacement)  // A replacement that is not committed is thrown away.
        StopGathering();
    fWriteLimit = nullptr;
    FILE* const file = std::exchange(fFile, nullptr);
    fCursor = fWindowEnd = nullptr;
    fWindowEndOffset = -1;
    if (file && !fReplacement) {
        const bool failedEarlier = std::ferror(file);  // Perhaps in a write through `RawFile`.
        const bool closed = std::fclose(file) == 0;
        if (!fReadMode && (failedEarlier || !closed))
            NoteWriteFailure();
    }
    fReplacement.reset();
    fHeld.reset();
    fPathname = "";
}

void QK_FileStream::NoteWriteFailure(int errorNumber) {
    if (errorNumber == 0)
        errorNumber = errno;
    if (std::exchange(fWriteFailed, true))
        return;
    fWriteErrorNumber = errorNumber;
    if (fReportsWriteErrors)
        ReportWriteError(fPathname);
}

void QK_FileStream::WriteGathered() {
    const char* const start = fWriteBehind.data();
    const size_t count = size_t(fCursor - start);
    if (count > 0 && std::fwrite(start, 1, count, fFile) < count)
        NoteWriteFailure();
    fCursor = fWindowEnd = start;
}

void QK_FileStream::StopGathering() {
    if (!fWriteLimit)
        return;
    WriteGathered();
    fCursor = fWindowEnd = fWriteLimit = nullptr;
}

FILE* QK_FileStream::RawFile() {
    if (fWriteLimit) {
        StopGathering();
    } else if (fCursor) {  // Give back what was read ahead.
        std::fseek(fFile, fCursor - fWindowEnd, SEEK_CUR);
        fCursor = fWindowEnd = nullptr;
    }
    fWindowEndOffset = -1;
    return fFile;
}

long long QK_FileStream::FileSizeX() {
    if (!IsOpen())
        return 0;
    if (fReadMode)
        return fSizeForReading;
    StopGathering();
    std::fflush(fFile);
    return SizeOnDisk(fFile);
}

int QK_FileStream::FileSize() {
    return ClampToInt(FileSizeX());
}

int QK_FileStream::FilePos() {
    if (!IsOpen())
        return 0;
    if (fWriteLimit)
        return ClampToInt(std::ftell(fFile) + (fCursor - fWriteBehind.data()));
    const long long windowEnd = fReadMode && fWindowEndOffset >= 0 ? fWindowEndOffset : std::ftell(fFile);
    return ClampToInt(windowEnd - (fWindowEnd - fCursor));
}

bool QK_FileStream::AtEOF() {
    return !IsOpen() || std::feof(fFile) || (fReadMode && std::ferror(fFile));
}

int QK_FileStream::WriteBytes(const void* bytes, int count) {
    if (fReadMode || !IsOpen() || !bytes || count <= 0)
        return 0;
    // Only what the lent room cannot hold comes here, and the first write. Text shorter than the room is gathered,
    // so that the file sees one write for many tokens.
    if (count < kWriteBehindBytes) {
        if (fWriteLimit) {
            WriteGathered();
        } else {
            RawFile();
            fWriteBehind.resize(kWriteBehindBytes + 1);
            fCursor = fWindowEnd = fWriteBehind.data();
            fWriteLimit = fCursor + kWriteBehindBytes;
        }
        PassWritten(std::copy_n(static_cast<const char*>(bytes), count, const_cast<char*>(fCursor)));
        return count;
    }
    const int written = static_cast<int>(std::fwrite(bytes, 1, count, RawFile()));
    if (written < count)
        NoteWriteFailure();
    return written;
}

bool QK_FileStream::Refill() {
    if (!IsOpen())
        return false;
    StopGathering();
    if (!fReadMode && (std::fflush(fFile) != 0 || std::ferror(fFile)))
        NoteWriteFailure();

    fReadAhead.resize(kReadAheadBytes);
    const size_t count = std::fread(fReadAhead.data(), 1, fReadAhead.size(), fFile);
    fCursor = fReadAhead.data();
    fWindowEnd = fCursor + count;
    fWindowEndOffset = fReadMode ? std::ftell(fFile) : -1;
    if (count == 0)
        return false;
    std::clearerr(fFile);  // Reading ahead to the end is not yet meeting it.
    return true;
}

void QK_FileStream::Seek(int position) {
    if (!IsOpen())
        return;
    StopGathering();
    // Readers often step back by one token. That stays within the window, and needs no new read.
    if (fCursor && !std::feof(fFile)) {
        const long long distance = static_cast<long long>(position) - FilePos();
        if (distance >= fReadAhead.data() - fCursor && distance <= fWindowEnd - fCursor) {
            fCursor += distance;
            return;
        }
    }
    fCursor = fWindowEnd = nullptr;
    fWindowEndOffset = -1;
    std::fseek(fFile, std::max(position, 0), SEEK_SET);
}
