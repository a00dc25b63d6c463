#pragma once

#include <cstddef>
#include <cstdint>

// The plain-function interface of the archive toolkit. Every function but NRZipCRC, NRZipGetItemInfo and
// NRZipGetLastErrorMessage returns false on failure and leaves the failure's text in the handle.

/// A writing or reading handle.
typedef void* NRZipHandle;
/// An item of a reading handle, valid until the handle is closed.
typedef void* NRZipItemHandle;

/// An item as handed to the writer or filled by the reader.
struct _NRZipItemInfo {
    uint64_t kind = 0;  ///< 0 a folder, 1 a file (filled on reading)
    const char* name = nullptr;
    uint64_t packed_size = 0;        ///< filled on reading
    uint64_t size = 0;               ///< on writing the expected size, 0 when unknown
    uint64_t creation_time = 0;      ///< FILETIME; 0 is the current time
    uint64_t modification_time = 0;  ///< FILETIME; 0 is the current time
    uint32_t attributes = 0;         ///< MS-DOS attribute bits
    uint32_t crc = 0;                ///< filled on reading
};

/// Told before each file or folder that NRZipAddPath adds.
typedef void (*NRZipProgressCallback)(const char* path, bool is_file, uint64_t size, uint32_t items_left,
                                      uint32_t files_left, uint64_t bytes_left, uint64_t archive_size, void* user_data);

/// Asked before each file and folder that NRZipAddPath adds and before each block of a file's data it reads, on the
/// caller's thread and on the writer's: true stops the add with "adding to the archive was cancelled".
typedef bool (*NRZipCancelCheck)(void* user_data);

/// Compression method indices of NRZipArchiveCreate and NRZipSpecifyCompression.
enum NRZipMethod { kNRZipStored = 0, kNRZipDeflate = 1, kNRZipDeflate64 = 2, kNRZipBzip2 = 3, kNRZipPpmd = 4 };
/// Encryption kinds.
enum NRZipEncryption { kNRZipNoEncryption = 0, kNRZipTraditional = 1, kNRZipAes256 = 2 };

bool NRZipArchiveCreate(const char* path, bool overwrite, int method, int level, const char* password, int encryption,
                        NRZipHandle* handle);
bool NRZipSpecifyCompression(NRZipHandle handle, int method, int level);
bool NRZipSpecifyEncryption(NRZipHandle handle, const char* password, int encryption);
bool NRZipGetCurrentArchiveSize(NRZipHandle handle, uint64_t* size);
bool NRZipSetProgressCallback(NRZipHandle handle, NRZipProgressCallback callback, void* user_data);
bool NRZipSetCancelCheck(NRZipHandle handle, NRZipCancelCheck check, void* user_data);
bool NRZipAddPath(NRZipHandle handle, const char* path, const char* root, bool encrypt);
bool NRZipDirectoryCreate(NRZipHandle handle, const char* name, _NRZipItemInfo* info);
bool NRZipFileCreate(NRZipHandle handle, const char* name, _NRZipItemInfo* info, bool encrypt);
bool NRZipFileWrite(NRZipHandle handle, const void* data, size_t length);
bool NRZipFileFinish(NRZipHandle handle);
/// Finishes the archive and releases the handle, whatever the result. On failure the text is kept for
/// NRZipGetLastErrorMessage(nullptr).
bool NRZipArchiveFinish(NRZipHandle handle, uint64_t* archive_size);

bool NRZipArchiveOpen(const char* path, const char* password, NRZipHandle* handle);
bool NRZipSetEncryptionKey(NRZipHandle handle, const char* key);
bool NRZipArchiveGotoBeginning(NRZipHandle handle);
bool NRZipGetNextItemHandle(NRZipHandle handle, NRZipItemHandle* item);
bool NRZipGetItemInfo(NRZipItemHandle item, _NRZipItemInfo* info);
/// Extracts an item, with its stored time when `restore` is set (a folder's once the handle is closed). When the
/// passphrase refuses a file before the handle has written any file, the folders that the handle made go again.
bool NRZipExtractItem(NRZipHandle handle, NRZipItemHandle item, const char* path, bool restore);
bool NRZipExtractItemTo(NRZipHandle handle, NRZipItemHandle item, const char* folder, bool keep_paths, bool restore);
bool NRZipFileOpen(NRZipHandle handle, NRZipItemHandle item);
/// The count of bytes read, 0 at the end, -1 on failure.
int64_t NRZipFileRead(NRZipHandle handle, void* buffer, size_t length);
bool NRZipFileClose(NRZipHandle handle);
bool NRZipArchiveClose(NRZipHandle handle);

/// What the handle passed over so far, one line an entry saying why; null when nothing was. Valid until the next
/// call on the handle. Writing: pipes, sockets, devices, files that cannot be opened, folders that cannot be listed
/// (with all they hold) and entries whose status cannot be read, such as links to nothing; files that became
/// shorter while they were read, which are stored as far as they could be read, and files that became longer, which
/// are stored at the size they had when they were found. Reading: symbolic links that
/// would or could come to point outside the folder extracted to.
const char* NRZipGetWarnings(NRZipHandle handle);
/// Limits what a reading handle extracts, in all, counted over its extractions and reads: at most `max_bytes`
/// (0: no such limit), and past the first `free_bytes` at most `max_ratio` times the archive's own size (0: no such
/// limit). The defaults: no byte limit, 1,000 times past the first 100 MB. An item that would pass a limit is refused.
bool NRZipSetExtractionLimits(NRZipHandle handle, uint64_t max_bytes, uint32_t max_ratio, uint64_t free_bytes);

/// The running zip CRC-32: start with 0.
uint32_t NRZipCRC(uint32_t crc, const unsigned char* buffer, size_t length);
/// The handle's last failure, or null while there is none. For a null handle, the text of the last failed finish or
/// close on this thread (once), else a text saying that the handle is missing.
const char* NRZipGetLastErrorMessage(NRZipHandle handle);
