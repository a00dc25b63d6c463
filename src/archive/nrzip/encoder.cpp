#include "archive/nrzip/encoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "archive/basic/exception.h"
#include "archive/fs/attributes.h"
#include "archive/fs/directory.h"
#include "archive/fs/filesystem_exception.h"
#include "archive/fs/paths.h"
#include "archive/fs/time.h"

namespace {

constexpr uint32_t kDosDirectory = 0x10;

// A file read for an item: at most the `expected` bytes that it had when the walk found it, as the item was
// announced with that size. Without a file of its own, it opens one at its first read and closes it at its end, so
// that a long queue of them holds no descriptors. At its end it tells the encoder whether it gave them all.
class WholeFileInput : public nio::input {
public:
    WholeFileInput(std::string path, uint64_t expected, CNRZipArchiveEncoder& encoder)
        : fOwned(std::make_unique<fs::file>(std::move(path), fs::file::kNone)),
          fFile(*fOwned),
          fExpected(expected),
          fEncoder(encoder) {}
    WholeFileInput(fs::file& file, uint64_t expected, CNRZipArchiveEncoder& encoder)
        : fFile(file), fExpected(expected), fEncoder(encoder) {}

protected:
    size_t _read(char* buffer, size_t n) override {
        if (fDone)
            return 0;
        // A large file is the longest wait there is: a cancel is heard between its blocks.
        fEncoder.StopIfCancelled();
        if (!fFile.is_open())
            fFile.open();
        const uint64_t left = fExpected - fDelivered;
        size_t got = left == 0 ? 0 : fFile.read(buffer, size_t(std::min<uint64_t>(n, left)));
        if (got == 0)
            Finish();
        fDelivered += got;
        return got;
    }

private:
    void Finish() {
        // One byte past the announced size tells a file that another program is still writing.
        char beyond;
        const bool grew = fDelivered == fExpected && fFile.read(&beyond, 1) != 0;
        fFile.close();
        fDone = true;
        fEncoder.CheckWhole(fFile.path(), fDelivered, fExpected, grew);
    }

    std::unique_ptr<fs::file> fOwned;
    fs::file& fFile;
    uint64_t fExpected;
    CNRZipArchiveEncoder& fEncoder;
    bool fDone = false;
};

struct MethodRow {
    uint32_t index;
    uint32_t zip_method;
};

constexpr MethodRow kMethods[] = {
    {kNRZipStored, 0}, {kNRZipDeflate, 8}, {kNRZipDeflate64, 9}, {kNRZipBzip2, 12}, {kNRZipPpmd, 98}};

struct EncryptionRow {
    uint32_t kind;
    const char* pairs;
};

constexpr EncryptionRow kEncryptions[] = {
    {kNRZipNoEncryption, "0,0"}, {kNRZipTraditional, "1,0"}, {kNRZipAes256, "2,32"}};

// The caller's record, with a non-empty name stored into it; without one, a record of the name alone.
_NRZipItemInfo RecordOf(const char* name, _NRZipItemInfo* info) {
    if (!info) {
        _NRZipItemInfo record;
        record.name = name;
        return record;
    }
    if (name && *name)
        info->name = name;
    return *info;
}

uint64_t NowAsFiletime() {
    return fs::time::_current();
}

}  // namespace

CNRZipArchiveEncoder::CNRZipArchiveEncoder() : CNRZipError(kWriting) {}

CNRZipArchiveEncoder::~CNRZipArchiveEncoder() {
    ReleaseWriter();
}

void CNRZipArchiveEncoder::ReleaseWriter() {
    if (!fWriter) {
        DiscardArchive();
        return;
    }
    generic::writer& writer = **fWriter;
    if (fEncodingInProgress)
        fStreamPipe.abandon();
    if (!fWriterEnded) {
        writer.cancel();
        writer.resume();
        try {
            writer.end();
        } catch (...) {
            // Stopping a writer that is given up: its failure no longer matters.
        }
    }
    fWriter.reset();
    DiscardArchive();
}

void CNRZipArchiveEncoder::Init(const char* path, uint32_t method, uint32_t level, const char* password, int encryption,
                                bool overwrite) {
    if (!path || !*path)
        throw basic::exception("no archive file is specified (zero pointer to string)");
    SpecifyCompression(method, level);
    SpecifyEncryption(password, uint32_t(encryption));
    CreateArchive(path, overwrite);
    fWriter = std::make_unique<zip::writer_interface>(fArchive);
    (*fWriter)->begin();
    fEncodingInProgress = false;
}

void CNRZipArchiveEncoder::CreateArchive(const std::string& path, bool overwrite) {
    // The archive is written under a temporary sibling name and takes its own name only once it is complete, so a
    // failed one never stands where a good one is expected. A link is followed to the file it names.
    fTarget = path;
    struct stat status;
    bool exists = ::stat(path.c_str(), &status) == 0;
    if (exists && !overwrite)
        throw fs::filesystem_exception("cannot create", path, EEXIST);
    if (exists && S_ISDIR(status.st_mode))
        throw fs::filesystem_exception("cannot create", path, EISDIR);
    if (exists && !S_ISREG(status.st_mode)) {
        // A pipe or a device is written as it is: it cannot be replaced, nor removed.
        fArchive.set_path(fTarget);
        fArchive.create(overwrite);
        return;
    }
    struct stat link;
    if (exists && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            fTarget = resolved;
            std::free(resolved);
        }
    }
    if (exists)
        fOldArchiveIdentity = {status.st_dev, status.st_ino};
    fs::create_parents(fTarget);
    std::string folder = fs::folder_part(fTarget);
    fArchive.create_temp(folder.empty() ? "." : folder, fTarget);
    if (exists)
        ::fchmod(fArchive.descriptor(), status.st_mode & 07777);
    if (::fstat(fArchive.descriptor(), &status) == 0)
        fArchiveIdentity = {status.st_dev, status.st_ino};
}

void CNRZipArchiveEncoder::DiscardArchive() {
    fArchive.close();
    if (!fArchive.path().empty() && fArchive.path() != fTarget)
        ::unlink(fArchive.path().c_str());
    fArchive.set_path("");
}

void CNRZipArchiveEncoder::SpecifyCompression(uint32_t method, uint32_t level) {
    if (level > 9)
        throw basic::exception("wrong compression level (valid range: 0 - 9)");
    if (level == 0) {
        fMethod = 0;
        fLevel = 0;
        return;
    }
    auto row =
        std::find_if(std::begin(kMethods), std::end(kMethods), [&](const MethodRow& r) { return r.index == method; });
    if (row == std::end(kMethods))
        throw basic::exception("unknown compression method");
    fMethod = row->zip_method;
    fLevel = fMethod == 0 ? 0 : fMethod == 98 ? level + 1 : level;
}

void CNRZipArchiveEncoder::SpecifyEncryption(const char* password, uint32_t encryption) {
    auto row = std::find_if(std::begin(kEncryptions), std::end(kEncryptions),
                            [&](const EncryptionRow& r) { return r.kind == encryption; });
    if (row == std::end(kEncryptions))
        throw basic::exception("unknown encryption method");
    fPassword = password && encryption != kNRZipNoEncryption ? password : "";
    fCipherPairs = row->pairs;
}

void CNRZipArchiveEncoder::GetCurrentArchiveSize(uint64_t* size) {
    int64_t bytes = fArchive.size();
    *size = bytes < 0 ? 0 : uint64_t(bytes);
}

std::string CNRZipArchiveEncoder::Unroot(const std::string& name, const std::string& root) {
    std::string base = root;
    if (!base.empty() && base.back() == '/')
        base.pop_back();
    std::string kept = name;
    bool below = !base.empty() && name.compare(0, base.size(), base) == 0 &&
                 (name.size() == base.size() || name[base.size()] == '/');
    if (below)
        kept = name.substr(base.size());
    // What is below the root is resolved as text ("a/./b/../c" is "a/c"). A stored name never begins with "/" or
    // "..": it must name a place inside the folder it is extracted to.
    kept = LexicalPath(kept);
    while (!kept.empty() && kept.front() == '/')
        kept.erase(0, 1);
    while (kept == ".." || kept.compare(0, 3, "../") == 0)
        kept.erase(0, kept.size() > 2 ? 3 : 2);
    return kept;
}

std::string CNRZipArchiveEncoder::LexicalPath(const std::string& path) {
    bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string> fields;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = std::min(path.find('/', start), path.size());
        std::string field = path.substr(start, slash - start);
        if (field == "..") {
            if (!fields.empty() && fields.back() != "..")
                fields.pop_back();
            else if (!absolute)
                fields.push_back(field);
        } else if (!field.empty() && field != ".") {
            fields.push_back(field);
        }
        start = slash + 1;
    }
    std::string joined = absolute ? "/" : "";
    for (size_t i = 0; i < fields.size(); ++i)
        joined += (i ? "/" : "") + fields[i];
    return joined;
}

void CNRZipArchiveEncoder::StopIfCancelled() const {
    if (fCancelCheck && fCancelCheck(fCancelData))
        throw basic::exception("adding to the archive was cancelled");
}

void CNRZipArchiveEncoder::Report(const std::string& path, bool is_file, uint64_t size) {
    if (!fProgress)
        return;
    uint64_t archive_size = 0;
    GetCurrentArchiveSize(&archive_size);
    fProgress(path.c_str(), is_file, size, fItemsLeft, fFilesLeft, fBytesLeft, archive_size, fProgressData);
}

bool CNRZipArchiveEncoder::IsArchive(const Identity& identity) const {
    auto same = [&identity](const Identity& other) {
        return identity.device == other.device && identity.inode == other.inode;
    };
    // The archive being replaced is no content of the new one either.
    return same(fArchiveIdentity) || (fOldArchiveIdentity.inode != 0 && same(fOldArchiveIdentity));
}

void CNRZipArchiveEncoder::CalculatePath(const std::string& path) {
    if (path.empty())
        throw basic::exception("empty path name");
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) {
        if (fWalking.empty())
            throw basic::exception("path does not exist");
        return;  // an entry of a folder, passed over when it is added
    }
    Identity identity{status.st_dev, status.st_ino};
    try {
        if (S_ISDIR(status.st_mode)) {
            bool looping = std::any_of(fWalking.begin(), fWalking.end(), [&](const Identity& w) {
                return w.device == identity.device && w.inode == identity.inode;
            });
            if (looping)
                return;
            fWalking.push_back(identity);
            fs::directory folder(path);
            for (auto entry = folder.begin(); entry != folder.end(); ++entry)
                CalculatePath(*entry);
            fWalking.pop_back();
            ++fItemsLeft;
        } else if (S_ISREG(status.st_mode) && !IsArchive(identity) && OpenError(path) == 0) {
            fBytesLeft += uint64_t(status.st_size);
            ++fItemsLeft;
            ++fFilesLeft;
        }
    } catch (const fs::filesystem_exception&) {
        if (S_ISDIR(status.st_mode) && !fWalking.empty() && fWalking.back().inode == identity.inode)
            fWalking.pop_back();
    }
}

void CNRZipArchiveEncoder::CheckEncryption(bool encrypt) const {
    // Plain data where encryption was asked for would be a silent surprise.
    if (encrypt && fCipherPairs != kEncryptions[0].pairs && fPassword.empty())
        throw basic::exception("encryption is asked for, but the passphrase is empty");
}

void CNRZipArchiveEncoder::AddPath(const char* path, const char* root, bool encrypt) {
    Adding([&] { AddPathOnce(path, root, encrypt); });
}

void CNRZipArchiveEncoder::AddPathOnce(const char* path, const char* root, bool encrypt) {
    CheckEncryption(encrypt);
    CheckWriter();
    fItemsLeft = fFilesLeft = 0;
    fBytesLeft = 0;
    fWalking.clear();
    // The counts serve only the progress callback: without one, the counting pass, which opens every file, would
    // be work that nobody sees.
    if (fProgress) {
        CalculatePath(path);
        fWalking.clear();
    }
    try {
        AddPathString(path, root ? root : "", encrypt);
    } catch (...) {
        FlushQueued();
        throw;
    }
    FlushQueued();
}

void CNRZipArchiveEncoder::FlushQueued() {
    if (fQueuedInputs.empty())
        return;
    (*fWriter)->next();
    fQueuedInputs.clear();
    CheckWriter();
}

void CNRZipArchiveEncoder::AddPathString(const std::string& path, const std::string& root, bool encrypt) {
    if (path.empty())
        throw basic::exception("empty path name");
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) {
        if (fWalking.empty())
            throw basic::exception("path does not exist");
        // An entry of a folder that has no status, such as a link to nothing (an editor's lock file) or a file gone
        // since the listing, is passed over like a file that cannot be opened.
        Warn(path, std::string("its status cannot be read: ") + std::strerror(errno));
        return;
    }
    if (S_ISDIR(status.st_mode))
        AddDirectory(path, status, root, encrypt);
    else if (S_ISREG(status.st_mode))
        AddFile(path, status, root, encrypt);
    else if (fWalking.empty())
        // Named by the caller, it would be the whole archive, which would then hold nothing.
        throw basic::exception("the path is a pipe, a socket or a device, not a file or folder");
    else
        Warn(path, "it is a pipe, a socket or a device, not a file");  // opening a pipe would wait for a writer
}

int CNRZipArchiveEncoder::OpenError(const std::string& path) {
    // Without blocking, in case the file has become a pipe since it was looked at.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

void CNRZipArchiveEncoder::PassOver(const std::string& path, const char* why, const char* failure, int error) {
    // The file or folder that the caller named is the whole archive: without it the call would succeed on an archive
    // of nothing.
    if (fWalking.empty())
        throw fs::filesystem_exception(failure, path, error);
    Warn(path, std::string(why) + ": " + std::strerror(error));
}

void CNRZipArchiveEncoder::AddDirectory(const std::string& path, const struct ::stat& status, const std::string& root,
                                        bool encrypt) {
    if (path.empty())
        throw basic::exception("empty directory name");
    Identity identity{status.st_dev, status.st_ino};
    // A link back to a folder being walked would repeat the tree without end.
    for (const Identity& walking : fWalking)
        if (walking.device == identity.device && walking.inode == identity.inode)
            return;
    StopIfCancelled();
    fs::attributes attributes;
    attributes.load(status);
    if (fItemsLeft == 0)
        fItemsLeft = 1;
    Report(path, false, 0);
    --fItemsLeft;
    std::vector<std::string> entries;
    try {
        fs::directory folder(path);
        for (auto entry = folder.begin(); entry != folder.end(); ++entry)
            entries.push_back(*entry);
    } catch (const fs::filesystem_exception& failure) {
        // A folder that cannot be read, such as one without read permission, is left out with all it holds: said
        // so, like a file that cannot be opened, or the archive would lack it without a word.
        PassOver(path, "it cannot be listed", "cannot list the folder", failure.error());
        ++fItemsLeft;
        return;
    }
    // Sorted, so that the same folder always gives the same archive.
    std::sort(entries.begin(), entries.end());
    fWalking.push_back(identity);
    try {
        for (const std::string& entry : entries)
            AddPathString(entry, root, encrypt);
    } catch (...) {
        fWalking.pop_back();
        throw;
    }
    fWalking.pop_back();
    _NRZipItemInfo info;
    info.name = path.c_str();
    info.creation_time = attributes.creation_time.value;
    info.modification_time = attributes.modification_time.value;
    info.attributes = attributes.dos_attributes;
    CreateDirectory(info, root, false);
}

void CNRZipArchiveEncoder::AddFile(const std::string& path, const struct ::stat& status, const std::string& root,
                                   bool encrypt) {
    if (path.empty())
        throw basic::exception("empty file name");
    // The archive being written must not read itself: it would grow while it is read.
    if (IsArchive({status.st_dev, status.st_ino}))
        return;
    StopIfCancelled();
    fs::attributes attributes;
    attributes.load(status);
    uint64_t size = uint64_t(status.st_size);
    // A file that cannot be opened is skipped, and said so. A queued file is opened by the writer when its turn comes.
    if (int error = OpenError(path)) {
        PassOver(path, "it cannot be opened", "cannot open the file", error);
        return;
    }
    if (fProgress) {
        try {
            fSource.set_path(path);
            fSource.open();
        } catch (const fs::filesystem_exception& failure) {
            PassOver(path, "it cannot be opened", "cannot open the file", failure.error());
            return;
        }
    }
    fItemsLeft = std::max<uint32_t>(fItemsLeft, 1);
    fFilesLeft = std::max<uint32_t>(fFilesLeft, 1);
    fBytesLeft = std::max(fBytesLeft, size);
    Report(path, true, size);
    _NRZipItemInfo info;
    info.name = path.c_str();
    info.size = size;
    info.creation_time = attributes.creation_time.value;
    info.modification_time = attributes.modification_time.value;
    info.attributes = attributes.dos_attributes;
    if (!fProgress) {
        // Nobody watches: the writer takes this file with the others, without a hand-over each.
        QueueFile(info, root, encrypt, std::make_unique<WholeFileInput>(path, size, *this));
        --fItemsLeft;
        --fFilesLeft;
        fBytesLeft -= std::min(fBytesLeft, size);
        return;
    }
    try {
        WholeFileInput source(fSource, size, *this);
        PrepareFileEncoding(info, root, encrypt, &source);
    } catch (...) {
        fSource.close();
        throw;
    }
    fSource.close();
    --fItemsLeft;
    --fFilesLeft;
    fBytesLeft -= std::min(fBytesLeft, size);
    CheckWriter();
}

void CNRZipArchiveEncoder::CheckWhole(const std::string& path, uint64_t read, uint64_t expected, bool grew) {
    // Another program changed the file's length while it was read: the archive holds a consistent item, but not the
    // file as it is. One that grew is stored at the size it had when the walk found it, which its item was announced
    // with: more would be what the other program is still writing, and past 4 GiB a size its header cannot take.
    if (read < expected)
        Tell("cut short " + path + ": only " + std::to_string(read) + " of its " + std::to_string(expected) +
             " bytes could be read, as it became shorter while it was packed");
    else if (grew)
        Tell("grew " + path + ": only the first " + std::to_string(expected) +
             " of its bytes are stored, as it became longer while it was packed");
}

void CNRZipArchiveEncoder::CreateDirectory(const char* name, _NRZipItemInfo* info) {
    Adding([&] { CreateDirectory(RecordOf(name, info), "", true); });
}

void CNRZipArchiveEncoder::CreateDirectory(const _NRZipItemInfo& info, const std::string& root, bool asked) {
    if (fEncodingInProgress)
        throw basic::exception("cannot add directory while file encoding is in progress");
    std::string name = info.name ? Unroot(info.name, root) : "";
    if (name.empty()) {
        // The root folder of a walk has no item of its own.
        if (asked)
            throw basic::exception("name of the directory to create is missing or empty");
        return;
    }
    CheckWriter();
    generic::directory folder;
    folder.name = name;
    folder.creation_time = info.creation_time ? info.creation_time : NowAsFiletime();
    folder.modification_time = info.modification_time ? info.modification_time : NowAsFiletime();
    folder.attributes = info.attributes ? info.attributes : kDosDirectory;
    (*fWriter)->add(folder);
}

void CNRZipArchiveEncoder::SetWriterSettings(bool encrypt) {
    generic::writer& writer = **fWriter;
    generic::multi_compressor_spec compression;
    compression.method = int(fMethod);
    compression.level = int(fLevel);
    compression.param = fMethod == 98 ? 1 << (fLevel - 2) : -1;  // PPMd's model memory in MB
    writer.set_compression(compression);
    if (encrypt && !fPassword.empty())
        writer.set_ciphers(generic::cipher_spec(true, fPassword, fCipherPairs));
    else
        writer.set_ciphers(generic::cipher_spec());
}

generic::file CNRZipArchiveEncoder::FileItem(const _NRZipItemInfo& info, const std::string& root) {
    generic::file item;
    item.name = Unroot(info.name, root);
    item.creation_time = info.creation_time ? info.creation_time : NowAsFiletime();
    item.modification_time = info.modification_time ? info.modification_time : NowAsFiletime();
    item.attributes = info.attributes;
    return item;
}

generic::fork CNRZipArchiveEncoder::ForkOf(const generic::file& item, const _NRZipItemInfo& info) {
    generic::fork fork;
    fork.name = item.name;
    fork.type = 0;
    fork.expected_size = info.size ? info.size : 1;  // an announced 0 would be stored without compression
    return fork;
}

void CNRZipArchiveEncoder::QueueFile(const _NRZipItemInfo& info, const std::string& root, bool encrypt,
                                     std::unique_ptr<nio::input> data) {
    SetWriterSettings(encrypt);
    generic::writer& writer = **fWriter;
    generic::file item = FileItem(info, root);
    writer.add(item);
    generic::fork fork = ForkOf(item, info);
    fork.input = data.get();
    fork.unattended = true;
    writer.add(fork);
    fQueuedInputs.push_back(std::move(data));
}

generic::fork& CNRZipArchiveEncoder::PrepareFileEncoding(const _NRZipItemInfo& info, const std::string& root,
                                                         bool encrypt, nio::input* data) {
    if (fEncodingInProgress)
        throw basic::exception("cannot start file encoding while previous file encoding is in progress");
    if (!info.name || Unroot(info.name, root).empty())
        throw basic::exception("name of the file to create is missing or empty");
    CheckEncryption(encrypt);
    CheckWriter();
    generic::writer& writer = **fWriter;
    SetWriterSettings(encrypt);
    generic::file item = FileItem(info, root);
    writer.add(item);
    generic::fork fork = ForkOf(item, info);
    fork.input = data;
    writer.add(fork);

    generic::element* offered = writer.next();
    if (!offered) {
        CheckWriter();
        throw basic::exception("unexpected writer behavior");
    }
    generic::fork* wanted = offered->as_fork();
    if (!wanted)
        throw basic::exception("unexpected writer element");
    if (wanted->type != 0)
        throw basic::exception("unexpected writer fork type");
    return *wanted;
}

void CNRZipArchiveEncoder::StartFileEncoding(const char* name, _NRZipItemInfo* info, bool encrypt) {
    Adding([&] {
        generic::fork& fork = PrepareFileEncoding(RecordOf(name, info), "", encrypt);
        fork.input = &fStreamPipe;
        fStreamPipe.begin();
        (*fWriter)->resume_and_return();
        fEncodingInProgress = true;
    });
}

void CNRZipArchiveEncoder::EncodeNextPortion(const void* data, size_t length) {
    Adding([&] { EncodePortion(data, length); });
}

void CNRZipArchiveEncoder::EncodePortion(const void* data, size_t length) {
    if (!fEncodingInProgress)
        throw basic::exception("cannot encode buffer - encoding is not started");
    if (length == 0)
        return;
    try {
        fStreamPipe.write(static_cast<const char*>(data), length);
    } catch (const basic::cancel_exception&) {
        // The writer gave up on the item: its own failure is the one to report.
        (*fWriter)->wait();
        fEncodingInProgress = false;
        CheckWriter();
        throw;
    }
}

void CNRZipArchiveEncoder::FinishFileEncoding() {
    Adding([&] {
        if (!fEncodingInProgress)
            throw basic::exception("cannot finish file encoding - it is not started");
        fStreamPipe.finish();
        (*fWriter)->wait();
        fEncodingInProgress = false;
        CheckWriter();
    });
}

void CNRZipArchiveEncoder::CheckWriter() {
    if (!fWriter)
        throw basic::exception("unexpected writer behavior");
    if (!fWriterEnded && (*fWriter)->finished()) {
        fWriterEnded = true;
        try {
            (*fWriter)->end();
        } catch (const basic::cloneable_exception& failure) {
            fWriterFailure.reset(failure.clone());
        } catch (const std::exception& failure) {
            fWriterFailure.reset(basic::std_exception::from(failure).clone());
        }
        if (!fWriterFailure)
            fWriterFailure.reset(new basic::exception("unexpected writer behavior"));
    }
    if (fWriterFailure)
        fWriterFailure->raise();
}

bool CNRZipArchiveEncoder::Done(uint64_t* final_size) {
    if (final_size)
        *final_size = 0;
    // After a failed add, the archive lacks something it was asked to hold.
    if (fIncomplete) {
        SetLastErrorMessage(("the archive is not complete, so it was not kept: " + fIncompleteText).c_str());
        ReleaseWriter();
        return false;
    }
    if (!fWriter)
        return true;
    bool completed = false;
    try {
        CheckWriter();
        generic::writer& writer = **fWriter;
        generic::element* offered = writer.next();
        if (offered) {
            // The writer still waits for an item's data: the archive cannot be completed.
            throw basic::exception("unexpected writer behavior");
        }
        fWriterEnded = true;
        writer.end();
        uint64_t size = uint64_t(std::max<int64_t>(0, fArchive.size()));
        // On the disk before it takes the old archive's name: a crash then leaves the one or the other, whole.
        const bool replacing = fArchive.path() != fTarget;
        fArchive.close_written(replacing);
        if (::rename(fArchive.path().c_str(), fTarget.c_str()) != 0)
            throw fs::filesystem_exception("cannot create", fTarget);
        fArchive.set_path("");
        if (replacing)
            fs::flush_folder(fs::folder_part(fTarget));
        completed = true;
        if (final_size)
            *final_size = size;
    } catch (const basic::exception& failure) {
        SetLastErrorMessage(failure.what());
    } catch (const std::exception&) {
        SetLastErrorMessage("unidentified problem while finishing an archive");
    }
    ReleaseWriter();
    return completed;
}
