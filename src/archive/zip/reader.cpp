#include "archive/zip/reader.h"

#include <algorithm>
#include <string>
#include <vector>

#include "archive/nio/stream_helpers.h"

#include "archive/basic/exception.h"
#include "archive/zip/bytes.h"

namespace zip {

namespace {

constexpr uint32_t kDosAttributeMask = 0x37;

uint32_t UnixMode(const item_header& header) {
    // The permission bits and the file type (a symbolic link from `zip -y`, for one).
    return header.host_system == host::kUnix ? (header.external_attributes >> 16) & 0177777 : 0;
}

}  // namespace

void reader::_run() {
    fBuffered.begin();
    if (fSequential) {
        while (true) {
            char raw[4];
            if (fBuffered.read_fully(raw, 4) != 4 || raw[0] != 'P' || raw[1] != 'K')
                throw basic::format_exception("bad zip header");
            bool local = raw[2] == 3 && raw[3] == 4;
            bool split = raw[2] == 7 && raw[3] == 8;
            if (!local && !split)
                break;  // the central directory
            fBuffered.unread(raw, 4);
            _read_item();
        }
        return;
    }
    for (const item_header& header : _read_directory())
        _read_item(header);
}

std::vector<item_header> reader::_read_directory() {
    std::vector<item_header> headers;
    end_header_group group;
    uint64_t at = read_end_header_group(fBuffered, group);
    if (group.disk_number != 0 || group.central_disk != 0 || group.total_disks > 1)
        throw basic::format_exception("the archive is split over several files, which is not supported");
    if (at == 0)
        return headers;
    if (group.central_offset > at)
        throw basic::format_exception("the zip end record places the central directory after itself");
    uint64_t prefix = _prefix_length(group, at);
    group.central_offset += prefix;
    if (!fBuffered.seek(group.central_offset))
        throw basic::format_exception("bad zip end header");
    // The whole directory is read and checked before the first item is handed over. It lies before the end record:
    // an entry read from there on is no entry, and what it holds says nothing of the archive.
    for (uint64_t i = 0; i < group.total_entries; ++i) {
        if (uint64_t(fBuffered.tell()) >= at)
            throw basic::item_format_exception("the zip end record counts " + std::to_string(group.total_entries) +
                                               " items, but the central directory holds " + std::to_string(i));
        headers.emplace_back();
        try {
            read_item_header(fBuffered, headers.back());
        } catch (const basic::format_exception&) {
            _check_entry_end(i, group, at);
            throw;
        }
        _check_entry_end(i, group, at);
        if (headers.back().disk_number_start != 0)
            throw basic::format_exception("the archive is split over several files, which is not supported");
    }
    _check_count(group, headers.size());
    for (item_header& header : headers) {
        if (header.local_header_offset > UINT64_MAX - prefix)
            throw basic::item_format_exception("zip item \"" + header.name +
                                               "\" has its local header past the archive's end");
        header.local_header_offset += prefix;
    }
    _check_overlaps(headers);
    return headers;
}

void reader::begin() {
    if (fSequential) {
        generic::reader::begin();
        return;
    }
    // The directory is read whole at once, so its elements need no worker: they are handed out from here.
    fHeaders.clear();
    fNext = 0;
    fStep = kItemStep;
    fKept.reset();
    fBuffered.begin();
    fKept.reset(basic::catch_cloned([this] { fHeaders = _read_directory(); }));
    if (fKept)
        _mark_failed();
}

generic::element* reader::next() {
    if (fSequential)
        return generic::reader::next();
    if (fKept || fNext >= fHeaders.size())
        return nullptr;
    const item_header& header = fHeaders[fNext];
    if (fStep == kItemStep) {
        generic::item& item = _fill_item(header);
        bool asks = fPassphrase.empty() && header.encryption != encryption::kNone;
        fStep = header.directory ? kItemStep : asks ? kPassphraseStep : kForkStep;
        if (header.directory)
            ++fNext;
        return &item;
    }
    if (fStep == kPassphraseStep) {
        fStep = kForkStep;
        return &fPassphraseRequest;
    }
    _fill_fork(header);
    fStep = kItemStep;
    ++fNext;
    return &fFork;
}

void reader::done() {
    if (fSequential)
        generic::reader::done();
}

void reader::end() {
    if (fSequential) {
        generic::reader::end();
        return;
    }
    fBuffered.end();
    if (fKept)
        fKept->raise();
}

void reader::_check_entry_end(uint64_t index, const end_header_group& group, uint64_t end_record) {
    if (uint64_t(fBuffered.tell()) > end_record)
        throw basic::item_format_exception("the zip central directory is cut short: its entry " +
                                           std::to_string(index + 1) + " of " + std::to_string(group.total_entries) +
                                           " runs into the end record");
}

uint64_t reader::_prefix_length(const end_header_group& group, uint64_t end_record) {
    // The directory ends where the end record begins. Bytes put in front of an archive (a self-extracting stub, or
    // `cat stub a.zip`) move both by their length while the offsets inside still count from the archive's own start,
    // so the length is the gap between the two. It is taken only when the stated place holds no directory entry and
    // the moved place does; every other gap is left to the checks that follow.
    if (group.central_size > end_record - group.central_offset)
        return 0;
    uint64_t prefix = end_record - group.central_offset - group.central_size;
    if (prefix == 0)
        return 0;
    if (bytes::signature_at(fBuffered, group.central_offset, signature::kCentral) ||
        !bytes::signature_at(fBuffered, group.central_offset + prefix, signature::kCentral))
        return 0;
    return prefix;
}

void reader::_check_count(const end_header_group& group, uint64_t counted) {
    if (uint64_t(fBuffered.tell()) >= group.central_offset + group.central_size)
        return;
    uint32_t sig = 0;
    if (bytes::get_signature(fBuffered, sig) && sig == signature::kCentral)
        throw basic::item_format_exception("the zip end record counts " + std::to_string(counted) +
                                           " items, but the central directory holds more");
}

void reader::_check_overlaps(const std::vector<item_header>& headers) {
    // Each item takes at least a bare local header and its compressed data; the next item may only begin after it.
    constexpr uint64_t kBareLocalHeader = 30;
    std::vector<const item_header*> order;
    order.reserve(headers.size());
    for (const item_header& header : headers)
        order.push_back(&header);
    std::stable_sort(order.begin(), order.end(), [](const item_header* a, const item_header* b) {
        return a->local_header_offset < b->local_header_offset;
    });
    for (size_t i = 1; i < order.size(); ++i) {
        const item_header& before = *order[i - 1];
        uint64_t end = before.local_header_offset + kBareLocalHeader + before.compressed_size;
        if (end < before.local_header_offset || end > order[i]->local_header_offset)
            throw basic::item_format_exception("zip items \"" + before.name + "\" and \"" + order[i]->name +
                                               "\" overlap (a possible zip bomb)");
    }
}

generic::item& reader::_fill_item(const item_header& header) {
    generic::item& item = header.directory ? static_cast<generic::item&>(fDirectory) : fFile;
    item.name = header.name;
    if (!header.directory && (item.name.empty() || item.name == "-"))
        item.name = "file";
    item.creation_time = item.modification_time = header.time.value;
    item.attributes = header.external_attributes & kDosAttributeMask;
    item.mode = UnixMode(header);
    return item;
}

void reader::_fill_fork(const item_header& header) {
    fFork = generic::fork();
    fFork.name = fFile.name;
    fFork.expected_size = header.uncompressed_size;
    fFork.packed_size = header.compressed_size;
    fFork.crc = header.crc;
    fFork.locator.position = header.local_header_offset;
    fFork.locator.central_known = true;
    fFork.locator.central_compressed_size = header.compressed_size;
    fFork.locator.central_uncompressed_size = header.uncompressed_size;
    fFork.locator.central_crc = header.crc;
    fFork.locator.central_method = header.method;
    fFork.locator.central_encrypted = header.encryption != encryption::kNone;
}

void reader::_offer_item(const item_header& header) {
    _acquire();  // the consumer is done with the element before it is filled again
    _offer(&_fill_item(header));
}

void reader::_read_item() {
    item_header header;
    read_item_header(fBuffered, header);
    _read_item(header);
}

void reader::_read_item(const item_header& header) {
    if (header.directory) {
        _offer_item(header);
        if (fSequential)
            nio::skip(fBuffered, header.compressed_size);
        return;
    }
    _offer_item(header);
    if (fPassphrase.empty() && header.encryption != encryption::kNone) {
        _acquire();
        _offer(&fPassphraseRequest);
    }
    _acquire();
    _fill_fork(header);
    if (fSequential) {
        uint64_t start = uint64_t(fBuffered.tell());
        fItemInput = std::make_unique<input>(fBuffered, header, fPassphrase);
        fItemInput->begin();
        fFork.input = fItemInput.get();
        _offer(&fFork);
        _acquire();
        fItemInput->end();
        fItemInput.reset();
        // An item the input stopped short of: go on after its data.
        bool sized = !(header.flags & flag::kDescriptor) || header.compressed_size != 0;
        uint64_t end = start + header.compressed_size;
        if (sized && uint64_t(fBuffered.tell()) < end)
            nio::skip(fBuffered, end - uint64_t(fBuffered.tell()));
        done();
        return;
    }
    _offer(&fFork);
}

void reader::_advance(const item_header& header) {
    bool sized = !(header.flags & flag::kDescriptor) || header.compressed_size != 0;
    if (!sized) {
        input to_nowhere(fBuffered, header, fPassphrase);
        to_nowhere.begin();
        to_nowhere.end();
        return;
    }
    nio::skip(fBuffered, header.compressed_size);
    if (header.flags & flag::kDescriptor) {
        data_descriptor descriptor;
        read_data_descriptor(fBuffered, descriptor, header.zip64_extra_seen);
    }
}

nio::input* decoder::open(const generic::data& locator) {
    fOpen.reset();
    if (uint64_t(fBuffered.tell()) != locator.position && !fBuffered.seek(locator.position))
        throw basic::format_exception("zip decoder cannot seek within the archive");
    item_header header;
    read_item_header(fBuffered, header);
    fOpen = std::make_unique<input>(fBuffered, header, fPassphrase, &locator);
    fOpen->begin();
    return fOpen.get();
}

}  // namespace zip
