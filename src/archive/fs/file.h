#pragma once

#include <cstdint>
#include <string>

#include "archive/nio/channel.h"

namespace fs {

/// A file on disk that is both a readable and a writable channel. It writes straight through: put a buffered output
/// in front for small writes.
class file : public nio::channel {
public:
    /// How a file is opened.
    enum kind {
        kNone = 0,       ///< nothing is opened
        kRead = 1,       ///< an existing file, read only
        kReadWrite = 2,  ///< an existing file, read and write
        kCreateNew = 3,  ///< a new file that must not exist (fails quietly)
        kReplace = 4,    ///< create, or empty an existing file (fails quietly)
    };

    file() = default;
    file(std::string path, int kind);
    ~file() override;

    const std::string& path() const { return fPath; }
    void set_path(std::string path) {
        fPath = std::move(path);
        fShown.clear();
    }
    /// The name that failures give: the path, or for a temporary sibling the file it is to become.
    const std::string& shown() const { return fShown.empty() ? fPath : fShown; }
    int descriptor() const { return fFd; }
    bool is_open() const { return fFd != -1; }

    int open();
    int open_rw();
    /// Creates the missing parent folders and the file, replacing an existing one when `overwrite` is set; throws
    /// "cannot create". Returns true only when the file went under another (normalised) name.
    bool create(bool overwrite);
    /// Creates a new file of an unpredictable name in `folder`. When `becomes` is given, the file that it is to be
    /// renamed to, failures name that file: the user never asked for the sibling.
    void create_temp(const std::string& folder, const std::string& becomes = "");
    void close();
    /// Closes a file that was written, first flushing it to the disk when `to_disk` is set, as a file must be before it
    /// is renamed over another; throws "cannot write", naming `shown()`, when the flush or the close fails, which a
    /// full disk or a network mount may first report there. The file is closed either way.
    void close_written(bool to_disk);
    bool move(const std::string& to) const;
    /// Copies the file to a new file `to`; false when that exists or anything fails, its close included, and then no
    /// file is left at `to`.
    bool copy(const std::string& to) const;
    /// Deletes the file, then its sidecar; throws "cannot delete" when the file stays and `raise` is set.
    void unlink(bool raise);
    bool console() const;

    /// Makes the stream the resource fork inside an AppleDouble sidecar being written: closing records its length.
    void make_appledouble();
    /// Opens the file's resource fork, in its sidecar, for reading (positioned at the fork's first byte).
    int open_rsrc();
    int open_rsrc_rw();
    /// Creates the sidecar with an empty fork and zero Finder information; returns true only under another name.
    bool create_rsrc(bool, bool overwrite);
    /// Streams of another file system: there are none here.
    [[noreturn]] void open_ntfs();
    [[noreturn]] void open_ntfs_w();

    void write(const char* bytes, size_t n) override;
    void flush() override {}
    int64_t size() const override;
    bool resize(uint64_t size) override;

    /// Opens `path` by `kind`; returns the descriptor, -1 when a quiet kind failed.
    int _open(const std::string& path, int kind);

protected:
    size_t _read(char* buffer, size_t n) override;
    int64_t _tell() const override;
    bool _seek(uint64_t position) override;

private:
    bool _create_another(int kind);
    /// The name that failures of the open descriptor give: `shown()`, or its sidecar's when the sidecar is open.
    std::string open_name() const;
    /// Writes a sidecar's fork length into its header; 0, or the error that kept it from being written.
    [[nodiscard]] int _record_fork_length();

    std::string fPath;
    std::string fShown;  // empty: failures name fPath
    int fFd = -1;
    uint64_t fDataOffset = 0;   // bytes at the start of the physical file that are not part of the stream
    bool fAppleDouble = false;  // a sidecar being written: closing records the fork's length
    bool fSidecar = false;      // the descriptor is the sidecar's, not the file's
};

/// Copies every byte of the file at `from` into the file `to` opened by `kind`, and closes it written; false when `to`
/// cannot be opened by a quiet kind; throws when reading, writing or closing fails. A file that was at `to` is replaced
/// only by a whole copy, keeping its permissions and the links that lead to it; a failed copy leaves it as it was, or
/// no file where there was none.
bool copy_contents(const std::string& from, const std::string& to, int kind);

/// Flushes a folder to the disk, so that a name just given in it survives a crash; a file system without such a flush,
/// or a folder that cannot be opened, is passed over: the file is in place either way.
void flush_folder(const std::string& folder);

/// The AppleDouble sidecar's layout: a 26-byte header with two entries, the Finder information and the fork.
namespace appledouble {
constexpr uint32_t kMagic = 0x00051607;
constexpr uint32_t kVersion = 0x00020000;
constexpr uint32_t kFinderInfoId = 9;
constexpr uint32_t kResourceForkId = 2;
constexpr uint64_t kFinderInfoOffset = 50;
constexpr uint64_t kFinderInfoSize = 32;
constexpr uint64_t kForkOffset = 82;
constexpr uint64_t kForkLengthAt = 46;  // the fork entry's length field
/// The 50-byte header, with a fork of length 0.
std::string header();
}  // namespace appledouble

}  // namespace fs
