#include "archive/zip/writer.h"

#include "archive/basic/exception.h"
#include "archive/nio/infinite.h"
#include "archive/nio/limited_input.h"
#include "archive/zip/output.h"

namespace zip {

namespace {

constexpr uint32_t kDosAttributeMask = 0x37;  // read-only, hidden, system, directory, archive
// The Unix mode in the high half of the external attributes: readable files and searchable folders.
constexpr uint32_t kUnixFileMode = 0100644;
constexpr uint32_t kUnixDirectoryMode = 040755;

// Bytes that a cipher adds to an item at most: the AES salt, verifier and check (16 + 2 + 10), or the traditional
// cipher's 12-byte header, with room to spare.
constexpr uint64_t kCipherGrowth = 64;

// Whether an item announced below 4 GiB may still be stored at 4 GiB or more: data that does not compress grows by a
// compressor's blocks and tables (ours add under 0.1 % in deflate, under 1 % in bzip2 and at most 3.1 % in PPMd, with
// the small models of its low levels; a sixteenth with 64 KiB is well above each), and by the cipher's bytes.
bool MayStorePast32Bits(const item_header& header) {
    const uint64_t data = header.uncompressed_size;
    const uint64_t compressor = header.method == method::kStored ? 0 : data / 16 + 65536;
    return data < kSaturated32 && data + compressor + kCipherGrowth >= kSaturated32;
}

}  // namespace

item_header writer::_make_header(const generic::item& item) const {
    item_header header;
    header.name = item.name;
    header.directory = item.kind == generic::kDirectoryElement;
    header.test_mode = fTestMode;
    header.local_header_offset = uint64_t(fBuffered.tell());
    header.time = fs::time(item.modification_time);
    header.method = method::kStored;
    uint32_t unix_mode = header.directory ? kUnixDirectoryMode : kUnixFileMode;
    header.external_attributes = (unix_mode << 16) | (item.attributes & kDosAttributeMask);
    return header;
}

void writer::_run() {
    fWrittenHeaders.clear();
    fBuffered.flush();
    bool seekable = fOutput.seek(uint64_t(fBuffered.tell()));
    // The list may grow while the worker waits at a yield.
    size_t i = 0;
    while (true) {
        _write_items(i, seekable);
        if (!fBatchPending)
            break;
        // Unattended items went by without a word: let the caller add more before the directory is written.
        fBatchPending = false;
        fCurrent = &fBatchEnd;
        _yield();
    }
    _finish();
}

void writer::_write_items(size_t& i, bool seekable) {
    for (; i < fItems.size(); ++i) {
        const generic::item& item = *fItems[i];
        item_header header = _make_header(item);
        if (item.kind != generic::kFileElement) {
            write_item_header_local(fBuffered, header);
            fWrittenHeaders.push_back(header);
            continue;
        }
        generic::fork* fork = _find_fork(item.name, 0);
        if (!fork)
            continue;  // a file without data leaves no trace
        _write_file(header, *fork, seekable);
        _drop_fork(fork);
        fWrittenHeaders.push_back(header);
    }
}

void writer::_write_file(item_header& header, generic::fork& fork, bool seekable) {
    if (!seekable)
        header.flags |= flag::kDescriptor;
    header.uncompressed_size = fork.expected_size == UINT64_MAX ? 0 : fork.expected_size;
    int method = fCompression.method < 0 ? int(method::kDeflated) : fCompression.method;
    header.method = header.uncompressed_size == 0 ? method::kStored : uint32_t(method);
    if (fCiphers.pairs.size() > 1)
        throw basic::format_exception("multiple encryption is not available");
    if (fCiphers.pairs.size() == 1 && fCiphers.pairs[0].first != 0) {
        header.encryption = uint32_t(fCiphers.pairs[0].first);
        if (header.encryption == encryption::kAes)
            header.aes_key_size = uint64_t(fCiphers.pairs[0].second);
        header.flags |= flag::kEncrypted;
    }
    // Its first local header then holds the Zip64 extra, which the header written after the data needs for that
    // size, at the same length.
    header.local_zip64 = MayStorePast32Bits(header);
    uint64_t first_length = local_header_size(header);
    write_item_header_local(fBuffered, header);
    // The caller supplies the data now, unless it came with the fork.
    if (!fork.input) {
        fCurrent = &fork;
        _yield();
    }

    output chain(fBuffered, header, fCiphers.passphrase, fCompression.param, fCompression.level, fTestMode);
    try {
        nio::infinite_input nothing;
        nio::limited_input empty(nothing, 0, 0);
        chain.pump(fork.input ? *fork.input : static_cast<nio::input&>(empty));
    } catch (...) {
        // A caller streaming into a pipe must not wait for a reader that is gone.
        if (fork.input)
            fork.input->abandon();
        throw;
    }
    if (fork.unattended) {
        fBatchPending = true;
    } else {
        fCurrent = &fork;
        _yield();
    }
    if (!seekable)
        return;
    if (local_header_size(header) > first_length)
        throw basic::format_exception(
            "zip item grew past what its local header can describe: it came to 4 GiB or more where less was announced");
    // An item announced at 4 GiB or more that came out smaller, as a file cut short while it was read, keeps the Zip64
    // extra of its first header: the data follows that header's length.
    if (local_header_size(header) < first_length)
        header.local_zip64 = true;
    if (local_header_size(header) != first_length)
        throw basic::format_exception("zip item's local header cannot be written again at its length");
    // A small item's header is still in the buffer, and is rewritten there.
    uint64_t back = uint64_t(fBuffered.tell());
    if (!fBuffered.seek(header.local_header_offset))
        throw basic::format_exception("zip writer cannot seek within the archive");
    write_item_header_local(fBuffered, header);
    if (!fBuffered.seek(back))
        throw basic::format_exception("zip writer cannot seek within the archive");
}

void writer::_finish() {
    uint64_t start = uint64_t(fBuffered.tell());
    for (const item_header& header : fWrittenHeaders)
        write_item_header(fBuffered, header);
    end_header_group group;
    group.disk_entries = group.total_entries = fWrittenHeaders.size();
    group.central_size = uint64_t(fBuffered.tell()) - start;
    group.central_offset = start;
    write_end_header_group(fBuffered, group);
    fBuffered.flush();
}

}  // namespace zip
