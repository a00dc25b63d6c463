#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/basic/exception.h"
#include "archive/fs/file.h"
#include "archive/nio/pipe.h"
#include "archive/nrzip/error.h"
#include "archive/nrzip/nrzip.h"
#include "archive/zip/writer.h"

/// The object behind a writing handle: the archive file, the zip writer with its thread, the pipe for items the
/// caller streams in, the settings, and the progress counters. Every operation throws on failure.
class CNRZipArchiveEncoder : public CNRZipError {
public:
    CNRZipArchiveEncoder();
    ~CNRZipArchiveEncoder() override;

    void Init(const char* path, uint32_t method, uint32_t level, const char* password, int encryption, bool overwrite);
    void SpecifyCompression(uint32_t method, uint32_t level);
    void SpecifyEncryption(const char* password, uint32_t encryption);
    void GetCurrentArchiveSize(uint64_t* size);
    void AddPath(const char* path, const char* root, bool encrypt);
    void CreateDirectory(const char* name, _NRZipItemInfo* info);
    void StartFileEncoding(const char* name, _NRZipItemInfo* info, bool encrypt);
    void EncodeNextPortion(const void* data, size_t length);
    void FinishFileEncoding();
    /// False (with the text recorded) when the archive could not be completed.
    bool Done(uint64_t* final_size);

    void SetProgressCallback(NRZipProgressCallback callback, void* user_data) {
        fProgress = callback;
        fProgressData = user_data;
    }

    void SetCancelCheck(NRZipCancelCheck check, void* user_data) {
        fCancelCheck = check;
        fCancelData = user_data;
    }
    /// Throws when the cancel check says so; called on the caller's thread and on the writer's.
    void StopIfCancelled() const;

    /// Warns when fewer than the `expected` bytes of the file at `path` were `read`, or when it `grew` past them;
    /// called on the writer's thread while the caller waits for it.
    void CheckWhole(const std::string& path, uint64_t read, uint64_t expected, bool grew);

    /// The part of `name` below `root`: cut only where the name continues with '/' or equals the root.
    static std::string Unroot(const std::string& name, const std::string& root);

private:
    struct Identity {
        dev_t device;
        ino_t inode;
    };

    /// Runs an add; its failure leaves the archive incomplete, which makes Done fail.
    template <class Body>
    void Adding(Body&& body) {
        try {
            body();
        } catch (const basic::exception& failure) {
            MarkIncomplete(failure.what());
            throw;
        } catch (...) {
            MarkIncomplete("unidentified problem while adding to the archive");
            throw;
        }
    }
    void MarkIncomplete(const char* text) {
        if (!fIncomplete)
            fIncompleteText = text;
        fIncomplete = true;
    }
    void AddPathOnce(const char* path, const char* root, bool encrypt);
    void EncodePortion(const void* data, size_t length);
    void CreateArchive(const std::string& path, bool overwrite);
    /// Removes an archive that was not completed.
    void DiscardArchive();
    void CalculatePath(const std::string& path);
    void AddPathString(const std::string& path, const std::string& root, bool encrypt);
    void AddDirectory(const std::string& path, const struct ::stat& status, const std::string& root, bool encrypt);
    void AddFile(const std::string& path, const struct ::stat& status, const std::string& root, bool encrypt);
    /// `asked`: the caller named the folder, so an empty name is a failure rather than the walk's root.
    void CreateDirectory(const _NRZipItemInfo& info, const std::string& root, bool asked);
    void CheckEncryption(bool encrypt) const;
    /// The path with "." and empty fields dropped and ".." resolved against the fields before it.
    static std::string LexicalPath(const std::string& path);
    /// Queues a file item and returns the writer's fork once the writer asks for it. With `data`, the writer reads the
    /// data at once and returns the fork after it.
    generic::fork& PrepareFileEncoding(const _NRZipItemInfo& info, const std::string& root, bool encrypt,
                                       nio::input* data = nullptr);
    void Report(const std::string& path, bool is_file, uint64_t size);
    /// 0 when the file opens for reading, else the system's error number.
    static int OpenError(const std::string& path);
    /// Leaves out an entry that cannot be read with the warning `why`; fails with `failure` when it is the path that
    /// the caller named.
    void PassOver(const std::string& path, const char* why, const char* failure, int error);
    /// Raises the writer's own failure once its thread has ended on one.
    void CheckWriter();
    bool IsArchive(const Identity& identity) const;
    void SetWriterSettings(bool encrypt);
    static generic::file FileItem(const _NRZipItemInfo& info, const std::string& root);
    static generic::fork ForkOf(const generic::file& item, const _NRZipItemInfo& info);
    /// Queues a file that the writer reads by itself, with the others, once they are flushed.
    void QueueFile(const _NRZipItemInfo& info, const std::string& root, bool encrypt, std::unique_ptr<nio::input> data);
    /// Lets the writer take the files queued unattended.
    void FlushQueued();
    void ReleaseWriter();

    fs::file fArchive;
    std::unique_ptr<zip::writer_interface> fWriter;
    fs::file fSource;
    nio::pipe fStreamPipe{65536};
    bool fEncodingInProgress = false;
    uint32_t fMethod = 8;
    uint32_t fLevel = 5;
    std::string fPassword;
    std::string fCipherPairs = "0,0";
    uint32_t fItemsLeft = 0;
    uint32_t fFilesLeft = 0;
    uint64_t fBytesLeft = 0;
    NRZipProgressCallback fProgress = nullptr;
    void* fProgressData = nullptr;
    NRZipCancelCheck fCancelCheck = nullptr;
    void* fCancelData = nullptr;

    std::string fTarget;  // the archive's own name; it is written under a temporary one
    Identity fArchiveIdentity{};
    Identity fOldArchiveIdentity{};  // the file that the archive replaces, if any
    std::vector<Identity> fWalking;  // the folders being walked, outermost first
    // Files queued for the writer to open and read itself, when no one watches the progress.
    std::vector<std::unique_ptr<nio::input>> fQueuedInputs;
    bool fIncomplete = false;  // an add failed
    std::string fIncompleteText;
    bool fWriterEnded = false;
    std::unique_ptr<basic::cloneable_exception> fWriterFailure;
};
