#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "archive/nio/input.h"

// What archive writers and readers hand each other: folders, files, the data forks of files, and a few controls.
namespace generic {

enum element_kind : int32_t {
    kDirectoryElement = 1,
    kFileElement = 2,
    kForkElement = 3,
    kMoverElement = 4,
    kPassphraseElement = 5,
};

constexpr uint32_t kFileMode = 0640;
constexpr uint32_t kDirectoryMode = 0750;

struct item;
struct directory;
struct file;
struct fork;
struct mover;
struct passphrase;

/// One element of an archive's stream of elements.
struct element {
    explicit element(int32_t k) : kind(k) {}
    virtual ~element() = default;
    virtual std::unique_ptr<element> copy() const = 0;

    item* as_item();
    directory* as_directory();
    file* as_file();
    fork* as_fork();
    mover* as_mover();
    passphrase* as_passphrase();

    int32_t kind;
    std::string name;
};

/// A folder, a file or a mover: what has a name, times and attributes in an archive.
struct item : element {
    using element::element;
    uint64_t reserved = 0;
    uint64_t creation_time = 0;      // FILETIME: 100-ns ticks since 1601
    uint64_t modification_time = 0;  // FILETIME
    uint32_t attributes = 0;         // MS-DOS attribute bits
    uint32_t mode = kFileMode;
};

struct directory : item {
    directory() : item(kDirectoryElement) { mode = kDirectoryMode; }
    std::unique_ptr<element> copy() const override { return std::make_unique<directory>(*this); }
};

struct file : item {
    file() : item(kFileElement) {}
    std::unique_ptr<element> copy() const override { return std::make_unique<file>(*this); }
};

struct mover : item {
    mover() : item(kMoverElement) {}
    std::unique_ptr<element> copy() const override { return std::make_unique<mover>(*this); }
    std::string second_name;
};

/// Where a fork's data lies in an archive and what the directory says of it, for a random-access decoder.
struct data {
    uint64_t position = UINT64_MAX;  // the local header's offset
    uint64_t position2 = UINT64_MAX;
    // The central directory's word on the item, for local headers that leave it to a descriptor.
    bool central_known = false;
    uint64_t central_compressed_size = 0;
    uint64_t central_uncompressed_size = 0;
    uint32_t central_crc = 0;
    uint32_t central_method = 0;
    bool central_encrypted = false;  // under any cipher: without a passphrase it is refused before decoding
};

/// The data of a file: its sizes and CRC, where it lies, and the input it is read from.
struct fork : element {
    fork() : element(kForkElement) {}
    std::unique_ptr<element> copy() const override { return std::make_unique<fork>(*this); }

    int32_t type = 0;  // 0: the data fork
    uint64_t expected_size = UINT64_MAX;
    uint64_t packed_size = UINT64_MAX;
    uint32_t crc = 0;
    generic::data locator;
    nio::input* input = nullptr;  // not owned
    /// The writer needs the caller neither for the data nor after it: it reads on to the next item, and yields only
    /// after the last one queued.
    bool unattended = false;
};

/// A request for a passphrase (from a reader) or a passphrase given.
struct passphrase : element {
    passphrase() : element(kPassphraseElement) {}
    std::unique_ptr<element> copy() const override { return std::make_unique<passphrase>(*this); }
    uint64_t value = 0;
};

inline item* element::as_item() {
    return kind == kDirectoryElement || kind == kFileElement || kind == kMoverElement ? static_cast<item*>(this)
                                                                                      : nullptr;
}

inline directory* element::as_directory() {
    return kind == kDirectoryElement ? static_cast<directory*>(this) : nullptr;
}
inline file* element::as_file() {
    return kind == kFileElement ? static_cast<file*>(this) : nullptr;
}
inline fork* element::as_fork() {
    return kind == kForkElement ? static_cast<fork*>(this) : nullptr;
}
inline mover* element::as_mover() {
    return kind == kMoverElement ? static_cast<mover*>(this) : nullptr;
}
inline passphrase* element::as_passphrase() {
    return kind == kPassphraseElement ? static_cast<passphrase*>(this) : nullptr;
}

}  // namespace generic
